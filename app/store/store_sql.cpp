/*
 * Builds the pieces the store's statements are put together from: placeholder marks, column maps
 * and the number given to a LIMIT.
 */
#include "store_sql.h"

#include <limits>

#include "column_read.h"

#include <QStringList>

namespace velmor::sql {

QString placeholders(qsizetype count)
{
    QStringList marks;
    // The count sizes the list, so 3 gives "?, ?, ?" and 0 gives an empty string.
    marks.fill(QStringLiteral("?"), count);
    return marks.join(QStringLiteral(", "));
}

ColumnMap withoutId(ColumnMap map)
{
    map.remove(QStringLiteral("id"));
    return map;
}

QList<ColumnMap> storedLines(const QList<QuoteItem> &items, const QString &ownerColumn,
                             qint64 ownerId)
{
    QList<ColumnMap> lines;
    for (const QuoteItem &item : items) {
        if (item.isEmpty())
            continue;
        // The position counts the lines kept so far, so a skipped item leaves no gap: filled,
        // empty, filled gives 0 and 1.
        lines.append({
            {QStringLiteral("position"), int(lines.size())},
            {QStringLiteral("designation"), item.designation},
            {QStringLiteral("unit"), item.unit},
            {QStringLiteral("qty"), item.qty},
            {QStringLiteral("unit_price"), item.unitPrice},
            {QStringLiteral("product_remote_id"), column::optionalValue(item.productRemoteId)},
            {ownerColumn, ownerId},
        });
    }
    return lines;
}

qint64 limitValue(int limit)
{
    // PostgreSQL takes no negative LIMIT, SQLite no LIMIT ALL.
    return limit < 0 ? std::numeric_limits<qint64>::max() : limit;
}

} // namespace velmor::sql
