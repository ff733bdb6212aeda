/*
 * Puts a candidate file through tests that refuse it by throwing. BackupService::stage() runs them
 * on its own copy: foldPendingChanges() first, so that the later reads see the whole data in one
 * file, then contentsOf() through a reader, then openAsTheStore(), which may upgrade the file. The
 * helpers turn query rows into a value or a set of names, and columnsOf() serves both sides of the
 * last comparison. A full disk is reported apart from a bad file, since the backup itself may be
 * good.
 */
#include "backup_check.h"

#include "backup_files.h"
#include "db.h"
#include "settings.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace velmor::backup {

namespace {

// Later rows are passed over. Without a row the result is an invalid QVariant, which reads as 0 or
// as an empty text.
QVariant firstValue(RowReader &reader, const QString &sql)
{
    QVariant value;
    bool first = true;
    reader.forEachRow(sql, {}, [&](const ColumnMap &row) {
        if (first && !row.isEmpty())
            value = row.begin()->second;
        first = false;
    });
    return value;
}

int rowCount(RowReader &reader, const QString &table)
{
    return firstValue(reader, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QSet<QString> tablesOf(RowReader &reader)
{
    QSet<QString> tables;
    reader.forEachRow(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
        [&](const ColumnMap &row) { tables.insert(row.value(QStringLiteral("name")).toString()); });
    return tables;
}

// Every "table.column" of the program's tables in the file `reader` reads.
QSet<QString> columnsOf(RowReader &reader)
{
    QSet<QString> columns;
    // The underscore is escaped because LIKE takes a bare one for any character; SQLite's own
    // tables, such as sqlite_sequence, stay out of the comparison.
    reader.forEachRow(
        QStringLiteral("SELECT t.name || '.' || c.name AS name FROM sqlite_master AS t "
                       "JOIN pragma_table_info(t.name) AS c "
                       "WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
        {}, [&](const ColumnMap &row) { columns.insert(row.value(QStringLiteral("name")).toString()); });
    return columns;
}

// What the program reads: the tables and columns of a store it makes anew.
QSet<QString> columnsTheProgramReads()
{
    QSet<QString> columns;
    AppDb::withFile(QStringLiteral(":memory:"), [&](AppDb &db) { columns = columnsOf(db); });
    return columns;
}

} // namespace

BackupContents contentsOf(RowReader &reader)
{
    // A sound file gives the single row "ok"; a damaged one lists its faults instead, so the first
    // row is enough to decide.
    if (firstValue(reader, QStringLiteral("PRAGMA integrity_check")).toString()
        != QLatin1String("ok"))
        throw BackupRefused();
    // SQLite gives 0 for a database whose version was never set, so another program's file usually
    // stops here.
    const int version = firstValue(reader, QStringLiteral("PRAGMA user_version")).toInt();
    if (version < 1 || version > AppDb::schemaVersion)
        throw BackupRefused();
    // A table missing here ends the reading with a DbError, which refuses the file.
    const QSet<QString> tables = tablesOf(reader);
    BackupContents contents;
    contents.quotes = rowCount(reader, QStringLiteral("quotes"));
    contents.clients = rowCount(reader, QStringLiteral("clients"));
    if (tables.contains(QStringLiteral("sites")))
        contents.sites = rowCount(reader, QStringLiteral("sites"));
    return contents;
}

void foldPendingChanges(const QString &file)
{
    static std::atomic<quint64> connections {0};
    // Qt connection names are global to the process; the counter keeps two calls from sharing one.
    const QString name = QStringLiteral("velmor-backup-%1").arg(++connections);
    QString fault;
    bool full = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery statement(db);
        // The first read opens the log.
        if (!db.open())
            fault = db.lastError().nativeErrorCode();
        else if (!statement.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))
                 || !statement.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            fault = statement.lastError().nativeErrorCode();
        // SQLITE_FULL
        full = fault == QLatin1String("13");
        // The statement and the handle must both be gone before removeDatabase(), hence the inner
        // block.
        statement.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // A checkpoint held up by another connection is not an SQL error, so an empty fault is not
    // enough: the log's size is tested too, and is 0 when there is no log.
    if (full)
        throw failure(diskFull);
    if (!fault.isEmpty())
        throw BackupRefused();
    // Closing the last connection removes the log once it is folded in.
    if (QFileInfo(file + logSuffix).size() > 0)
        throw BackupRefused();
}

void openAsTheStore(const QString &file)
{
    try {
        const QSet<QString> needed = columnsTheProgramReads();
        // The upgrade has run by the time the columns are compared, so an older backup is judged
        // on its upgraded form. Extra columns are accepted.
        AppDb::withFile(file, [&](AppDb &db) {
            if (!columnsOf(db).contains(needed))
                throw BackupRefused();
            Settings::storedValues(db);
        });
    } catch (const DbError &error) {
        if (isDiskFull(error))
            throw failure(diskFull);
        throw BackupRefused();
    }
}

} // namespace velmor::backup
