#pragma once

#include "column_map.h"
#include "models.h"

#include <QString>

// Small pieces of the store's statements, shared by its query files.
namespace velmor::sql {

// "?, ?, ?" for `count` values.
QString placeholders(qsizetype count);
// A record's columns without its "id", for an insert or an update.
ColumnMap withoutId(ColumnMap map);
// The stored lines of a quote's or an invoice's `items`, the empty ones left
// out, numbered in their order, each in the record `ownerId` (`ownerColumn`).
QList<ColumnMap> storedLines(const QList<QuoteItem> &items, const QString &ownerColumn,
                             qint64 ownerId);
// The value of a LIMIT: `limit` rows, every row when negative.
qint64 limitValue(int limit);

} // namespace velmor::sql
