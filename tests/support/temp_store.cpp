/*
 * Opens and closes the program's single AppDb on a throwaway store, either a file in a temporary
 * folder or this process's own database on the test server. For the server, the environment
 * variable is parsed once, the database is created, and its schema is emptied again for each new
 * TempStore. That work goes over a separate short-lived connection, while the queries and the
 * refusal trigger use the store that AppDb has open.
 */
#include "temp_store.h"

#include "db.h"
#include "settings.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace velmor::test {

ServerAddress serverFromWords(const QString &words, const QString &database)
{
    ServerAddress server;
    server.tlsMode = QStringLiteral("disable");
    server.database = database;
    // Words are split at spaces whatever quotes they hold, so a value can't contain a space.
    // Unknown keys are passed over.
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = word.section(QLatin1Char('='), 0, 0);
        // Takes the rest of the word, so "user=a=b" gives the value "a=b".
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            server.host = value;
        else if (key == QLatin1String("port"))
            server.port = value.toInt();
        else if (key == QLatin1String("user"))
            server.user = value;
        else if (key == QLatin1String("password"))
            server.password = value;
    }
    return server;
}

namespace {

// Runs `statements` on the server as the test role, on `database`.
void runOnServer(const ServerAddress &server, const QString &database,
                 const QStringList &statements)
{
    ServerAddress target = server;
    target.database = database;
    const QString name = QStringLiteral("velmor-test-admin");
    QSqlDatabase connection = SqlDialect::of(StoreEngine::postgresql)
                                  .open(name, StoreAddress::onServer(target), Access::write);
    QSqlQuery statement(connection);
    for (const QString &sql : statements) {
        if (!statement.exec(sql)) {
            // The error text is copied before the query that holds it is replaced.
            const QString error = statement.lastError().text();
            statement = QSqlQuery();
            SqlDialect::close(connection);
            throw DbError(error, sql);
        }
    }
    // An empty query takes the place of the used one, which lets go of the connection before it is
    // closed.
    statement = QSqlQuery();
    SqlDialect::close(connection);
}

std::optional<ServerAddress> serverFromEnvironment()
{
    const QString words = qEnvironmentVariable("VELMOR_TEST_SERVER");
    if (words.isEmpty())
        return std::nullopt;
    // One database per test process: the tests of a run go in parallel.
    ServerAddress server = serverFromWords(words,
                                           QStringLiteral("velmor_%1_%2")
                                               .arg(QCoreApplication::applicationName().toLower())
                                               .arg(QCoreApplication::applicationPid()));
    // A database can only be created from a connection to an existing one, here "postgres". The
    // name is not quoted, so PostgreSQL folds it to lower case, and toLower() above keeps
    // `server.database` equal to it.
    runOnServer(server, QStringLiteral("postgres"),
                {QStringLiteral("CREATE DATABASE %1").arg(server.database)});
    return server;
}

} // namespace

std::optional<ServerAddress> testServer()
{
    // Initialised once per process, so later calls don't try to create the database again.
    static const std::optional<ServerAddress> server = serverFromEnvironment();
    return server;
}

std::optional<StoreAddress> emptiedServerStore()
{
    const std::optional<ServerAddress> server = testServer();
    if (!server)
        return std::nullopt;
    // Dropping the schema with CASCADE takes whatever a test left in it, including the function of
    // addRefusal().
    runOnServer(
        *server, server->database,
        {QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("CREATE SCHEMA public")});
    return StoreAddress::onServer(*server);
}

void addRefusal(const QString &event, const QString &condition, const QString &message)
{
    AppDb &db = AppDb::instance();
    if (db.address().isServer()) {
        // PostgreSQL needs a function for the trigger to call, where SQLite keeps the body in the
        // trigger. COALESCE returns OLD on a delete, when NEW is null: a null result from a BEFORE
        // trigger would silently skip the row. The names are fixed, so a second refusal needs
        // dropRefusal() first.
        db.execute(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                  "BEGIN IF %1 THEN RAISE EXCEPTION '%2'; END IF; "
                                  "RETURN COALESCE(NEW, OLD); END $$")
                       .arg(condition, message));
        db.execute(QStringLiteral("CREATE TRIGGER refuse %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                       .arg(event));
    } else {
        db.execute(
            QStringLiteral("CREATE TRIGGER refuse %1 WHEN %2 BEGIN SELECT RAISE(ABORT, '%3'); "
                           "END")
                .arg(event, condition, message));
    }
}

void dropRefusal()
{
    AppDb &db = AppDb::instance();
    // CASCADE also drops the trigger that depends on the function.
    db.execute(db.address().isServer() ? QStringLiteral("DROP FUNCTION refuse() CASCADE")
                                       : QStringLiteral("DROP TRIGGER refuse"));
}

void addStoreEngines()
{
    // VELMOR_FETCH_ENGINE finds this column by the name of its argument, which therefore has to be
    // `engine`.
    QTest::addColumn<StoreEngine>("engine");
    QTest::newRow("sqlite") << StoreEngine::sqlite;
    QTest::newRow("postgresql") << StoreEngine::postgresql;
}

TempStore::TempStore(StoreEngine engine)
{
    if (engine == StoreEngine::postgresql) {
        const std::optional<StoreAddress> server = emptiedServerStore();
        if (!server)
            throw DbError(QStringLiteral("No test server (VELMOR_TEST_SERVER)."));
        m_address = *server;
    } else {
        m_address = StoreAddress::file(m_folder.filePath(QStringLiteral("velmor.db")));
    }
    AppDb::instance().initAt(m_address);
    // Loaded only once AppDb is open, as the settings are seeded in the new store.
    Settings::instance().load();
}

TempStore::~TempStore()
{
    // The body runs before the members are destroyed, so the store is closed before its folder is
    // removed.
    AppDb::instance().close();
}

QString TempStore::filePath() const
{
    return m_address.filePath;
}

qint64 TempStore::rowCount(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

QVariant TempStore::scalar(const QString &sql, const QVariantList &args)
{
    const QList<ColumnMap> rows = AppDb::instance().query(sql, args);
    // Without a row the result is an invalid QVariant, which rowCount() would turn into 0.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().begin()->second;
}

} // namespace velmor::test
