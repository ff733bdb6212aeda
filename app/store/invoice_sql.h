#pragma once

// The SQL the invoice store's files share: not part of its interface.

#include "column_map.h"
#include "models_invoice.h"

#include <QString>

namespace velmor::invoice_sql {

// Each invoice row with what was credited and paid on it, as `a`.
inline const QString accounts = QStringLiteral(
    "(SELECT i.*, "
    "COALESCE((SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id), 0) "
    "AS credited, "
    "COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id), 0) AS paid "
    "FROM invoices i) a");

// What remains on an issued invoice of `accounts`; amounts are stored
// rounded, and the rounding to 6 places drops what their sums add to them.
inline const QString remainingSql = QStringLiteral("ROUND(a.amount - a.credited - a.paid, 6)");

// One row of `accounts`.
InvoiceAccount accountOf(const ColumnMap &row);

} // namespace velmor::invoice_sql
