#include "db.h"

#include "column_read.h"
#include "invoice_db.h"
#include "site_db.h"
#include "store_search.h"
#include "store_sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>

#include <atomic>

namespace velmor {

using sql::placeholders;

namespace {


QString readableMessage(const QString &sqliteText, const QString &statement)
{
    if (statement.isEmpty())
        return sqliteText;
    return QStringLiteral("%1\nRequête : %2").arg(sqliteText, statement);
}

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// QtSql binds a null QString as NULL. A text is stored as a text even when it
// is empty ("none" in the file format), so that every copy of the program
// reading the file finds text there and ORDER BY keeps it with the other
// texts. NULL is kept for values that are absent on purpose: those come as an
// invalid QVariant (column::optionalValue of nothing).
QVariant boundValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}


const QStringList quoteSchema = {
    QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"),
    QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "remote_id TEXT UNIQUE, name TEXT, reference TEXT, category TEXT, "
                   "unit TEXT, price REAL, currency TEXT)"),
    QStringLiteral("CREATE TABLE clients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                   "phone TEXT, email TEXT, address TEXT)"),
    QStringLiteral("CREATE TABLE quotes (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, "
                   "date TEXT, validity_days INTEGER, client_id INTEGER, client_name TEXT, "
                   "client_phone TEXT, client_email TEXT, client_address TEXT, subject TEXT, "
                   "currency TEXT, discount_percent REAL, tax_percent REAL, "
                   "labor_mode TEXT DEFAULT 'percent', labor_value REAL DEFAULT 0, "
                   "contingency_mode TEXT DEFAULT 'percent', contingency_value REAL DEFAULT 0, "
                   "discount_mode TEXT DEFAULT 'percent', notes TEXT, status TEXT, "
                   "client_signature TEXT, updated_at TEXT)"),
    QStringLiteral("CREATE TABLE quote_items (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "quote_id INTEGER, position INTEGER, kind TEXT, designation TEXT, unit TEXT, "
                   "qty REAL, unit_price REAL, product_remote_id TEXT)"),
    QStringLiteral("CREATE INDEX idx_items_quote ON quote_items(quote_id)"),
};

// The columns that version 2 added to the quotes of version 1, in their order.
const QStringList version2Columns = {
    QStringLiteral("labor_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("labor_value REAL DEFAULT 0"),
    QStringLiteral("contingency_mode TEXT DEFAULT 'percent'"),
    QStringLiteral("contingency_value REAL DEFAULT 0"),
    QStringLiteral("discount_mode TEXT DEFAULT 'percent'"),
};

} // namespace

DbError::DbError(const QString &sqliteText, const QString &statement)
    : std::runtime_error(readableMessage(sqliteText, statement).toStdString())
    , m_sqliteText(sqliteText)
    , m_statement(statement)
{
}

QString refusalReason(const std::exception &error)
{
    if (const auto *refused = dynamic_cast<const DbError *>(&error))
        return refused->sqliteText();
    return QString::fromUtf8(error.what());
}

AppDb &AppDb::instance()
{
    // Never destroyed: the connection must be closed while Qt's list of
    // connections still exists, which is no longer so when statics go away.
    // closeAtExit() closes it when the application object ends.
    static AppDb *db = new AppDb(QStringLiteral("velmor"));
    return *db;
}

AppDb::AppDb(QString connectionName)
    : m_connectionName(std::move(connectionName))
{
}

AppDb::~AppDb()
{
    close();
}

void AppDb::withFile(const QString &path, const std::function<void(AppDb &)> &work)
{
    static std::atomic<quint64> opened {0};
    AppDb db(QStringLiteral("velmor-file-%1").arg(++opened));
    db.initFile(path);
    work(db);
}

void AppDb::closeAtExit()
{
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine([] { instance().close(); });
        registered = true;
    }
}

void AppDb::init(const QString &directory)
{
    close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw DbError(QStringLiteral("Le pilote SQLite de Qt (QSQLITE) est introuvable."));
    const QString folder = directory.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : directory;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw DbError(
            QStringLiteral("Impossible de créer le dossier de données « %1 ».").arg(folder));
    initFile(QDir(folder).filePath(QStringLiteral("velmor.db")));
}

void AppDb::initFile(const QString &path)
{
    close();
    if (this == &instance())
        closeAtExit();
    open(path);
    try {
        addSearchFunction(m_db);
        // The lists read every quote with its lines or every site with its
        // expenses and tasks; SQLite's default 2 MB page cache would read
        // most pages again from the file at each list of a well-used file.
        execute(QStringLiteral("PRAGMA cache_size = -32768"));
        // With the default rollback journal every commit waits for three
        // flushes to the disk (about 30 ms for a quote of 50 lines, nearly
        // all of it waiting); the write-ahead log needs one, and each commit
        // is still on the disk when it returns.
        execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        migrate();
        migrateAddedTables();
    } catch (const DbError &) {
        close();
        throw;
    }
}

void AppDb::open(const QString &path)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        const DbError error(errorText(m_db.lastError()));
        close();
        throw error;
    }
    m_path = path;
}

void AppDb::close()
{
    // The prepared statements belong to the connection and must go before it.
    m_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_path.clear();
}

bool AppDb::isOpen() const
{
    return m_db.isOpen();
}

QString AppDb::filePath() const
{
    return m_path;
}

int AppDb::userVersion()
{
    QSqlQuery &version = run(QStringLiteral("PRAGMA user_version"), {});
    const int result = version.next() ? version.value(0).toInt() : 0;
    version.finish();
    return result;
}

void AppDb::migrate()
{
    const int found = userVersion();
    // Only the versions this program wrote get steps; a file written by a newer
    // program is used as it is and keeps its version, so that program does not
    // run its own upgrades a second time.
    if (found < 0 || found >= schemaVersion)
        return;
    transaction(QStringLiteral("BEGIN EXCLUSIVE"), [&] {
        // Read again under the lock: another process may have upgraded meanwhile.
        runSteps(userVersion());
        execute(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    });
}

int AppDb::addedVersion()
{
    const QList<ColumnMap> rows = query(QStringLiteral("SELECT version FROM added_tables"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("version")).toInt();
}

void AppDb::migrateAddedTables()
{
    execute(QStringLiteral("CREATE TABLE IF NOT EXISTS added_tables (version INTEGER NOT NULL)"));
    if (addedVersion() >= addedTablesVersion)
        return;
    transaction(QStringLiteral("BEGIN EXCLUSIVE"), [&] {
        // Read again under the lock: another process may have upgraded meanwhile.
        const int found = addedVersion();
        if (found >= addedTablesVersion)
            return;
        if (found < 1)
            createInvoiceTables(*this);
        if (found < 2)
            addInvoiceIndexes(*this);
        execute(QStringLiteral("DELETE FROM added_tables"));
        execute(QStringLiteral("INSERT INTO added_tables (version) VALUES (?)"),
                {addedTablesVersion});
    });
}

void AppDb::runSteps(int fromVersion)
{
    if (fromVersion == 0)
        createTables();
    else if (fromVersion < schemaVersion)
        upgrade(fromVersion);
}

void AppDb::createTables()
{
    for (const QString &statement : quoteSchema)
        execute(statement);
    createSiteTables(*this);
}

void AppDb::upgrade(int fromVersion)
{
    if (fromVersion < 2) {
        for (const QString &column : version2Columns)
            execute(QStringLiteral("ALTER TABLE quotes ADD COLUMN ") + column);
    }
    createSiteTables(*this);
}

QSqlDatabase &AppDb::connection()
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    return m_db;
}

QSqlQuery &AppDb::run(const QString &sql, const QVariantList &args)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery statement(connection());
        statement.setForwardOnly(true);
        if (!statement.prepare(sql))
            throw DbError(errorText(statement.lastError()), sql);
        found = m_statements.insert(sql, statement);
    }
    QSqlQuery &statement = *found;
    for (qsizetype i = 0; i < args.size(); ++i)
        statement.bindValue(int(i), boundValue(args.at(i)));
    if (!statement.exec()) {
        const DbError error(errorText(statement.lastError()), sql);
        statement.finish();
        throw error;
    }
    return statement;
}

void AppDb::execute(const QString &sql, const QVariantList &args)
{
    run(sql, args).finish();
}

void RowReader::readRows(QSqlQuery &statement, const QString &sql,
                         const std::function<void(const ColumnMap &)> &row)
{
    const QSqlRecord columns = statement.record();
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names.append(columns.fieldName(i));
    // One map for all rows: every row has the same columns, so after the
    // first row only the values change and nothing is allocated per row.
    ColumnMap map;
    try {
        while (statement.next()) {
            for (int i = 0; i < names.size(); ++i)
                map.insert(names.at(i), statement.value(i));
            row(map);
        }
    } catch (...) {
        statement.finish();
        throw;
    }
    const QSqlError error = statement.lastError();
    statement.finish();
    if (error.isValid())
        throw DbError(errorText(error), sql);
}

DbError RowReader::errorOf(const QSqlError &error, const QString &sql)
{
    return DbError(errorText(error), sql);
}

void AppDb::forEachRow(const QString &sql, const QVariantList &args,
                       const std::function<void(const ColumnMap &)> &row)
{
    readRows(run(sql, args), sql, row);
}

QList<ColumnMap> AppDb::query(const QString &sql, const QVariantList &args)
{
    return collect<ColumnMap>(sql, args, [](const ColumnMap &row) { return row; });
}

QString AppDb::selectSql(const QString &table, const QString &where, const QString &orderBy)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

QList<ColumnMap> AppDb::select(const QString &table, const QString &where,
                               const QVariantList &whereArgs, const QString &orderBy)
{
    return query(selectSql(table, where, orderBy), whereArgs);
}

qint64 AppDb::insert(const QString &table, const ColumnMap &values, OnConflict conflict)
{
    const QString verb = conflict == OnConflict::replace ? QStringLiteral("INSERT OR REPLACE")
                                                         : QStringLiteral("INSERT");
    const QString sql = QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                            .arg(verb, table, values.keys().join(QStringLiteral(", ")),
                                 placeholders(values.size()));
    QSqlQuery &statement = run(sql, values.values());
    const qint64 id = statement.lastInsertId().toLongLong();
    statement.finish();
    return id;
}

void AppDb::update(const QString &table, const ColumnMap &values, const QString &where,
                   const QVariantList &whereArgs)
{
    const QString sql
        = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
              .arg(table, values.keys().join(QStringLiteral(" = ?, ")) + " = ?", where);
    execute(sql, values.values() + whereArgs);
}

void AppDb::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), whereArgs);
}

void AppDb::begin(const QString &statement)
{
    execute(statement);
}

void AppDb::rollback()
{
    // Called while another error is on its way out: that error is the one the
    // caller must see, and a failed ROLLBACK leaves nothing committed anyway.
    QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
}

void AppDb::transaction(const QString &beginStatement, const std::function<void()> &work)
{
    begin(beginStatement);
    try {
        work();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
}

void AppDb::transaction(const std::function<void()> &work)
{
    transaction(QStringLiteral("BEGIN"), work);
}

} // namespace velmor
