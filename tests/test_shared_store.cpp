#include "await.h"
#include "catalog_store.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_edit_screen.h"
#include "quote_fixtures.h"
#include "quote_list_model.h"
#include "server_copy.h"
#include "settings.h"
#include "site_db.h"
#include "store_changes.h"
#include "store_reader.h"
#include "store_search.h"
#include "store_test_case.h"
#include "workstations.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <utility>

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
    if (!readyThenWaitForGo())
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

// Opens the store at the file `path` at once with another process, as a
// second copy of the program starting; says "ready" first and waits for a
// line on its input, so that both start together.
int runOpening(const QString &path)
{
    if (!readyThenWaitForGo())
        return 3;
    try {
        AppDb::instance().initFile(path);
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// Runs the server script with `command` on `folder` (and `more` words); its output.
QString runScript(const QString &command, const QString &folder, const QStringList &more = {})
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList {serverScript, command, folder} + more);
    if (!script.waitForFinished(60'000) || script.exitCode() != 0)
        qFatal("test-server.sh %s failed: %s", qPrintable(command),
               script.readAllStandardError().constData());
    return QString::fromUtf8(script.readAllStandardOutput());
}

// A server of the test's own, which it may stop and start again, with an
// empty database of the store; stopped and thrown away at the end.
class OwnServer
{
public:
    OwnServer()
    {
        // The script says "export VELMOR_TEST_SERVER='host=… port=…'".
        const ServerAddress server = serverFromWords(
            runScript(QStringLiteral("start"), folder()).section(QLatin1Char('\''), 1, 1),
            QStringLiteral("postgres"));
        QSqlDatabase admin = SqlDialect::of(StoreEngine::postgresql)
                                 .open(QStringLiteral("own-server-admin"),
                                       StoreAddress::onServer(server), Access::write);
        QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE halted"));
        SqlDialect::close(admin);
        m_store = server;
        m_store.database = QStringLiteral("halted");
    }
    ~OwnServer()
    {
        AppDb::instance().close();
        runScript(QStringLiteral("stop"), folder());
    }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    QString folder() const { return m_folder.path(); }
    StoreAddress store() const { return StoreAddress::onServer(m_store); }
    // The program's store opened on this server, its settings read.
    void openHere() const
    {
        AppDb::instance().initAt(store());
        Settings::instance().load();
    }
    // The server stops, with pg_ctl's shutdown `mode`; its data stays.
    void halt(const QString &mode) const { runScript(QStringLiteral("halt"), folder(), {mode}); }
    void resume() const { runScript(QStringLiteral("resume"), folder()); }

private:
    QTemporaryDir m_folder {QStringLiteral("/tmp/velmor-halted-XXXXXX")};
    ServerAddress m_store;
};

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

// A client named `name`, saved into `db`.
Client savedClient(AppDb &db, const QString &name)
{
    Client client;
    client.name = name;
    db.saveClient(client);
    return client;
}

// The id of the last quote line stored in `db`.
qint64 lastLineId(AppDb &db)
{
    return db.query(QStringLiteral("SELECT MAX(id) AS id FROM quote_items"))
        .first()
        .value(QStringLiteral("id"))
        .toLongLong();
}

// An emptied database of the test server with the program's tables, to copy
// the running test's file to; none when the test runs on the server or the
// run has none.
std::optional<StoreAddress> serverToCopyTo()
{
    if (AppDb::instance().address().isServer())
        return std::nullopt;
    const std::optional<StoreAddress> server = emptiedServerStore();
    if (server)
        AppDb::withStore(*server, [](AppDb &) {});
    return server;
}

// Runs the PostgreSQL program `tool` (pg_dump, pg_restore, createdb…) on the
// test server of `server` with `arguments`; whether it succeeded, its errors
// told otherwise.
[[nodiscard]] bool runServerTool(const ServerAddress &server, const QString &tool,
                                 const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGHOST"), server.host);
    environment.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    environment.insert(QStringLiteral("PGUSER"), server.user);
    environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    environment.insert(QStringLiteral("PGSSLMODE"), server.tlsMode);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/usr/lib/postgresql/15/bin/") + tool, arguments);
    const bool succeeded = process.waitForFinished(120'000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!succeeded)
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return succeeded;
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
        const QString failure = workTogether(
            2, {QStringLiteral("--workstation"), url, QStringLiteral("500")}, 120'000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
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
            there.transaction([&] { there.countSave(QStringLiteral("sites"), *site.id, &theirs); });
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
        const std::shared_ptr<QProcess> other
            = startedWorkstation({QStringLiteral("--workstation"), store().address().server.toUrl(),
                                  QStringLiteral("1")});
        const qint64 otherPid = other->processId();
        other->write("go\n");
        QVERIFY(other->waitForFinished(30'000));
        QCOMPARE(other->exitCode(), 0);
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
        const OwnServer server;
        AppDb &db = AppDb::instance();
        db.initAt(server.store());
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
             QStringLiteral("sleep 1; bash '%1' halt '%2'").arg(serverScript, server.folder())});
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

        server.resume();
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quotes").toInt(), 0);
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quote_items").toInt(), 0);
        quote.items.last().designation = QStringLiteral("Plus lente");
        db.saveQuote(quote);
        QVERIFY(quote.id);
        QCOMPARE(db.quote(*quote.id)->items.size(), 2);
    }

    // The server restarts while the connection is idle, as after an update of
    // the server: a save meanwhile is refused in the person's words and keeps
    // what it holds; once the server is back the connection opens again by
    // itself, the lists are told to read again, the other workstations are
    // heard again and the same save goes through.
    void aServerRestartedUnderAnIdleConnectionComesBack()
    {
        if (!store().address().isServer())
            QSKIP("A file does not restart.");
        closeStore();
        const OwnServer server;
        server.openHere();
        storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        QCOMPARE(test::await(readInBackground([](StoreReader &reader) {
                     return reader.records<Quote>(QStringLiteral("SELECT * FROM quotes")).size();
                 })),
                 1);
        server.halt(QStringLiteral("fast"));
        // Idle, as a window where nobody types.
        QTest::qWait(500);
        Quote typed;
        typed.number = QStringLiteral("DEV-2026-0002");
        typed.items = {line(QStringLiteral("Gaine"), 3, 2)};
        try {
            AppDb::instance().saveQuote(typed);
            QFAIL("the save should have been refused while the server is away");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().startsWith(
                         QStringLiteral("Le serveur de la base de données ne répond pas")),
                     qPrintable(error.sqliteText()));
        }
        QVERIFY(!typed.id);
        QCOMPARE(typed.items.size(), 1);

        QSignalSpy heard(&StoreChanges::instance(), &StoreChanges::changed);
        server.resume();
        // Nobody does anything: the quiet check finds the server back.
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains({QStringLiteral("quotes")}), 15'000);
        heard.clear();
        const QString failure = workTogether(
            1,
            {QStringLiteral("--workstation"), server.store().server.toUrl(), QStringLiteral("1")},
            30'000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains({QStringLiteral("quotes")}), 5000);

        AppDb::instance().saveQuote(typed);
        QVERIFY(typed.id);
        QCOMPARE(test::await(readInBackground([](StoreReader &reader) {
                     return reader.records<Quote>(QStringLiteral("SELECT * FROM quotes")).size();
                 })),
                 3);
    }

    // The next save after a restart reopens the connection even when the
    // quiet check has not come yet.
    void theNextSaveAfterARestartReopens()
    {
        if (!store().address().isServer())
            QSKIP("A file does not restart.");
        closeStore();
        const OwnServer server;
        server.openHere();
        storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        server.halt(QStringLiteral("fast"));
        QTest::qWait(200);
        server.resume();
        storedOneLineQuote(QStringLiteral("DEV-2026-0002"));
        QCOMPARE(TempStore::scalar("SELECT COUNT(*) FROM quotes").toInt(), 2);
    }

    // The quote editor is left while the server is away: the person is told
    // the quote is not saved and chooses; staying keeps what was typed, and
    // the save goes through once the server is back.
    void theQuoteEditorCanBeLeftWhileTheServerIsAway()
    {
        if (!store().address().isServer())
            QSKIP("A file does not go away.");
        closeStore();
        const OwnServer server;
        server.openHere();
        FakeUi ui;
        QuoteEditController editor;
        editor.setUi(&ui);
        editor.load(storedOneLineQuote(QStringLiteral("DEV-2026-0001")).id, std::nullopt);
        editor.setSubject(QStringLiteral("Tapé pendant la panne"));
        QSignalSpy closed(&editor, &QuoteEditController::closeRequested);
        server.halt(QStringLiteral("fast"));
        ui.confirmAnswers << false << true;
        editor.leave();
        QTRY_COMPARE(ui.confirmations.size(), 1);
        QVERIFY2(ui.confirmations.first().startsWith(
                     QStringLiteral("Le serveur de la base de données ne répond pas")),
                 qPrintable(ui.confirmations.first()));
        QCOMPARE(ui.confirmButtons.first(), QStringLiteral("Quitter sans enregistrer"));
        QTest::qWait(50);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(editor.subject(), QStringLiteral("Tapé pendant la panne"));
        editor.leave();
        QTRY_COMPARE(closed.size(), 1);

        server.resume();
        QVERIFY(editor.save(true));
        QCOMPARE(AppDb::instance().quote(*editor.quote().id)->subject,
                 QStringLiteral("Tapé pendant la panne"));
    }

    // Another connection holds the quote (a workstation in the middle of its
    // save, or stopped there): a save gives up after a few seconds, says so in
    // the person's words and keeps what it holds; it goes through once the
    // quote is free.
    void aHeldRecordIsGivenUpOn()
    {
        Quote quote = storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        qint64 revision = AppDb::instance().revision(QStringLiteral("quotes"), *quote.id);
        const SqlDialect &dialect = AppDb::instance().dialect();
        QSqlDatabase holder
            = dialect.open(QStringLiteral("holder"), store().address(), Access::write);
        QSqlQuery holding(holder);
        QVERIFY(holding.exec(
            QStringLiteral("BEGIN ")
            + (store().address().isServer() ? QString() : QStringLiteral("IMMEDIATE"))));
        QVERIFY(holding.exec(QStringLiteral("SELECT id FROM quotes WHERE id = %1%2")
                                 .arg(*quote.id)
                                 .arg(dialect.rowLock())));
        holding.finish();
        quote.subject = QStringLiteral("Tapé ici");
        try {
            AppDb::instance().saveQuote(quote, &revision);
            QFAIL("the save should have given up");
        } catch (const DbError &error) {
            QCOMPARE(error.sqliteText(),
                     QStringLiteral(
                         "Un autre poste occupe cet enregistrement ; réessayez dans un instant."));
        }
        QCOMPARE(quote.subject, QStringLiteral("Tapé ici"));
        QVERIFY(holding.exec(QStringLiteral("ROLLBACK")));
        holding = QSqlQuery();
        SqlDialect::close(holder);
        AppDb::instance().saveQuote(quote, &revision);
        QCOMPARE(AppDb::instance().quote(*quote.id)->subject, QStringLiteral("Tapé ici"));
    }

    // Two copies of the program start on one new file at the same moment:
    // each waits for the other, neither fails.
    void twoProgramsOpenANewFileTogether()
    {
        if (store().address().isServer())
            QSKIP("A server has no file to share.");
        for (int round = 0; round < 10; ++round) {
            const QString path
                = QDir(store().folder()).filePath(QStringLiteral("new-%1.db").arg(round));
            const QString failure = workTogether(2, {QStringLiteral("--open"), path}, 30'000);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
    }

    // A background read keeps its connection for the next one, and lets it go
    // when the store closes. The reading threads are four at most, each with its own
    // connection: which of them takes a read is the pool's choice.
    void backgroundReadsReuseTheirConnection()
    {
        if (!store().address().isServer())
            QSKIP("The server's process id tells the connection apart.");
        constexpr int reads = 12;
        QSet<qint64> servers;
        for (int i = 0; i < reads; ++i)
            servers << test::await(readInBackground([](StoreReader &reader) {
                return reader
                    .collect<qint64>(QStringLiteral("SELECT pg_backend_pid() AS pid"), {},
                                     [](const ColumnMap &row) {
                                         return row.value(QStringLiteral("pid")).toLongLong();
                                     })
                    .first();
            }));
        QVERIFY2(servers.size() <= 4,
                 qPrintable(
                     QStringLiteral("%1 connections for %2 reads").arg(servers.size()).arg(reads)));
        const StoreAddress address = store().address();
        closeStore();
        AppDb::withStore(address, [&](AppDb &other) {
            for (const qint64 reader : std::as_const(servers))
                QTRY_COMPARE(other
                                 .query(QStringLiteral("SELECT COUNT(*) AS n FROM pg_stat_activity "
                                                       "WHERE pid = ?"),
                                        {reader})
                                 .first()
                                 .value(QStringLiteral("n"))
                                 .toInt(),
                             0);
        });
    }

    // Articles a catalogue stores on a worker reach the other workstations'
    // lists.
    void theCatalogueWriterIsHeard()
    {
        if (!store().address().isServer())
            QSKIP("A file has no one to tell its changes.");
        QSignalSpy heard(&StoreChanges::instance(), &StoreChanges::changed);
        Product product;
        product.name = QStringLiteral("Disjoncteur");
        product.reference = QStringLiteral("DJ16");
        QCOMPARE(test::await(saveArticles({product}, false)), 1);
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains({QStringLiteral("products")}), 5000);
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

    // The server numbers on after the file's last ids, those of rows deleted
    // from the file included, as the file itself does: a new client never
    // takes the id of a deleted one.
    void aCopyNumbersOnAfterTheFilesLastIds()
    {
        const std::optional<StoreAddress> server = serverToCopyTo();
        if (!server)
            QSKIP("The copy goes from a file to the test server.");
        AppDb &db = AppDb::instance();
        const Client kept = savedClient(db, QStringLiteral("Dupont"));
        const Client deleted = savedClient(db, QStringLiteral("Martin"));
        db.deleteClient(*deleted.id);
        storedOneLineQuote(QStringLiteral("DEV-2026-0001"));
        const Quote deletedQuote = storedOneLineQuote(QStringLiteral("DEV-2026-0002"));
        db.deleteQuote(*deletedQuote.id);

        copyFileToServer(store().filePath(), server->server, [](qint64, qint64) {});
        const Client nextOnFile = savedClient(db, QStringLiteral("Nouveau"));
        const Quote nextQuoteOnFile = storedOneLineQuote(QStringLiteral("DEV-2026-0003"));
        QVERIFY(*nextOnFile.id > *deleted.id);
        AppDb::withStore(*server, [&](AppDb &there) {
            QCOMPARE(there.clients().size(), 1);
            QCOMPARE(savedClient(there, QStringLiteral("Nouveau")).id, nextOnFile.id);
            Quote quote = nextQuoteOnFile;
            quote.id.reset();
            there.saveQuote(quote);
            QCOMPARE(quote.id, nextQuoteOnFile.id);
            QCOMPARE(lastLineId(there), lastLineId(db));
        });
    }

    // A workstation stores a row on the server once the copy has begun: the
    // copy, which checks the server empty inside its own transaction, copies
    // nothing.
    void aCopyIsRefusedWhenTheServerGotARowMeanwhile()
    {
        const std::optional<StoreAddress> server = serverToCopyTo();
        if (!server)
            QSKIP("The copy goes from a file to the test server.");
        storedOneLineQuote(QStringLiteral("DEV-2026-0007"));
        bool stored = false;
        try {
            copyFileToServer(store().filePath(), server->server, [&](qint64, qint64) {
                if (std::exchange(stored, true))
                    return;
                AppDb::withStore(*server, [](AppDb &there) {
                    savedClient(there, QStringLiteral("Arrivé entre-temps"));
                });
            });
            QFAIL("the copy should have found the client stored meanwhile");
        } catch (const DbError &error) {
            QVERIFY2(error.sqliteText().contains(
                         QStringLiteral("contient déjà des données (table « clients »)")),
                     qPrintable(error.sqliteText()));
        }
        AppDb::withStore(*server, [](AppDb &there) {
            QCOMPARE(there.clients().size(), 1);
            QCOMPARE(there.quotes().size(), 0);
        });
    }

    // While the copy runs, the server's tables are the copy's: a workstation
    // cannot write into them until it ends; and what this computer writes
    // into its file meanwhile stays out of the copy, which reads the file as
    // it was when it began.
    void aCopyHoldsTheServerAndReadsTheFileAtOneMoment()
    {
        const std::optional<StoreAddress> server = serverToCopyTo();
        if (!server)
            QSKIP("The copy goes from a file to the test server.");
        storedOneLineQuote(QStringLiteral("DEV-2026-0007"));
        QSqlDatabase other = SqlDialect::of(StoreEngine::postgresql)
                                 .open(QStringLiteral("velmor-test-other"), *server, Access::write);
        const auto closeOther = qScopeGuard([&] { SqlDialect::close(other); });
        QString refusal;
        bool written = false;
        const CopiedRows copied
            = copyFileToServer(store().filePath(), server->server, [&](qint64 done, qint64) {
                  if (done == 0 || std::exchange(written, true))
                      return;
                  storedOneLineQuote(QStringLiteral("DEV-2026-0008"));
                  QSqlQuery statement(other);
                  statement.exec(QStringLiteral("BEGIN"));
                  if (!statement.exec(QStringLiteral("LOCK TABLE clients IN ROW EXCLUSIVE MODE "
                                                     "NOWAIT")))
                      refusal = statement.lastError().databaseText();
                  statement.exec(QStringLiteral("ROLLBACK"));
              });
        QVERIFY2(refusal.contains(QStringLiteral("could not obtain lock")), qPrintable(refusal));
        QCOMPARE(AppDb::instance().quotes().size(), 2);
        AppDb::withStore(*server, [&](AppDb &there) {
            QCOMPARE(there.quotes().size(), 1);
            QCOMPARE(there.quotes().first().first.number, QStringLiteral("DEV-2026-0007"));
        });
        QVERIFY(copied.rows > 0);
    }

    // The administrator's nightly pg_dump, restored into a new database with
    // pg_restore: every search index is there and serves the searches.
    void aServersDumpIsRestoredWithItsSearches()
    {
        if (!store().address().isServer())
            QSKIP("A dump is a server's.");
        Quote quote = storedOneLineQuote(QStringLiteral("DEV-2026-0007"));
        quote.clientName = QStringLiteral("Société Électrique du Kivu");
        AppDb::instance().saveQuote(quote);
        const ServerAddress source = store().address().server;
        ServerAddress restored = source;
        restored.database += QStringLiteral("_restored");
        QTemporaryDir folder;
        const QString dump = folder.filePath(QStringLiteral("velmor.dump"));
        QVERIFY(
            runServerTool(source, QStringLiteral("pg_dump"),
                          {QStringLiteral("-Fc"), QStringLiteral("-f"), dump, source.database}));
        QVERIFY(runServerTool(source, QStringLiteral("dropdb"),
                              {QStringLiteral("--if-exists"), restored.database}));
        QVERIFY(runServerTool(source, QStringLiteral("createdb"), {restored.database}));
        const auto dropRestored = qScopeGuard(
            [&] { (void)runServerTool(source, QStringLiteral("dropdb"), {restored.database}); });
        QVERIFY(runServerTool(
            source, QStringLiteral("pg_restore"),
            {QStringLiteral("--exit-on-error"), QStringLiteral("-d"), restored.database, dump}));

        AppDb::withStore(StoreAddress::onServer(restored), [&](AppDb &there) {
            const QList<QuoteWithTotal> found = there.quotes(QStringLiteral("electrique"));
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().first.clientName, quote.clientName);
            // The plan of the list's own search, the table's size aside.
            SqlStatement search
                = searchCondition({QStringLiteral("number"), QStringLiteral("client_name"),
                                   QStringLiteral("subject")},
                                  QStringLiteral("electrique"));
            search.sql.replace(QLatin1Char('?'), QStringLiteral("'electrique'"));
            there.execute(QStringLiteral("SET enable_seqscan = off"));
            QStringList plan;
            for (const ColumnMap &row :
                 there.query(QStringLiteral("EXPLAIN SELECT id FROM quotes WHERE ") + search.sql))
                plan << row.begin()->second.toString();
            QVERIFY2(plan.join(QLatin1Char('\n'))
                         .contains(QStringLiteral("idx_quotes_client_name_search")),
                     qPrintable(plan.join(QLatin1Char('\n'))));
        });
    }

    // A store a newer program wrote is refused at opening with both versions
    // named, and nothing is written into it.
    void aStoreOfANewerProgramIsRefused_data()
    {
        QTest::addColumn<bool>("addedTables");
        QTest::addColumn<QString>("versions");
        QTest::newRow("its own tables") << false
                                        << QStringLiteral("schéma %1, celle-ci connaît le %2")
                                               .arg(AppDb::schemaVersion + 1)
                                               .arg(AppDb::schemaVersion);
        QTest::newRow("the added tables")
            << true
            << QStringLiteral("version %1 des tables ajoutées, celle-ci connaît la %2")
                   .arg(AppDb::addedTablesVersion + 1)
                   .arg(AppDb::addedTablesVersion);
    }
    void aStoreOfANewerProgramIsRefused()
    {
        QFETCH(bool, addedTables);
        QFETCH(QString, versions);
        AppDb &db = AppDb::instance();
        storedOneLineQuote(QStringLiteral("DEV-2026-0007"));
        if (addedTables)
            db.execute(QStringLiteral("UPDATE added_tables SET version = ?"),
                       {AppDb::addedTablesVersion + 1});
        else
            db.dialect().setSchemaVersion(db, AppDb::schemaVersion + 1);
        const StoreAddress address = store().address();
        db.close();
        try {
            db.initAt(address);
            QFAIL("a store of a newer program should have been refused");
        } catch (const DbError &error) {
            QCOMPARE(error.sqliteText(),
                     QStringLiteral("Cette base a été enregistrée par une version plus récente du "
                                    "programme (%1) : mettez à jour Velmor Devis sur ce poste "
                                    "pour l'ouvrir.")
                         .arg(versions));
        }
        QVERIFY(!db.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, db.quotes());
        // Left as the newer program wrote it.
        StoreReader reader(address);
        qint64 added = 0;
        reader.forEachRow(QStringLiteral("SELECT version FROM added_tables"), {},
                          [&](const ColumnMap &row) { added = row.begin()->second.toLongLong(); });
        QCOMPARE(added, AppDb::addedTablesVersion + int(addedTables));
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
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return runOpening(QString::fromLocal8Bit(argv[2]));
    TestSharedStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_shared_store.moc"
