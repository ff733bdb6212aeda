#include "server_copy.h"

#include "db.h"
#include "store_reader.h"
#include "store_sql.h"

#include <QHash>

namespace velmor {

namespace {

// Every table of the program, in the order their rows go over.
const QStringList copiedTables = {
    QStringLiteral("settings"),         QStringLiteral("products"),
    QStringLiteral("clients"),          QStringLiteral("quotes"),
    QStringLiteral("quote_items"),      QStringLiteral("sites"),
    QStringLiteral("site_expenses"),    QStringLiteral("site_tasks"),
    QStringLiteral("site_reports"),     QStringLiteral("invoices"),
    QStringLiteral("invoice_lines"),    QStringLiteral("credit_notes"),
    QStringLiteral("payments"),         QStringLiteral("number_counters"),
    QStringLiteral("record_revisions"),
};

// Rows a server holds before any work is done on it: the settings seeded at
// its first start, the saves counted. The file's take their place.
const QStringList replacedTables = {QStringLiteral("settings"), QStringLiteral("record_revisions")};

// Tables whose rows are numbered by the server from then on.
const QStringList numberedTables = {
    QStringLiteral("products"),     QStringLiteral("clients"),
    QStringLiteral("quotes"),       QStringLiteral("quote_items"),
    QStringLiteral("sites"),        QStringLiteral("site_expenses"),
    QStringLiteral("site_tasks"),   QStringLiteral("site_reports"),
    QStringLiteral("invoices"),     QStringLiteral("invoice_lines"),
    QStringLiteral("credit_notes"), QStringLiteral("payments"),
};

qint64 countOf(RowReader &reader, const QString &table)
{
    qint64 count = 0;
    reader.forEachRow(
        QStringLiteral("SELECT COUNT(*) AS n FROM ") + table, {},
        [&](const ColumnMap &row) { count = row.value(QStringLiteral("n")).toLongLong(); });
    return count;
}

// The row with the file's NULLs kept NULL on the server (an own article's
// remote id among others), where the store would bind an empty text.
ColumnMap withNulls(const ColumnMap &row)
{
    ColumnMap copy;
    for (const auto &[column, value] : row)
        copy.insert(column, value.isNull() ? QVariant() : value);
    return copy;
}

// About what a row weighs in memory: its texts (photos among them) above all.
qint64 weightOf(const ColumnMap &row)
{
    qint64 bytes = 0;
    for (const auto &[column, value] : row) {
        if (value.typeId() == QMetaType::QString)
            bytes += value.toString().size() * 2;
        else if (value.typeId() == QMetaType::QByteArray)
            bytes += value.toByteArray().size();
        else
            bytes += 8;
    }
    return bytes;
}

// Sends the rows of `table` from the file to the server a batch at a time:
// a hundred rows, fewer when they carry photos. `sent` is told of each batch.
void copyTable(RowReader &file, AppDb &server, const QString &table,
               const std::function<void(qint64)> &sent)
{
    constexpr qsizetype rowsPerBatch = 100;
    constexpr qint64 bytesPerBatch = 16 * 1024 * 1024;
    QList<ColumnMap> batch;
    qint64 weight = 0;
    const auto send = [&] {
        if (batch.isEmpty())
            return;
        server.insertRows(table, batch);
        sent(batch.size());
        batch.clear();
        weight = 0;
    };
    file.forEachRow(QStringLiteral("SELECT * FROM ") + table, {}, [&](const ColumnMap &row) {
        batch << withNulls(row);
        weight += weightOf(row);
        if (batch.size() == rowsPerBatch || weight >= bytesPerBatch)
            send();
    });
    send();
}

// The last id the file gave in each table, deleted rows included: SQLite
// numbers on from there.
QHash<QString, qint64> lastIdsOf(RowReader &file)
{
    QHash<QString, qint64> lastIds;
    file.forEachRow(QStringLiteral("SELECT name, seq FROM sqlite_sequence"), {},
                    [&](const ColumnMap &row) {
                        lastIds.insert(row.value(QStringLiteral("name")).toString(),
                                       row.value(QStringLiteral("seq")).toLongLong());
                    });
    return lastIds;
}

// Held to the end of the copy's transaction: a second copy, or a workstation
// writing meanwhile, waits until it ends and then finds the data there.
void lockTables(AppDb &server)
{
    server.execute(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                       .arg(copiedTables.join(QStringLiteral(", "))));
}

void refuseDataOnServer(AppDb &server)
{
    for (const QString &table : copiedTables) {
        if (!replacedTables.contains(table) && countOf(server, table) > 0)
            throw DbError(QStringLiteral("La base du serveur contient déjà des données (table "
                                         "« %1 ») : la copie se fait seulement dans une base "
                                         "vide. Rien n'a été copié.")
                              .arg(table));
    }
}

// The server numbers the next row of each table as the file would have: a
// row deleted from the file keeps its id unused, so that nothing stored
// elsewhere under that id (a document sent, a backup) is taken for a new
// record's.
void numberOnAsTheFile(AppDb &server, const QHash<QString, qint64> &lastIds)
{
    for (const QString &table : numberedTables)
        server.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                      "GREATEST(?, COALESCE((SELECT MAX(id) FROM %1), 0)) + 1, "
                                      "false)")
                           .arg(table),
                       {lastIds.value(table)});
}

void checkCounts(AppDb &server, const QHash<QString, qint64> &counts)
{
    for (const QString &table : copiedTables) {
        const qint64 onServer = countOf(server, table);
        if (onServer != counts.value(table))
            throw DbError(QStringLiteral("La copie de la table « %1 » ne compte pas autant "
                                         "de lignes que le fichier (%2 au lieu de %3) : "
                                         "rien n'a été copié.")
                              .arg(table)
                              .arg(onServer)
                              .arg(counts.value(table)));
    }
}

} // namespace

CopiedRows copyFileToServer(const QString &filePath, const ServerAddress &server,
                            const CopyProgress &progress)
{
    StoreReader file(filePath);
    CopiedRows copied;
    qint64 total = 0;
    // The file as it was at one moment, even while this computer keeps
    // writing into it: counts, rows and numbering agree.
    file.inOneSnapshot([&] {
        QHash<QString, qint64> counts;
        for (const QString &table : copiedTables) {
            counts.insert(table, countOf(file, table));
            total += counts.value(table);
        }
        progress(0, total);
        AppDb::withStore(StoreAddress::onServer(server), [&](AppDb &target) {
            target.transaction([&] {
                lockTables(target);
                refuseDataOnServer(target);
                for (const QString &table : replacedTables)
                    target.execute(QStringLiteral("DELETE FROM ") + table);
                for (const QString &table : copiedTables)
                    copyTable(file, target, table, [&](qint64 rows) {
                        copied.rows += rows;
                        progress(copied.rows, total);
                    });
                numberOnAsTheFile(target, lastIdsOf(file));
                checkCounts(target, counts);
                copied.tables = int(copiedTables.size());
            });
        });
    });
    progress(copied.rows, total);
    return copied;
}

} // namespace velmor
