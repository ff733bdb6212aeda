/*
 * Serves the invoice list page by page and formats a row only when a view asks for it. load()
 * keeps the search and the filter as members, and fetchAfter() uses them for each further page, so
 * all pages answer the same question. data() then derives the texts from the account held for the
 * row.
 */
#include "invoice_list_model.h"

#include "clock.h"
#include "format.h"

namespace velmor {

namespace {

QString numberOf(const Invoice &invoice)
{
    return invoice.isDraft() ? QStringLiteral("Brouillon") : invoice.body.number;
}

QString remainingText(const InvoiceAccount &account)
{
    // An account paid beyond what it owes gives a negative rest and the same empty text as one
    // settled exactly.
    const double remaining = account.remaining();
    if (remaining <= 0)
        return {};
    return QStringLiteral("Reste ") + money(remaining, account.invoice.body.currency);
}

} // namespace

QString invoiceStatusName(InvoiceStatus status)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when a status is added. The return after the switch covers a value outside the enum.
    switch (status) {
    case InvoiceStatus::draft:
        return QStringLiteral("draft");
    case InvoiceStatus::issued:
        return QStringLiteral("issued");
    case InvoiceStatus::partlyPaid:
        return QStringLiteral("partlyPaid");
    case InvoiceStatus::paid:
        return QStringLiteral("paid");
    case InvoiceStatus::late:
        return QStringLiteral("late");
    case InvoiceStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

void InvoiceListModel::load(const QString &search, InvoiceFilter filter)
{
    // Both must be stored before reload(), since fetchAfter() reads them.
    m_search = search;
    m_filter = filter;
    reload();
}

QList<InvoiceAccount> InvoiceListModel::fetchAfter(const InvoiceAccount *last, int limit)
{
    // Newest first: the next page holds the invoices older than the last one.
    const std::optional<qint64> before = last ? last->invoice.id : std::nullopt;
    // The position is the id of the last row held, not an offset, so invoices added at the top
    // meanwhile do not shift the next page. Without a last row there is no bound, and the first
    // page is read.
    return InvoiceDb::instance().invoicesPage(m_search, m_filter, before, limit);
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const InvoiceAccount &account = rowAt(index.row());
    const Invoice &invoice = account.invoice;
    switch (role) {
    case NumberRole:
        return numberOf(invoice);
    case ClientRole:
        return invoice.body.clientName;
    case DateRole:
        return fmtDate(invoice.body.date);
    case TotalRole:
        return money(account.amount, invoice.body.currency);
    case RemainingRole:
        return remainingText(account);
    case StatusRole:
        // Worked out at each read from the current day, so an unpaid invoice can turn late without
        // being fetched again. The label below uses the same day, which keeps colour and text in
        // agreement.
        return invoiceStatusName(account.status(Clock::now().date()));
    case StatusLabelRole:
        return label(account.status(Clock::now().date()));
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    return {{NumberRole, "number"},
            {ClientRole, "client"},
            {DateRole, "date"},
            {TotalRole, "total"},
            {RemainingRole, "remaining"},
            {StatusRole, "status"},
            {StatusLabelRole, "statusLabel"}};
}

} // namespace velmor
