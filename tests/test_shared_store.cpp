#include "clock.h"
#include "db.h"
#include "quote_fixtures.h"
#include "quote_list_model.h"
#include "server_copy.h"
#include "settings.h"
#include "site_db.h"
#include "store_changes.h"
#include "store_test_case.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velmor;
using namespace velmor::test;

namespace {

const QString serverScript = QStringLiteral(VELMOR_FIXTURES_DIR "/../../scripts/test-server.sh");

// Takes `count` quote numbers and stores a quote under each, as the quote
// editor does; says "ready" first and waits for a line on its input, so that
// both workstations start together.
int runWorkstation(const QString &url, int count)
{
    const std::optional<ServerAddress> server = ServerAddress::fromUrl(url);
    if (!server)
        return 2;
    AppDb::instance().initAt(StoreAddress::onServer(*server));
    Settings::instance().load();
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    for (int i = 0; i < count; ++i) {
        Quote quote;
        quote.number = Settings::instance().nextQuoteNumber();
        quote.clientName = QStringLiteral("Poste %1").arg(QCoreApplication::applicationPid());
        AppDb::instance().saveQuote(quote);
    }
    return 0;
}

// Stores `value` for the setting `key` over the text the store was seeded
// with, as the settings page of another workstation does.
int storeSetting(const QString &url, const QString &key, const QString &value)
{
    const std::optional<ServerAddress> server = ServerAddress::fromUrl(url);
    if (!server)
        return 2;
    AppDb::instance().initAt(StoreAddress::onServer(*server));
    Settings::instance().load();
    const Settings::Entries left
        = Settings::instance().saveChanges({{key, Settings::instance().get(key), value}});
    return left.isEmpty() ? 0 : 3;
}

// Runs the server script with `command` on `folder`; its output.
QString runScript(const QString &command, const QString &folder)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {serverScript, command, folder});
    if (!script.waitForFinished(60'000) || script.exitCode() != 0)
        qFatal("test-server.sh %s failed: %s", qPrintable(command),
               script.readAllStandardError().constData());
    return QString::fromUtf8(script.readAllStandardOutput());
}

// A quote with one line, stored.
Quote storedOneLineQuote(const QString &number)
{
    Quote quote;
    quote.number = number;
    quote.clientName = QStringLiteral("Dupont");
    quote.items = {line(QStringLiteral("Câble"), 2, 10)};
    AppDb::instance().saveQuote(quote);
    return quote;
}

} // namespace

// Several workstations on one store: numbers never shared, no save lost to
// another's, lists told of the others' changes, a server that goes away, and
// a file moved to a server.
class TestSharedStore : public velmor::test::StoreTestCase
{
    Q_OBJECT

public:
    TestSharedStore()
        : StoreTestCase(QDateTime(QDate(2026, 3, 5), QTime(10, 0)))
    {
    }

private slots:
    // Two processes take 500 quote numbers each at the same time.
    void numbersAreNeverShared()
    {
        if (!store().address().isServer())
            QSKIP("Workstations share a server, not a file.");
        const QString url = store().address().server.toUrl();
        QList<std::shared_ptr<QProcess>> workstations;
        for (int i = 0; i < 2; ++i) {
            auto process = std::make_shared<QProcess>();
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--workstation"), url, QStringLiteral("500")});
            QVERIFY(process->waitForStarted());
            QVERIFY(process->waitForReadyRead(30'000));
            workstations << process;
        }
        for (const auto &process : workstations)
            process->write("go\n");
        for (const auto &process : workstations) {
            QVERIFY(process->waitForFinished(120'000));
            QCOMPARE(process->exitCode(), 0);
        }
        QSet<QString> numbers;
        for (const ColumnMap &row :
             AppDb::instance().query(QStringLiteral("SELECT number FROM quotes")))
            numbers.insert(row.value(QStringLiteral("number")).toString());
        QCOMPARE(numbers.size(), 1000);
        QVERIFY(numbers.contains(QStringLiteral("DEV-2026-0001")));
        QVERIFY(numbers.contains(QStringLiteral("DEV-2026-1000")));
        QCOMPARE(TempStore::scalar("SELECT value FROM settings WHERE key = 'quote_counter_2026'")
                     .toString(),
                 QStringLiteral("1000"));
    }

    // The same quote saved from two connections: the second is refused and
    // keeps what it holds; the stored quote is the first's, whole.
    void aStaleSaveIsRefused()
    {
        const Quote stored = storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        AppDb &here = AppDb::instance();
        qint64 hereRevision = here.revision(QStringLiteral("quotes"), *stored.id);
        AppDb::withStore(store().address(), [&](AppDb &there) {
            qint64 thereRevision = there.revision(QStringLiteral("quotes"), *stored.id);
            Quote theirs = *there.quote(*stored.id);
            theirs.subject = QStringLiteral("Changé là-bas");
            there.saveQuote(theirs, &thereRevision);
        });
        Quote mine = *here.quote(*stored.id);
        mine.subject = QStringLiteral("Changé ici");
        mine.items << line(QStringLiteral("Gaine"), 1, 5);
        try {
            here.saveQuote(mine, &hereRevision);
            QFAIL("the stale save should have been refused");
        } catch (const StaleRecord &stale) {
            QCOMPARE(stale.sqliteText(),
                     QStringLiteral("Ce devis a été modifié sur un autre poste."));
        }
        QCOMPARE(mine.subject, QStringLiteral("Changé ici"));
        QCOMPARE(mine.items.size(), 2);
        const Quote kept = *here.quote(*stored.id);
        QCOMPARE(kept.subject, QStringLiteral("Changé là-bas"));
        QCOMPARE(kept.items.size(), 1);

        // Read again, it saves; saved as a copy, it is a quote of its own.
        hereRevision = here.revision(QStringLiteral("quotes"), *stored.id);
        here.saveQuote(mine, &hereRevision);
        QCOMPARE(here.quote(*stored.id)->subject, QStringLiteral("Changé ici"));
        Quote copy = mine;
        copy.id.reset();
        qint64 copyRevision = 0;
        here.saveQuote(copy, &copyRevision);
        QVERIFY(copy.id != stored.id);
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quotes").toInt(), 2);
    }

    // Sites, reports and draft invoices are refused alike; a record deleted
    // elsewhere is said to be deleted.
    void staleSitesAndReportsAndDeletedQuotes()
    {
        Site site;
        site.name = QStringLiteral("Villa");
        SiteDb::instance().saveSite(site);
        qint64 seen = AppDb::instance().revision(QStringLiteral("sites"), *site.id);
        AppDb::withStore(store().address(), [&](AppDb &there) {
            there.execute(QStringLiteral("UPDATE sites SET name = 'Villa B' WHERE id = ?"),
                          {*site.id});
            qint64 theirs = there.revision(QStringLiteral("sites"), *site.id);
            there.transaction(
                [&] { there.countSave(QStringLiteral("sites"), *site.id, &theirs, {}); });
        });
        site.name = QStringLiteral("Villa A");
        QVERIFY_THROWS_EXCEPTION(StaleRecord, SiteDb::instance().saveSite(site, &seen));

        const Quote quote = storedOneLineQuote(QStringLiteral("DEV-2026-0002"));
        qint64 quoteSeen = AppDb::instance().revision(QStringLiteral("quotes"), *quote.id);
        AppDb::withStore(store().address(), [&](AppDb &there) { there.deleteQuote(*quote.id); });
        Quote mine = quote;
        try {
            AppDb::instance().saveQuote(mine, &quoteSeen);
            QFAIL("saving a deleted quote should have been refused");
        } catch (const StaleRecord &stale) {
            QCOMPARE(stale.sqliteText(),
                     QStringLiteral("Ce devis a été supprimé sur un autre poste."));
        }
    }

    // A quote stored by another workstation reaches this one's list, which
    // reads itself again.
    void anotherWorkstationsChangeReachesTheList()
    {
        if (!store().address().isServer())
            QSKIP("A file has no one to tell its changes.");
        storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        QuoteListModel list;
        list.followTables({QStringLiteral("quotes"), QStringLiteral("quote_items")});
        list.load({});
        QCOMPARE(list.rowCount(), 1);
        QSignalSpy heard(&StoreChanges::instance(), &StoreChanges::changed);
        // This workstation's own saves are not told back to it.
        storedOneLineQuote(QStringLiteral("DEV-2026-0002"));
        QTest::qWait(200);
        QVERIFY(heard.isEmpty());
        QCOMPARE(list.rowCount(), 1);
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--workstation"), store().address().server.toUrl(),
                     QStringLiteral("1")});
        QVERIFY(other.waitForStarted());
        const qint64 otherPid = other.processId();
        QVERIFY(other.waitForReadyRead(30'000));
        other.write("go\n");
        QVERIFY(other.waitForFinished(30'000));
        QCOMPARE(other.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), 3, 5000);
        QCOMPARE(list.quoteAt(0).clientName, QStringLiteral("Poste %1").arg(otherPid));
        QVERIFY(heard.contains({QStringLiteral("quotes")}));
    }

    // A quote or report number taken here is heard by the other workstations
    // as "counters", which nothing reads again, never as a change of the
    // settings; a setting stored there is heard by its key, and only that
    // setting is read again here.
    void settingsAreReadAgainOnlyWhereTheyChanged()
    {
        if (!store().address().isServer())
            QSKIP("A file has no one to tell its changes.");
        Settings &settings = Settings::instance();
        QSignalSpy heard(&StoreChanges::instance(), &StoreChanges::changed);
        AppDb::withStore(store().address(), [&](AppDb &there) {
            settings.nextQuoteNumber();
            SiteDb::instance().nextNumber(ReportType::work);
            // Heard after the numbers: all that they announce is heard then.
            storedOneLineQuote(QStringLiteral("DEV-2026-0002"));
            QTRY_VERIFY(heard.contains({QStringLiteral("quotes")}));
            QVERIFY(heard.contains({QStringLiteral("counters")}));
            for (const QList<QVariant> &change : std::as_const(heard))
                QVERIFY2(!change.first().toString().startsWith(QStringLiteral("settings")),
                         qPrintable(change.first().toString()));

            there.announcing(QStringLiteral("unheard"), [&] {
                there.execute(QStringLiteral("UPDATE settings SET value = '20' "
                                             "WHERE key = 'tax_percent'"));
                there.execute(QStringLiteral("INSERT INTO settings (key, value) "
                                             "VALUES ('logo_b64', 'bm91dmVhdQ==')"));
            });
        });
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--store-setting"), store().address().server.toUrl(),
                     QStringLiteral("company_name"), QStringLiteral("Volta SARL")});
        QVERIFY(other.waitForFinished(30'000));
        QCOMPARE(other.exitCode(), 0);
        QTRY_COMPARE(settings.get(QStringLiteral("company_name")), QStringLiteral("Volta SARL"));
        QVERIFY(heard.contains({QStringLiteral("settings:company_name")}));
        QCOMPARE(settings.get(QStringLiteral("tax_percent")), QStringLiteral("16"));
        QCOMPARE(settings.get(QStringLiteral("logo_b64"), QStringLiteral("absent")),
                 QStringLiteral("absent"));
    }

    // The server stops in the middle of a save: the save is refused, nothing
    // of it is stored, and it goes through once the server is back.
    void aServerThatGoesAwayLeavesNothingHalfStored()
    {
        if (!store().address().isServer())
            QSKIP("A file does not go away.");
        closeStore();
        QTemporaryDir folder(QStringLiteral("/tmp/velmor-halted-XXXXXX"));
        // The script says "export VELMOR_TEST_SERVER='host=… port=…'".
        const ServerAddress server = serverFromWords(
            runScript(QStringLiteral("start"), folder.path()).section(QLatin1Char('\''), 1, 1),
            QStringLiteral("postgres"));
        {
            ServerAddress admin = server;
            QSqlDatabase connection = SqlDialect::of(StoreEngine::postgresql)
                                          .open(QStringLiteral("halted-admin"),
                                                StoreAddress::onServer(admin), Access::write);
            QSqlQuery(connection).exec(QStringLiteral("CREATE DATABASE halted"));
            SqlDialect::close(connection);
        }
        ServerAddress halted = server;
        halted.database = QStringLiteral("halted");
        AppDb &db = AppDb::instance();
        db.initAt(StoreAddress::onServer(halted));
        // A line that takes its time, while the server is stopped under it.
        db.execute(
            QStringLiteral("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "PERFORM pg_sleep(3); RETURN NEW; END $$"));
        db.execute(QStringLiteral("CREATE TRIGGER slow BEFORE INSERT ON quote_items FOR EACH ROW "
                                  "WHEN (NEW.designation = 'Lente') EXECUTE FUNCTION slow()"));
        Quote quote;
        quote.number = QStringLiteral("DEV-2026-0001");
        quote.items = {line(QStringLiteral("Rapide"), 1, 1), line(QStringLiteral("Lente"), 1, 1)};
        QProcess halt;
        halt.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("sleep 1; bash '%1' halt '%2'").arg(serverScript, folder.path())});
        try {
            db.saveQuote(quote);
            QFAIL("the save should have failed with the server");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().startsWith(
                         QStringLiteral("Le serveur de la base de données ne répond pas")),
                     qPrintable(error.sqliteText()));
        }
        QVERIFY(!quote.id);
        QVERIFY(halt.waitForFinished(30'000));
        // While it is away, the person's retry is refused the same way.
        QVERIFY_THROWS_EXCEPTION(DbError, db.saveQuote(quote));

        runScript(QStringLiteral("resume"), folder.path());
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quotes").toInt(), 0);
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quote_items").toInt(), 0);
        quote.items.last().designation = QStringLiteral("Plus lente");
        db.saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(db.quote(*quote.id)->items.size(), 2);
        db.close();
        runScript(QStringLiteral("stop"), folder.path());
    }

    // A file copied to an empty server: every table counted on both sides,
    // records equal field by field, NULLs kept, numbering going on after the
    // file's last row; a server holding data is refused.
    void aFileIsCopiedToAnEmptyServer()
    {
        if (store().address().isServer())
            QSKIP("The copy goes from a file.");
        const Quote quote = storedOneLineQuote(QStringLiteral("DEV-2026-0007"));
        Product own = storedProduct(QStringLiteral("Gaine"), QStringLiteral("G20"),
                                    QStringLiteral("Accessoires"), 1.5);
        Product maker = storedProduct(QStringLiteral("Spot"), QStringLiteral("SP"),
                                      QStringLiteral("Appareillage"), 9, QStringLiteral("USD"),
                                      QStringLiteral("XL:SP"));
        Site site;
        site.name = QStringLiteral("Villa");
        site.quoteId = quote.id;
        SiteDb::instance().saveSite(site);
        Settings::instance().set(QStringLiteral("company_name"), QStringLiteral("Volta SARL"));
        const QString file = store().filePath();

        const std::optional<StoreAddress> server = emptiedServerStore();
        if (!server)
            QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).");
        QList<qint64> progress;
        const CopiedRows copied = copyFileToServer(file, server->server,
                                                   [&](qint64 done, qint64) { progress << done; });
        QVERIFY(copied.rows > 20);
        QCOMPARE(progress.last(), copied.rows);

        AppDb::withStore(*server, [&](AppDb &there) {
            QCOMPARE(*there.quote(*quote.id), *AppDb::instance().quote(*quote.id));
            QCOMPARE(there.products(), AppDb::instance().products());
            QVERIFY(
                there
                    .query(QStringLiteral("SELECT remote_id FROM products WHERE id = ?"), {*own.id})
                    .first()
                    .value(QStringLiteral("remote_id"))
                    .isNull());
            QCOMPARE(there
                         .query(QStringLiteral("SELECT value FROM settings WHERE key = "
                                               "'company_name'"))
                         .first()
                         .value(QStringLiteral("value"))
                         .toString(),
                     QStringLiteral("Volta SARL"));
            Client client;
            client.name = QStringLiteral("Nouveau");
            there.saveClient(client);
            Product next;
            there.saveProduct(next);
            QVERIFY(*next.id > *maker.id);
        });
        try {
            copyFileToServer(file, server->server, [](qint64, qint64) {});
            QFAIL("a server holding data should have been refused");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().contains(QStringLiteral("contient déjà des données")),
                     qPrintable(error.sqliteText()));
        }
        AppDb::withStore(*server, [&](AppDb &there) {
            QCOMPARE(there.query(QStringLiteral("SELECT COUNT(*) AS n FROM quotes"))
                         .first()
                         .value(QStringLiteral("n"))
                         .toInt(),
                     1);
        });
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--workstation")
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "--store-setting")
        return storeSetting(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]));
    TestSharedStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_store.moc"
