/*
 * Drives the settings page's controller through its properties and slots, with a fake UI in place
 * of the window, and compares what it says with what ends up in poste.ini. init() gives each test
 * and data row a new store, UI and folder and points StoreChoice at that folder, so a saved choice
 * can't reach the next test. From there section() makes a controller, typeServer() fills its
 * fields, and the test saves, tests the connection or copies. The steps that need a real
 * PostgreSQL server are skipped when none is given.
 */
#include "await.h"
#include "database_section.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_fixtures.h"
#include "store_choice.h"
#include "temp_store.h"
#include "test_main.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

// The settings page's choice of the store: what is kept for the next start,
// what a test of the connection says, and the copy of the file to a server.
class TestDatabaseSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStore> m_store;
    // Passed to the controllers as a plain pointer, so it must outlive them. They are locals of
    // the tests and are gone before cleanup() resets it.
    std::unique_ptr<FakeUi> m_ui;
    // Holds poste.ini. The tests also open that file directly, to write what a start should find
    // or to see what a save left.
    std::unique_ptr<QTemporaryDir> m_folder;

    // Each call builds a new controller. A second call in the same test therefore stands for the
    // page after a restart, with nothing carried over but the file.
    std::unique_ptr<DatabaseSectionController> section()
    {
        auto controller = std::make_unique<DatabaseSectionController>();
        controller->setUi(m_ui.get());
        return controller;
    }

    // The port goes in as text, as typed, which is what lets a test put a word there.
    // setProperty() doesn't fail on a misspelt name, it only adds a dynamic property, so a renamed
    // property has to be changed here too.
    static void typeServer(DatabaseSectionController &section, const ServerAddress &server)
    {
        // This switch decides which engine a save keeps; the fields alone don't choose the server.
        section.setOnServer(true);
        section.setProperty("host", server.host);
        section.setProperty("port", QString::number(server.port));
        section.setProperty("database", server.database);
        section.setProperty("user", server.user);
        section.setProperty("password", server.password);
        // The property is an index into tlsModes(), not the mode's name. A name missing from that
        // list would give -1.
        section.setProperty("tlsMode", int(ServerAddress::tlsModes().indexOf(server.tlsMode)));
    }

private slots:
    void init()
    {
        m_store = std::make_unique<TempStore>();
        m_ui = std::make_unique<FakeUi>();
        m_folder = std::make_unique<QTemporaryDir>();
        // Has to happen before section() is called, so that the controller reads and writes in the
        // temporary folder.
        StoreChoice::setDataFolder(m_folder->path());
    }

    void cleanup()
    {
        // Destroying the QTemporaryDir deletes the folder with poste.ini in it. StoreChoice keeps
        // the old path until the next init() replaces it.
        m_folder.reset();
        m_ui.reset();
        m_store.reset();
    }

    void aServerMissingAFieldIsNotKept_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        // The host is a blank, not nothing: spaces must count as a missing host.
        QTest::newRow("no host") << "host"
                                 << " "
                                 << "Indiquez le serveur.";
        QTest::newRow("port not a number")
            << "port"
            << "cinq"
            << "Le port est un nombre entre 1 et 65535 (5432 d'ordinaire).";
        // 70000 parses as a number, so the range has to be checked as well. Cut to 16 bits it
        // would pass as port 4464.
        QTest::newRow("port too large")
            << "port"
            << "70000"
            << "Le port est un nombre entre 1 et 65535 (5432 d'ordinaire).";
        QTest::newRow("no database") << "database"
                                     << ""
                                     << "Indiquez la base de données.";
        QTest::newRow("no user") << "user"
                                 << ""
                                 << "Indiquez l'utilisateur.";
    }
    void aServerMissingAFieldIsNotKept()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, status);
        auto controller = section();
        typeServer(*controller,
                   {QStringLiteral("serveur"),
                    5432,
                    QStringLiteral("velmor"),
                    QStringLiteral("marie"),
                    {},
                    QStringLiteral("verify-full")});
        // Set after the complete address, so that the row's field is the one that is wrong and the
        // status can be traced to it.
        controller->setProperty(qPrintable(field), value);
        controller->saveClicked();
        QCOMPARE(controller->statusText(), status);
        QVERIFY(controller->statusFailed());
        // A refused save must not even create the file, because the next start would read whatever
        // was in it.
        QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("poste.ini"))));
    }

    // The choice is kept for the next start, the password never with it.
    void theChoiceIsKeptForTheNextStart()
    {
        auto controller = section();
        // With no poste.ini in the folder, the page starts on the local file.
        QCOMPARE(controller->onServer(), false);
        typeServer(*controller,
                   {QStringLiteral("serveur.lan"), 5433, QStringLiteral("velmor"),
                    QStringLiteral("marie"), QStringLiteral("s3cret"),
                    QStringLiteral("verify-full")});
        controller->saveClicked();
        QVERIFY(!controller->statusFailed());
        QVERIFY(controller->statusText().startsWith(
            QStringLiteral("Choix enregistré : il prendra effet au prochain démarrage.")));
        const StoreChoice kept = StoreChoice::read(m_folder->path());
        QCOMPARE(kept.engine, StoreEngine::postgresql);
        // One comparison covers user, host, port and database. The port is 5433 and not the usual
        // 5432, so a default put in its place would show.
        QCOMPARE(kept.server.shown(), QStringLiteral("marie@serveur.lan:5433/velmor"));
        QCOMPARE(kept.server.tlsMode, QStringLiteral("verify-full"));
        QFile file(m_folder->filePath(QStringLiteral("poste.ini")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Searches the raw bytes and not what read() returns, so the password would be found under
        // whatever key it was written.
        QVERIFY(!file.readAll().contains("s3cret"));
        // Read back by the page, and back to the file.
        auto again = section();
        QCOMPARE(again->onServer(), true);
        QCOMPARE(again->property("host").toString(), QStringLiteral("serveur.lan"));
        again->setOnServer(false);
        again->saveClicked();
        QCOMPARE(StoreChoice::read(m_folder->path()).engine, StoreEngine::sqlite);
    }

    // A server typed anew, or given without a mode, has its certificate and
    // name checked; a mode kept with its server stays as it was chosen.
    void theTlsModeChecksTheServerUnlessChosen_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mode");
        QTest::newRow("nothing kept") << ""
                                      << ""
                                      << "verify-full";
        QTest::newRow("a server kept without its mode") << "hote=serveur.lan"
                                                        << ""
                                                        << "verify-full";
        // A mode with no server beside it isn't a choice made for a server, so "prefer" is not
        // taken over.
        QTest::newRow("a mode kept without a server") << "tls=prefer"
                                                      << ""
                                                      << "verify-full";
        QTest::newRow("a server kept with its mode") << "hote=serveur.lan\ntls=prefer"
                                                     << ""
                                                     << "prefer";
        QTest::newRow("a URL without sslmode") << ""
                                               << "postgresql://marie@serveur.lan/velmor"
                                               << "verify-full";
        QTest::newRow("a URL with its sslmode")
            << ""
            << "postgresql://marie@serveur.lan/velmor?sslmode=require"
            << "require";
    }
    void theTlsModeChecksTheServerUnlessChosen()
    {
        QFETCH(QString, kept);
        QFETCH(QString, url);
        QFETCH(QString, mode);
        QFile ini(m_folder->filePath(QStringLiteral("poste.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(("[serveur]\n" + kept + "\n").toUtf8());
        ini.close();
        if (!url.isEmpty())
            qputenv(StoreChoice::environmentVariable, url.toUtf8());
        // A failing QCOMPARE returns early, so the variable is unset by a guard. Left set, its URL
        // would reach the rows and tests that follow.
        const auto unset = qScopeGuard([] { qunsetenv(StoreChoice::environmentVariable); });
        QCOMPARE(StoreChoice::read(m_folder->path()).server.tlsMode, mode);
        // The page must show the same mode that read() gives, here as its index in the list.
        QCOMPARE(section()->property("tlsMode").toInt(),
                 int(ServerAddress::tlsModes().indexOf(mode)));
    }

    void aWeakTlsModeIsWarned_data()
    {
        // Shared by the three modes that don't verify the certificate. With verify-ca the
        // authority is checked but not the host name, hence its own text; verify-full checks both.
        const QString readable
            = QStringLiteral("Avec ce mode, un poste qui se fait passer pour le "
                             "serveur peut lire le mot de passe et les données.");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("warning");
        QTest::newRow("disable") << "disable" << readable;
        QTest::newRow("prefer") << "prefer" << readable;
        QTest::newRow("require") << "require" << readable;
        QTest::newRow("verify-ca") << "verify-ca"
                                   << "Avec ce mode, un poste qui a un autre certificat signé par "
                                      "la même autorité peut se faire passer pour le serveur.";
        QTest::newRow("verify-full") << "verify-full"
                                     << "";
    }
    void aWeakTlsModeIsWarned()
    {
        QFETCH(QString, mode);
        QFETCH(QString, warning);
        auto controller = section();
        controller->setProperty("tlsMode", int(ServerAddress::tlsModes().indexOf(mode)));
        QCOMPARE(controller->tlsWarning(), warning);
    }

    void testingTheConnectionSaysWhatAnswered()
    {
        auto controller = section();
        // Nothing normally listens on port 1 of the loopback address, so the connection is refused
        // at once and this half runs without a server.
        typeServer(*controller,
                   {QStringLiteral("127.0.0.1"), 1, QStringLiteral("velmor"),
                    QStringLiteral("marie"), QStringLiteral("x"), QStringLiteral("disable")});
        test::await(controller->testConnection());
        QVERIFY2(controller->statusText().startsWith(QStringLiteral("Connexion impossible : ")),
                 qPrintable(controller->statusText()));
        QVERIFY(controller->statusFailed());
        // A failed attempt must free the page just as a successful one does.
        QVERIFY(!controller->isBusy());

        const std::optional<ServerAddress> server = testServer();
        if (!server)
            QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).");
        typeServer(*controller, *server);
        test::await(controller->testConnection());
        // The "1" begins a major version from 10 to 19, so the test isn't tied to one server
        // version.
        QVERIFY2(
            controller->statusText().startsWith(QStringLiteral("Connexion réussie : PostgreSQL 1")),
            qPrintable(controller->statusText()));
    }

    // The file's data goes to an empty server, the progress shown meanwhile.
    void theFileIsCopiedToTheServer()
    {
        storedQuote(QStringLiteral("DEV-2026-0001"), {line(QStringLiteral("Câble"), 2, 10)});
        // The target must be empty, since a copy onto existing data is refused, as the second half
        // shows.
        const std::optional<StoreAddress> server = emptiedServerStore();
        if (!server)
            QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).");
        auto controller = section();
        // Asked before any server is typed: whether a copy is possible doesn't depend on the
        // fields.
        QVERIFY(controller->canCopy());
        typeServer(*controller, server->server);
        QSignalSpy progress(controller.get(), &DatabaseSectionController::copyProgressChanged);
        // Queued beforehand, because the question comes up while the copy is being awaited.
        m_ui->confirmAnswers << true;
        test::await(controller->copyToServer());
        QVERIFY2(controller->statusText().startsWith(QStringLiteral("Copie terminée : ")),
                 qPrintable(controller->statusText()));
        QVERIFY(progress.size() >= 2);
        // -1 means that no copy is running, so the progress must return to it at the end.
        QCOMPARE(controller->copyProgress(), -1.0);
        QCOMPARE(m_ui->confirmButtons, QStringList {QStringLiteral("Copier")});

        // A second copy finds the data there and copies nothing.
        m_ui->confirmAnswers << true;
        test::await(controller->copyToServer());
        QVERIFY2(controller->statusText().contains(QStringLiteral("contient déjà des données")),
                 qPrintable(controller->statusText()));
        QVERIFY(controller->statusFailed());
    }
};

// The class is declared in a .cpp file, so moc's output has to be included after it, or the
// Q_OBJECT members would have no definition.
VELMOR_TEST_MAIN(TestDatabaseSection)
#include "test_database_section.moc"
