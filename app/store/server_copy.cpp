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

// A NULL of the file stays NULL on the server (an own article's remote id
// among others), where the store would bind an empty text.
QVariantList valuesOf(const ColumnMap &row)
{
    QVariantList values;
    values.reserve(row.size());
    for (const auto &[column, value] : row)
        values << (value.isNull() ? QVariant() : value);
    return values;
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

} // namespace

CopiedRows copyFileToServer(const QString &filePath, const ServerAddress &server,
                            const CopyProgress &progress)
{
    StoreReader file(filePath);
    QHash<QString, qint64> counts;
    qint64 total = 0;
    for (const QString &table : copiedTables) {
        counts.insert(table, countOf(file, table));
        total += counts.value(table);
    }
    CopiedRows copied;
    AppDb::withStore(StoreAddress::onServer(server), [&](AppDb &target) {
        refuseDataOnServer(target);
        target.transaction([&] {
            for (const QString &table : replacedTables)
                target.execute(QStringLiteral("DELETE FROM ") + table);
            for (const QString &table : copiedTables) {
                QString insert;
                file.forEachRow(
                    QStringLiteral("SELECT * FROM ") + table, {}, [&](const ColumnMap &row) {
                        if (insert.isEmpty())
                            insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, row.keys().join(QStringLiteral(", ")),
                                              sql::placeholders(row.size()));
                        target.execute(insert, valuesOf(row));
                        if (++copied.rows % 250 == 0)
                            progress(copied.rows, total);
                    });
            }
            // The next row the server numbers comes after the file's last.
            for (const QString &table : numberedTables)
                target.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                              "COALESCE((SELECT MAX(id) FROM %1), 0) + 1, false)")
                                   .arg(table));
            for (const QString &table : copiedTables) {
                const qint64 onServer = countOf(target, table);
                if (onServer != counts.value(table))
                    throw DbError(QStringLiteral("La copie de la table « %1 » ne compte pas autant "
                                                 "de lignes que le fichier (%2 au lieu de %3) : "
                                                 "rien n'a été copié.")
                                      .arg(table)
                                      .arg(onServer)
                                      .arg(counts.value(table)));
            }
            copied.tables = int(copiedTables.size());
        });
    });
    progress(copied.rows, total);
    return copied;
}

} // namespace velmor
