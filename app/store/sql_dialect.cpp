#include "sql_dialect.h"

#include "db.h"
#include "store_search.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <QDeadlineTimer>
#include <QThread>

#include <array>
#include <chrono>
#include <utility>

namespace velmor {

namespace {

using namespace std::chrono_literals;

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// How long a statement of the window's connection may wait for a row or a
// table another connection holds, and how long it may run at all: the window
// is never held longer, whatever another workstation does.
constexpr auto windowLockWait = 5s;
constexpr auto windowStatementTime = 10s;

// What a statement that waited in vain for another connection says.
const QString recordBusy
    = QStringLiteral("Un autre poste occupe cet enregistrement ; réessayez dans un instant.");

// How long a file's connection waits for another one that writes.
constexpr auto busyWait = windowLockWait;

class SqliteDialect final : public SqlDialect
{
public:
    StoreEngine engine() const override { return StoreEngine::sqlite; }

    QStringList storeSettings() const override
    {
        return {
            // The lists read every quote with its lines or every site with
            // its expenses and tasks; SQLite's default 2 MB page cache would
            // read most pages again from the file at each list of a
            // well-used file.
            QStringLiteral("PRAGMA cache_size = -32768"),
        };
    }

    std::optional<QString> gaveUp(const QSqlError &error) const override
    {
        // SQLITE_BUSY, with or without its extended part: the busy timeout
        // ran out while another connection wrote.
        if ((error.nativeErrorCode().toInt() & 0xff) == sqliteBusy)
            return recordBusy;
        return std::nullopt;
    }

    QStringList tables(AppDb &db) const override
    {
        QStringList names;
        db.forEachRow(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
            [&](const ColumnMap &row) { names << row.value(QStringLiteral("name")).toString(); });
        return names;
    }

    QString caseless(const QString &expression) const override
    {
        return expression + QStringLiteral(" COLLATE NOCASE");
    }

    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    void beginUpgrade(AppDb &db) const override { db.execute(QStringLiteral("BEGIN EXCLUSIVE")); }

    int schemaVersion(AppDb &db) const override
    {
        const QList<ColumnMap> rows = db.query(QStringLiteral("PRAGMA user_version"));
        return rows.isEmpty() ? 0 : rows.first().begin()->second.toInt();
    }

    void setSchemaVersion(AppDb &db, int version) const override
    {
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    }

    bool hasTable(AppDb &db, const QString &table) const override
    {
        return !db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name = ?"),
                         {table})
                    .isEmpty();
    }

protected:
    QString driver() const override { return QStringLiteral("QSQLITE"); }

    void aim(QSqlDatabase &connection, const StoreAddress &address, Access access) const override
    {
        // SQLite would make an empty file where there is none; only the
        // store's own connection may.
        if (access != Access::store && !QFileInfo::exists(address.filePath))
            throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
        connection.setDatabaseName(address.filePath);
        // While the store's connection resets the log after a checkpoint, a
        // reader starting at that moment may find the file busy for an instant.
        const QString busyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                                        .arg(std::chrono::milliseconds(busyWait).count());
        connection.setConnectOptions(access == Access::read
                                         ? QStringLiteral("QSQLITE_OPEN_READONLY;") + busyTimeout
                                         : busyTimeout);
    }

    void prepare(QSqlDatabase &connection, Access access) const override
    {
        addSearchFunction(connection);
        if (access == Access::store)
            useWriteAheadLog(connection);
    }

private:
    static constexpr int sqliteBusy = 5;

    // With the default rollback journal every commit waits for three flushes
    // to the disk (about 30 ms for a quote of 50 lines, nearly all of it
    // waiting); the write-ahead log needs one, and each commit is still on
    // the disk when it returns. While another program opens or makes the
    // same file, the switch can find it busy without waiting (SQLite calls
    // no busy handler there): it is tried again for as long as the busy
    // timeout would have waited.
    static void useWriteAheadLog(QSqlDatabase &connection)
    {
        const QString sql = QStringLiteral("PRAGMA journal_mode = WAL");
        const QDeadlineTimer deadline(busyWait);
        QSqlQuery statement(connection);
        while (!statement.exec(sql)) {
            const QSqlError error = statement.lastError();
            if ((error.nativeErrorCode().toInt() & 0xff) != sqliteBusy || deadline.hasExpired())
                throw DbError(errorText(error), sql);
            QThread::msleep(20);
        }
    }
};

class PostgresDialect final : public SqlDialect
{
public:
    StoreEngine engine() const override { return StoreEngine::postgresql; }

    QString definition(const QString &fileDefinition) const override
    {
        static const QRegularExpression id(
            QStringLiteral("\\bINTEGER PRIMARY KEY AUTOINCREMENT\\b"));
        static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
        static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
        QString definition = fileDefinition;
        definition.replace(id,
                           QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        definition.replace(integer, QStringLiteral("BIGINT"));
        // REAL is four bytes on PostgreSQL: amounts need the file's eight.
        definition.replace(real, QStringLiteral("DOUBLE PRECISION"));
        return definition;
    }

    bool preparable(const QString &sql) const override
    {
        static const QRegularExpression query(
            QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH|VALUES)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return query.match(sql).hasMatch();
    }

    QString caseless(const QString &expression) const override
    {
        return QStringLiteral("lower(%1)").arg(expression);
    }

    QString rowLock() const override { return QStringLiteral(" FOR UPDATE"); }

    void announce(RowReader &connection, const QStringList &tables) const override
    {
        connection.forEachRow(QStringLiteral("SELECT pg_notify(?, ?)"),
                              {QString::fromLatin1(changesChannel), tables.join(QLatin1Char(','))},
                              [](const ColumnMap &) {});
    }

    bool lost(const QSqlDatabase &connection, const QSqlError &error) const override
    {
        // Connection failures (08…), the server shutting down or restarting
        // (57P01 to 57P03), a transaction left idle too long (25P03): the
        // server ends the session, which libpq may not have seen yet.
        const QString state = error.nativeErrorCode();
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
            || state == QLatin1String("25P03"))
            return true;
        const std::optional<PGconn *> server = serverOf(connection);
        return server && (!*server || PQstatus(*server) == CONNECTION_BAD);
    }

    bool closedByServer(QSqlDatabase &connection) const override
    {
        const std::optional<PGconn *> server = serverOf(connection);
        if (!server)
            return false;
        if (!*server)
            return true;
        // What the server sent is read: its farewell, then the end of the
        // connection, which a read after the farewell's finds. A notification
        // read here is still handed out after the next statement.
        for (int read = 0; read < 3 && PQstatus(*server) == CONNECTION_OK; ++read)
            PQconsumeInput(*server);
        return PQstatus(*server) == CONNECTION_BAD;
    }

    bool answers(const StoreAddress &address) const override
    {
        const ServerAddress &server = address.server;
        const QByteArray host = server.host.toUtf8();
        const QByteArray port = QByteArray::number(server.port);
        const QByteArray database = server.database.toUtf8();
        const QByteArray timeout = QByteArray::number(qint64(connectWait.count()));
        const char *const keywords[] = {"host", "port", "dbname", "connect_timeout", nullptr};
        const char *const values[] = {host.constData(), port.constData(), database.constData(),
                                      timeout.constData(), nullptr};
        return PQpingParams(keywords, values, 0) == PQPING_OK;
    }

    std::optional<QString> gaveUp(const QSqlError &error) const override
    {
        const QString state = error.nativeErrorCode();
        if (state == QLatin1String("55P03")) // lock_not_available
            return recordBusy;
        if (state == QLatin1String("57014")) // query_canceled, by statement_timeout
            return QStringLiteral("Le serveur de la base de données n'a pas répondu en %1 "
                                  "secondes ; rien n'a été enregistré, réessayez dans un instant.")
                .arg(qint64(windowStatementTime.count()));
        return std::nullopt;
    }

    QStringList tables(AppDb &db) const override
    {
        QStringList names;
        db.forEachRow(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                     "table_schema = current_schema()"),
                      {}, [&](const ColumnMap &row) {
                          names << row.value(QStringLiteral("table_name")).toString();
                      });
        return names;
    }

    QString beginWrite() const override { return QStringLiteral("BEGIN"); }

    void beginUpgrade(AppDb &db) const override
    {
        db.execute(QStringLiteral("BEGIN"));
        // An upgrade may take longer than the window's statements, and a
        // second workstation starting meanwhile waits for it.
        db.execute(QStringLiteral("SET LOCAL lock_timeout = 0"));
        db.execute(QStringLiteral("SET LOCAL statement_timeout = 0"));
        // Held to the end of the transaction: a second workstation starting
        // meanwhile waits, then finds the tables made.
        db.execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {upgradeLockKey});
    }

    int schemaVersion(AppDb &db) const override
    {
        if (!hasTable(db, versionTable))
            return 0;
        const QList<ColumnMap> rows
            = db.query(QStringLiteral("SELECT version FROM schema_version"));
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("version")).toInt();
    }

    void setSchemaVersion(AppDb &db, int version) const override
    {
        if (!hasTable(db, versionTable))
            db.execute(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        db.execute(QStringLiteral("DELETE FROM schema_version"));
        db.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version});
    }

    bool hasTable(AppDb &db, const QString &table) const override
    {
        return !db.query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                        "WHERE table_schema = current_schema() AND table_name = ?"),
                         {table})
                    .isEmpty();
    }

    void createEngineObjects(AppDb &db) const override
    {
        replaceFunctions(db);
        // With the search known (plans are made for each search) a trigram
        // index of the folded column finds the rows without reading the table.
        for (const auto &[table, column] : searchedColumns)
            db.execute(QStringLiteral("CREATE INDEX idx_%1_%2_search ON %1 USING gin "
                                      "(velmor_fold(%2) gin_trgm_ops)")
                           .arg(QLatin1String(table), QLatin1String(column)));
    }

    void replaceFunctions(AppDb &db) const override
    {
        // The searches' holds(text, search), as the file's: letter case and
        // accents aside, each typed character standing for itself. unaccent
        // and pg_trgm are extensions any database owner may add.
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS unaccent"));
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        // unaccent is named with the schema it was added to: the search
        // indexes call the fold, and pg_restore makes them with an empty
        // search_path. Named rather than SET on the function, which would
        // keep the planner from writing the fold into the queries.
        const QString unaccent
            = db.query(QStringLiteral("SELECT quote_ident(n.nspname) || '.unaccent' AS f "
                                      "FROM pg_extension e JOIN pg_namespace n ON n.oid = "
                                      "e.extnamespace WHERE e.extname = 'unaccent'"))
                  .first()
                  .value(QStringLiteral("f"))
                  .toString();
        QString dictionary = unaccent;
        dictionary.replace(QLatin1Char('\''), QStringLiteral("''"));
        db.execute(QStringLiteral(
                       "CREATE OR REPLACE FUNCTION velmor_fold(text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT lower(%1('%2'::regdictionary, "
                       "translate($1, U&'\\00A0\\202F\\2019\\2018\\00B2\\00B3\\00B9', "
                       "'  ''''231'))) $$")
                       .arg(unaccent, dictionary));
        // A LIKE of the folded text, each typed "%", "_" and "\\" standing
        // for itself: the planner writes it into the query, where the search
        // indexes serve it.
        db.execute(QStringLiteral(
            "CREATE OR REPLACE FUNCTION holds(text, text) RETURNS boolean LANGUAGE sql IMMUTABLE "
            "PARALLEL SAFE AS $$ SELECT velmor_fold($1) LIKE '%' || replace(replace(replace("
            "velmor_fold($2), '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%' $$"));
        // The file's functions the queries use, which PostgreSQL names
        // otherwise or keeps for other types.
        db.execute(QStringLiteral(
            "CREATE OR REPLACE FUNCTION round(double precision, integer) RETURNS double precision "
            "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT round($1::numeric, "
            "$2)::double precision $$"));
        db.execute(QStringLiteral(
            "CREATE OR REPLACE FUNCTION json_valid(text) RETURNS boolean LANGUAGE plpgsql "
            "IMMUTABLE STRICT AS $$ BEGIN PERFORM $1::json; RETURN true; EXCEPTION WHEN others "
            "THEN RETURN false; END $$"));
        db.execute(QStringLiteral(
            "CREATE OR REPLACE FUNCTION json_array_length(text) RETURNS integer LANGUAGE sql "
            "IMMUTABLE STRICT AS $$ SELECT CASE WHEN json_typeof($1::json) = 'array' THEN "
            "json_array_length($1::json) ELSE 0 END $$"));
    }

protected:
    QString driver() const override { return QStringLiteral("QPSQL"); }

    void aim(QSqlDatabase &connection, const StoreAddress &address, Access) const override
    {
        const ServerAddress &server = address.server;
        connection.setHostName(server.host);
        connection.setPort(server.port);
        connection.setDatabaseName(server.database);
        connection.setUserName(server.user);
        connection.setPassword(server.password);
        // A server the network no longer reaches is noticed by the system
        // within half a minute, idle (keepalives) or in the middle of sending
        // (unacknowledged data), instead of a quarter of an hour.
        connection.setConnectOptions(
            server.connectOptions()
            + QStringLiteral(";keepalives=1;keepalives_idle=10;keepalives_interval=5;"
                             "keepalives_count=3;tcp_user_timeout=%1")
                  .arg(std::chrono::milliseconds(lostAfter).count()));
    }

    void prepare(QSqlDatabase &connection, Access access) const override
    {
        QSqlQuery statement(connection);
        // "Already there, skipped" notices are of no use to the person.
        QStringList settings = {
            QStringLiteral("SET client_min_messages TO warning"),
            // A plan for each search's own text, which the trigram indexes need.
            QStringLiteral("SET plan_cache_mode TO force_custom_plan"),
        };
        // A reader's transaction reads one snapshot, as a file's does.
        if (access == Access::read)
            settings << QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION "
                                       "LEVEL REPEATABLE READ, READ ONLY");
        // A workstation that stops in the middle of a transaction (a crash, a
        // cut cable) frees what it holds.
        settings << QStringLiteral("SET idle_in_transaction_session_timeout = %1")
                        .arg(std::chrono::milliseconds(lostAfter).count());
        if (access == Access::store)
            settings << QStringLiteral("SET lock_timeout = %1")
                            .arg(std::chrono::milliseconds(windowLockWait).count())
                     << QStringLiteral("SET statement_timeout = %1")
                            .arg(std::chrono::milliseconds(windowStatementTime).count());
        for (const QString &setting : settings) {
            if (!statement.exec(setting))
                throw DbError(errorText(statement.lastError()), setting);
        }
    }

private:
    // libpq's connection under `connection`; none when it is not one.
    static std::optional<PGconn *> serverOf(const QSqlDatabase &connection)
    {
        const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
        // The driver names libpq's connection by its structure's name.
        if (qstrcmp(handle.typeName(), "pg_conn*") != 0
            && qstrcmp(handle.typeName(), "PGconn*") != 0)
            return std::nullopt;
        return *static_cast<PGconn *const *>(handle.constData());
    }

    // The columns the long lists search, each with its index on a server.
    static constexpr std::array<std::pair<const char *, const char *>, 11> searchedColumns = {{
        {"quotes", "number"},
        {"quotes", "client_name"},
        {"quotes", "subject"},
        {"clients", "name"},
        {"clients", "phone"},
        {"products", "name"},
        {"products", "reference"},
        {"products", "category"},
        {"sites", "name"},
        {"sites", "client_name"},
        {"sites", "address"},
    }};
    // How long a server that does not answer is waited for when asked
    // whether it is back, and after how long a silent one counts as lost.
    static constexpr auto connectWait = 5s;
    static constexpr auto lostAfter = 30s;
    static constexpr qint64 upgradeLockKey = 0x56454c4d4f52; // "VELMOR"
    static inline const QString versionTable = QStringLiteral("schema_version");
};

} // namespace

const SqlDialect &SqlDialect::of(StoreEngine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgresql;
    if (engine == StoreEngine::postgresql)
        return postgresql;
    return sqlite;
}

QSqlDatabase SqlDialect::open(const QString &name, const StoreAddress &address, Access access) const
{
    if (!QSqlDatabase::isDriverAvailable(driver()))
        throw DbError(QStringLiteral("Le pilote %1 de Qt est introuvable.").arg(driver()));
    QSqlDatabase connection = QSqlDatabase::addDatabase(driver(), name);
    try {
        aim(connection, address, access);
        if (!connection.open())
            throw DbError(errorText(connection.lastError()));
        prepare(connection, access);
    } catch (const DbError &) {
        close(connection);
        throw;
    }
    return connection;
}

void SqlDialect::close(QSqlDatabase &connection)
{
    const QString name = connection.connectionName();
    connection.close();
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace velmor
