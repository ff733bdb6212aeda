#include "db.h"

#include "column_read.h"
#include "store_changes.h"
#include "store_reader.h"
#include "store_sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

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

} // namespace

DbError::DbError(const QString &sqliteText, const QString &statement)
    : std::runtime_error(readableMessage(sqliteText, statement).toStdString())
    , m_sqliteText(sqliteText)
    , m_statement(statement)
{
}

ServerAway::ServerAway(const QString &reason, const QString &statement)
    : DbError(QStringLiteral("Le serveur de la base de données ne répond pas (%1). Rien n'a été "
                             "enregistré ; ce qui est saisi reste à l'écran : réessayez quand le "
                             "serveur sera de nouveau joignable.")
                  .arg(reason.trimmed()),
              statement)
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
    withStore(StoreAddress::file(path), work);
}

void AppDb::withStore(const StoreAddress &address, const std::function<void(AppDb &)> &work)
{
    static std::atomic<quint64> opened {0};
    AppDb db(QStringLiteral("velmor-store-%1").arg(++opened));
    db.initAt(address);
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
    initAt(StoreAddress::file(path));
}

void AppDb::initAt(const StoreAddress &address)
{
    close();
    if (this == &instance())
        closeAtExit();
    m_dialect = &SqlDialect::of(address.engine);
    m_db = m_dialect->open(m_connectionName, address, Access::store);
    m_address = address;
    try {
        for (const QString &setting : m_dialect->storeSettings())
            execute(setting);
        migrate();
        migrateAddedTables();
        listenToOtherWorkstations();
    } catch (const DbError &) {
        close();
        throw;
    }
    if (address.isServer() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(3000);
        QObject::connect(m_watch.get(), &QTimer::timeout, [this] { watchConnection(); });
        m_watch->start();
    }
}

void AppDb::close()
{
    m_watch.reset();
    m_asking = false;
    // The background reads' connections go with the store's.
    if (this == &instance())
        closeKeptReaders();
    // The prepared statements belong to the connection and must go before it.
    m_statements.clear();
    m_unprepared = QSqlQuery();
    if (m_db.isValid())
        SqlDialect::close(m_db);
    m_address = {};
    m_inTransaction = false;
    m_lost = false;
    m_changed.clear();
}

bool AppDb::isOpen() const
{
    return m_db.isOpen();
}

QString AppDb::filePath() const
{
    return m_address.filePath;
}

QSqlDatabase &AppDb::connection()
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    return m_db;
}

void AppDb::define(const QString &fileDefinition)
{
    execute(m_dialect->definition(fileDefinition));
}

QSqlQuery &AppDb::run(const QString &sql, const QVariantList &args)
{
    if (m_lost || m_dialect->closedByServer(m_db)) {
        // A transaction does not go on over a new connection: what it did
        // went with the old one.
        if (m_inTransaction) {
            m_lost = true;
            throw ServerAway(QStringLiteral("connexion interrompue"), sql);
        }
        reconnect();
    }
    QSqlQuery &statement = executed(sql, args);
    noteChange(sql);
    if (!m_inTransaction)
        announceChanges();
    return statement;
}

QSqlQuery &AppDb::executed(const QString &sql, const QVariantList &args)
{
    if (!m_dialect->preparable(sql)) {
        // Kept until the next such statement, which is never one to read.
        m_unprepared = QSqlQuery(connection());
        if (!m_unprepared.exec(sql))
            fail(m_unprepared, sql);
        return m_unprepared;
    }
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery statement(connection());
        statement.setForwardOnly(true);
        if (!statement.prepare(sql))
            fail(statement, sql);
        found = m_statements.insert(sql, statement);
    }
    QSqlQuery &statement = *found;
    for (qsizetype i = 0; i < args.size(); ++i)
        statement.bindValue(int(i), boundValue(args.at(i)));
    if (!statement.exec())
        fail(statement, sql);
    return statement;
}

void AppDb::fail(QSqlQuery &statement, const QString &sql)
{
    const QSqlError error = statement.lastError();
    statement.finish();
    if (m_dialect->lost(m_db, error)) {
        // The server went away: what the server had of an unfinished
        // transaction is gone with it, and the next statement reconnects.
        m_lost = true;
        throw ServerAway(errorText(error), sql);
    }
    if (const std::optional<QString> waited = m_dialect->gaveUp(error))
        throw DbError(*waited, sql);
    throw DbError(errorText(error), sql);
}

void AppDb::reconnect()
{
    m_statements.clear();
    m_unprepared = QSqlQuery();
    if (m_db.isValid())
        SqlDialect::close(m_db);
    // Until a new connection is open, whatever stops this one.
    m_lost = true;
    try {
        m_db = m_dialect->open(m_connectionName, m_address, Access::store);
    } catch (const DbError &error) {
        throw ServerAway(error.sqliteText());
    }
    m_lost = false;
    listenToOtherWorkstations();
    tellEverythingChanged();
}

void AppDb::watchConnection()
{
    if (m_asking || m_inTransaction || !(m_lost || m_dialect->lost(m_db)))
        return;
    m_asking = true;
    auto *asking = new QFutureWatcher<bool>(m_watch.get());
    QObject::connect(asking, &QFutureWatcher<bool>::finished, m_watch.get(), [this, asking] {
        asking->deleteLater();
        m_asking = false;
        reopenIfAnswered(asking->result());
    });
    asking->setFuture(QtConcurrent::run(
        [dialect = m_dialect, address = m_address] { return dialect->answers(address); }));
}

void AppDb::reopenIfAnswered(bool answered)
{
    if (!answered || m_inTransaction || !(m_lost || m_dialect->lost(m_db)))
        return;
    try {
        reconnect();
    } catch (const DbError &) {
        // Gone again meanwhile: the next check or the next statement retries.
    }
}

void AppDb::tellEverythingChanged()
{
    // What other workstations changed while this one was not listening is
    // unknown: every list reads itself again, once the statement running
    // now is done.
    const QStringList tables = m_dialect->tables(*this);
    QMetaObject::invokeMethod(
        &StoreChanges::instance(),
        [tables] {
            for (const QString &table : tables)
                emit StoreChanges::instance().changed(table);
        },
        Qt::QueuedConnection);
}

void AppDb::listenToOtherWorkstations()
{
    if (!m_address.isServer())
        return;
    QSqlDriver *driver = m_db.driver();
    driver->subscribeToNotification(QString::fromLatin1(SqlDialect::changesChannel));
    QObject::connect(
        driver, &QSqlDriver::notification, &StoreChanges::instance(),
        [](const QString &, QSqlDriver::NotificationSource source, const QVariant &tables) {
            if (source != QSqlDriver::OtherSource)
                return;
            for (const QString &table : tables.toString().split(QLatin1Char(',')))
                emit StoreChanges::instance().changed(table);
        });
}

void AppDb::noteChange(const QString &sql)
{
    if (!m_address.isServer())
        return;
    static const QRegularExpression write(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = write.match(sql);
    if (match.hasMatch())
        m_changed.insert(m_announcedAs.isEmpty() ? match.captured(1) : m_announcedAs);
}

void AppDb::announcing(const QString &change, const std::function<void()> &work)
{
    const QString outer = std::exchange(m_announcedAs, change);
    const auto restore = qScopeGuard([&] { m_announcedAs = outer; });
    work();
}

void AppDb::announceChanges()
{
    if (m_changed.isEmpty())
        return;
    QStringList tables(m_changed.cbegin(), m_changed.cend());
    m_changed.clear();
    tables.sort();
    m_dialect->announce(*this, tables);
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

qint64 AppDb::insert(const QString &table, const ColumnMap &values)
{
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
              .arg(table, values.keys().join(QStringLiteral(", ")), placeholders(values.size()));
    QSqlQuery &statement = run(sql, values.values());
    const qint64 id = statement.next() ? statement.value(0).toLongLong() : 0;
    statement.finish();
    if (id == 0)
        throw DbError(QStringLiteral("La ligne ajoutée n'a pas reçu de numéro."), sql);
    return id;
}

void AppDb::insertRows(const QString &table, const QList<ColumnMap> &rows)
{
    constexpr qsizetype perStatement = 100;
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const QList<ColumnMap> chunk = rows.mid(first, perStatement);
        const QString oneRow
            = QLatin1Char('(') + placeholders(chunk.first().size()) + QLatin1Char(')');
        QStringList tuples;
        QVariantList values;
        for (const ColumnMap &row : chunk) {
            tuples << oneRow;
            values << row.values();
        }
        execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(table, chunk.first().keys().join(QStringLiteral(", ")),
                         tuples.join(QStringLiteral(", "))),
                values);
    }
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

void AppDb::rollback()
{
    // Called while another error is on its way out: that error is the one the
    // caller must see, and a failed ROLLBACK leaves nothing committed anyway.
    if (m_db.isOpen() && !m_lost)
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}

void AppDb::transaction(const std::function<void()> &begin, const std::function<void()> &work)
{
    if (m_inTransaction) {
        work();
        return;
    }
    try {
        begin();
    } catch (const DbError &) {
        // A connection found lost before anything was done: once more on a
        // new one, which fails again while the server is away.
        if (!m_lost)
            throw;
        begin();
    }
    m_inTransaction = true;
    try {
        work();
        announceChanges();
        execute(QStringLiteral("COMMIT"));
        m_inTransaction = false;
    } catch (...) {
        m_inTransaction = false;
        m_changed.clear();
        rollback();
        throw;
    }
}

void AppDb::transaction(const std::function<void()> &work)
{
    transaction([&] { execute(m_dialect->beginWrite()); }, work);
}

void AppDb::upgradeTransaction(const std::function<void()> &work)
{
    transaction([&] { m_dialect->beginUpgrade(*this); }, work);
}

} // namespace velmor
