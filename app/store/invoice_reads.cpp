/*
 * Reads invoices for the paged list, the totals still owed and the figures of a period; nothing
 * here writes. The list selects from the shared `accounts` subquery, where the credited and paid
 * sums are already columns. The owed totals go through one grouped statement instead, which its
 * callers narrow by a condition appended to the inner WHERE. Placeholders are positional, so each
 * piece of SQL has to add its arguments in the order its question marks stand in the finished
 * text.
 */
#include "invoice_db.h"

#include "clock.h"
#include "currencies.h"
#include "db.h"
#include "format.h"
#include "invoice_sql.h"
#include "store_search.h"
#include "store_sql.h"

namespace velmor {

using invoice_sql::accountOf;
using invoice_sql::accounts;
using invoice_sql::remainingSql;

namespace {

// The condition of `filter` on `accounts`, as of `today`.
QString filterCondition(InvoiceFilter filter, QVariantList &args, const QDate &today)
{
    // A draft has an empty number, so the first test leaves it out. An invoice of 1200 with 200
    // credited and 1000 paid has 0 remaining and is not owed either.
    const QString owed = QStringLiteral("a.number <> '' AND %1 > 0").arg(remainingSql);
    switch (filter) {
    case InvoiceFilter::toCollect:
        return owed;
    case InvoiceFilter::late:
        // Added in the same branch as its question mark, so that arguments and placeholders stay
        // in step. ISO dates sort as text in date order, and the strict comparison means an
        // invoice due today is not late yet.
        args << today.toString(Qt::ISODate);
        return owed + QStringLiteral(" AND a.due_date < ?");
    case InvoiceFilter::paid:
        // Nothing left to pay is not enough: an invoice of 500 with 500 credited also has 0
        // remaining, but it was cancelled rather than paid. The last test asks that it still bills
        // something after its credit notes.
        return QStringLiteral("a.number <> '' AND %1 <= 0 AND ROUND(a.amount - a.credited, 6) > 0")
            .arg(remainingSql);
    case InvoiceFilter::all:
        break;
    }
    // An empty condition means every invoice, drafts included; the caller has to leave it out of
    // the joined conditions.
    return {};
}

// Calls `each` with what is still owed on the issued invoices that meet
// `condition`, per currency in the order of their codes (a currency with
// nothing owed is left out), and per client first when `perClient`.
void forEachReceivable(RowReader &reader, const QString &condition, QVariantList args,
                       const QDate &today, bool perClient,
                       const std::function<void(const ColumnMap &, const Receivable &)> &each)
{
    // What remains on each issued invoice, in the order of their currencies
    // (idx_invoices_owed), each invoice's sums read once from the covering
    // indexes of its payments and credit notes (LIMIT keeps the rows apart
    // from the sums, which would otherwise compute each remainder three
    // times); then per currency.
    const QString sql = QStringLiteral(
        "SELECT %2currency, SUM(remaining) AS owed, "
        "SUM(CASE WHEN due_date < ? THEN remaining ELSE 0 END) AS late FROM ("
        "SELECT i.client_id, i.currency, i.due_date, ROUND(i.amount "
        "- COALESCE((SELECT SUM(c.amount) FROM credit_notes c WHERE c.invoice_id = i.id), 0) "
        "- COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id), 0), 6) "
        "AS remaining FROM invoices i WHERE i.number <> ''%1 ORDER BY i.currency "
        "LIMIT 9223372036854775807) AS owed_rows "
        "WHERE remaining > 0 GROUP BY %2currency ORDER BY %2currency");
    // Fills the SELECT, GROUP BY and ORDER BY together, so the three cannot disagree. Left empty,
    // the rows are grouped by currency alone and carry no client_id column.
    const QString client = perClient ? QStringLiteral("client_id, ") : QString();
    // The question mark of the late sum stands in the outer SELECT, ahead of those of `condition`
    // in the inner query, so today's date has to be the first argument.
    args.prepend(today.toString(Qt::ISODate));
    reader.forEachRow(sql.arg(condition, client), args, [&](const ColumnMap &row) {
        Receivable receivable;
        receivable.currency = row.value(QStringLiteral("currency")).toString();
        // The sums are floating point, so they are rounded once more, to the decimals of the row's
        // own currency.
        const int decimals = currencyOf(receivable.currency).decimals;
        receivable.owed = rounded(decimals, row.value(QStringLiteral("owed")).toDouble());
        receivable.late = rounded(decimals, row.value(QStringLiteral("late")).toDouble());
        each(row, receivable);
    });
}

QList<Receivable> receivablesWhere(RowReader &reader, const QString &condition,
                                   const QVariantList &args, const QDate &today)
{
    QList<Receivable> result;
    forEachReceivable(
        reader, condition, args, today, false,
        [&](const ColumnMap &, const Receivable &receivable) { result << receivable; });
    return result;
}

} // namespace

QList<InvoiceAccount> InvoiceDb::invoicesPage(const QString &search, InvoiceFilter filter,
                                              std::optional<qint64> beforeId, int limit)
{
    QStringList conditions;
    QVariantList args;
    addSearchCondition(conditions, args,
                       {QStringLiteral("a.number"), QStringLiteral("a.client_name"),
                        QStringLiteral("a.quote_number")},
                       search);
    // Appends its argument after those of the search, which matches the order in which the
    // conditions are joined below.
    const QString chosen = filterCondition(filter, args, Clock::now().date());
    if (!chosen.isEmpty())
        conditions << chosen;
    // The next page starts below the last id shown instead of at an offset, so an invoice created
    // between two pages neither repeats a row nor hides one.
    if (beforeId) {
        conditions << QStringLiteral("a.id < ?");
        args << *beforeId;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + accounts;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY a.id DESC LIMIT ?");
    // Goes last because LIMIT holds the last question mark of the statement.
    args << sql::limitValue(limit);
    return AppDb::instance().collect<InvoiceAccount>(sql, args, accountOf);
}

QList<Receivable> InvoiceDb::receivables(RowReader &reader, const QDate &today)
{
    return receivablesWhere(reader, {}, {}, today);
}

QList<Receivable> InvoiceDb::owedBy(qint64 clientId, const QDate &today)
{
    // The condition opens with AND because it is pasted straight after the test on the invoice
    // number.
    return receivablesWhere(AppDb::instance(), QStringLiteral(" AND i.client_id = ?"), {clientId},
                            today);
}

InvoicePeriod InvoiceDb::period(RowReader &reader, const QDate &from, const QDate &to)
{
    // An invoice's date is a date and time, the others are dates: the
    // period's days are compared as texts from its first day to the day after.
    const QVariantList days {from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)};
    // From 2026-03-01 to 2026-03-31 the bounds are 2026-03-01 and 2026-04-01: an invoice dated on
    // the 31st at 18:00 still sorts below the second one, while a comparison up to 2026-03-31
    // itself would lose it.
    const QString issued = QStringLiteral("number <> '' AND date >= ? AND date < ?");
    InvoicePeriod period;
    period.issued = reader.records<Invoice>(
        QStringLiteral("SELECT * FROM invoices WHERE %1 ORDER BY date, number").arg(issued), days);
    // The lines of all these invoices are read in one statement and grouped by invoice id, instead
    // of one query per invoice. The subquery repeats the same condition, hence the same two
    // arguments.
    QHash<qint64, QList<QuoteItem>> lines;
    reader.forEachRow(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id IN "
                                     "(SELECT id FROM invoices WHERE %1) "
                                     "ORDER BY invoice_id, position, id")
                          .arg(issued),
                      days, [&lines](const ColumnMap &row) {
                          lines[row.value(QStringLiteral("invoice_id")).toLongLong()]
                              << QuoteItem::fromMap(row);
                      });
    // An invoice without stored lines gets an empty list.
    for (Invoice &invoice : period.issued)
        invoice.body.items = lines.value(*invoice.id);
    const QString dated = QStringLiteral("date >= ? AND date < ?");
    period.creditNotes = reader.records<CreditNote>(
        QStringLiteral("SELECT * FROM credit_notes WHERE %1 ORDER BY date, number").arg(dated),
        days);
    period.payments = reader.records<Payment>(
        QStringLiteral("SELECT * FROM payments WHERE %1 ORDER BY date, id").arg(dated), days);
    // The condition appears twice in this statement, so the two days are passed twice. An invoice
    // found here may have been issued long before the period; UNION lists it once even if it had
    // both a credit note and a payment.
    reader.forEachRow(
        QStringLiteral("SELECT * FROM invoices WHERE id IN (SELECT invoice_id FROM credit_notes "
                       "WHERE %1 UNION SELECT invoice_id FROM payments WHERE %1)")
            .arg(dated),
        days + days, [&period](const ColumnMap &row) {
            const Invoice invoice = Invoice::fromMap(row);
            period.invoices.insert(*invoice.id, invoice);
        });
    return period;
}

QHash<qint64, QList<Receivable>> InvoiceDb::owedByClients(const QList<qint64> &clientIds,
                                                          const QDate &today)
{
    QHash<qint64, QList<Receivable>> owed;
    // Without ids there is nothing to ask for, and the IN list below would be empty.
    if (clientIds.isEmpty())
        return owed;
    QVariantList args;
    for (qint64 id : clientIds)
        args << id;
    const QString condition
        = QStringLiteral(" AND i.client_id IN (%1)").arg(sql::placeholders(clientIds.size()));
    // Grouping per client puts client_id in the row. A client owing in two currencies gets two
    // entries, in the order of the codes; one who owes nothing has no key in the result.
    forEachReceivable(AppDb::instance(), condition, args, today, true,
                      [&](const ColumnMap &row, const Receivable &receivable) {
                          owed[row.value(QStringLiteral("client_id")).toLongLong()] << receivable;
                      });
    return owed;
}

} // namespace velmor
