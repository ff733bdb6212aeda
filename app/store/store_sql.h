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
// The columns of a stored line of a quote or an invoice at `position`; the
// caller adds the column of the record it belongs to.
ColumnMap lineColumns(const QuoteItem &item, int position);
// The value of a LIMIT: `limit` rows, every row when negative.
qint64 limitValue(int limit);

} // namespace velmor::sql
