#include "models_invoice.h"

#include "clock.h"
#include "column_read.h"

namespace velmor {

using namespace column;

namespace {

QDate dateOf(const ColumnMap &map, const QString &key)
{
    return QDate::fromString(anyText(map, key), Qt::ISODate);
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QString());
}

// The name `value` is stored under among `values`, or the first one's.
template<typename Enum, std::size_t size>
Enum enumOf(const QString &name, const std::array<Enum, size> &values)
{
    for (Enum value : values) {
        if (storedName(value) == name)
            return value;
    }
    return values.front();
}

constexpr std::array<InvoiceKind, 3> invoiceKinds {InvoiceKind::whole, InvoiceKind::deposit,
                                                   InvoiceKind::balance};

} // namespace

QString storedName(InvoiceKind kind)
{
    switch (kind) {
    case InvoiceKind::deposit:
        return QStringLiteral("deposit");
    case InvoiceKind::balance:
        return QStringLiteral("balance");
    case InvoiceKind::whole:
        break;
    }
    return QStringLiteral("whole");
}

InvoiceKind invoiceKindOf(const QString &name)
{
    return enumOf(name, invoiceKinds);
}

QString label(InvoiceKind kind)
{
    switch (kind) {
    case InvoiceKind::deposit:
        return QStringLiteral("Facture d'acompte");
    case InvoiceKind::balance:
        return QStringLiteral("Facture de solde");
    case InvoiceKind::whole:
        break;
    }
    return QStringLiteral("Facture");
}

QString label(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::issued:
        return QStringLiteral("Émise");
    case InvoiceStatus::partlyPaid:
        return QStringLiteral("Partiellement payée");
    case InvoiceStatus::paid:
        return QStringLiteral("Payée");
    case InvoiceStatus::late:
        return QStringLiteral("En retard");
    case InvoiceStatus::cancelled:
        return QStringLiteral("Annulée");
    case InvoiceStatus::draft:
        break;
    }
    return QStringLiteral("Brouillon");
}

QString storedName(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::transfer:
        return QStringLiteral("transfer");
    case PaymentMethod::mobileMoney:
        return QStringLiteral("mobile_money");
    case PaymentMethod::cheque:
        return QStringLiteral("cheque");
    case PaymentMethod::card:
        return QStringLiteral("card");
    case PaymentMethod::cash:
        break;
    }
    return QStringLiteral("cash");
}

PaymentMethod paymentMethodOf(const QString &name)
{
    return enumOf(name, paymentMethods);
}

QString label(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::transfer:
        return QStringLiteral("Virement");
    case PaymentMethod::mobileMoney:
        return QStringLiteral("Mobile money");
    case PaymentMethod::cheque:
        return QStringLiteral("Chèque");
    case PaymentMethod::card:
        return QStringLiteral("Carte");
    case PaymentMethod::cash:
        break;
    }
    return QStringLiteral("Espèces");
}

Invoice Invoice::fromMap(const ColumnMap &map)
{
    Invoice invoice;
    invoice.id = optionalInteger(map, QStringLiteral("id"));
    invoice.kind = invoiceKindOf(strictText(map, QStringLiteral("kind")));
    invoice.quoteId = optionalInteger(map, QStringLiteral("quote_id"));
    invoice.quoteNumber = strictText(map, QStringLiteral("quote_number"));
    invoice.dueDate = dateOf(map, QStringLiteral("due_date"));
    invoice.deducted = strictReal(map, QStringLiteral("deducted"));
    invoice.body = Quote::fromMap(map);
    invoice.body.id.reset();
    return invoice;
}

ColumnMap Invoice::toMap() const
{
    const ColumnMap quote = body.toMap();
    ColumnMap map {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("kind"), storedName(kind)},
        {QStringLiteral("quote_id"), optionalValue(quoteId)},
        {QStringLiteral("quote_number"), quoteNumber},
        {QStringLiteral("number"), body.number},
        {QStringLiteral("date"), quote.value(QStringLiteral("date"))},
        {QStringLiteral("due_date"), dateValue(dueDate)},
    };
    // What is billed, under the quote's own column names.
    for (const QString &column :
         {QStringLiteral("client_id"), QStringLiteral("client_name"),
          QStringLiteral("client_phone"), QStringLiteral("client_email"),
          QStringLiteral("client_address"), QStringLiteral("subject"), QStringLiteral("currency"),
          QStringLiteral("labor_mode"), QStringLiteral("labor_value"),
          QStringLiteral("contingency_mode"), QStringLiteral("contingency_value"),
          QStringLiteral("discount_mode"), QStringLiteral("discount_percent"),
          QStringLiteral("tax_percent"), QStringLiteral("notes")})
        map.insert(column, quote.value(column));
    map.insert(QStringLiteral("deducted"), deducted);
    map.insert(QStringLiteral("updated_at"), toIsoText(Clock::now()));
    return map;
}

double Invoice::amount() const
{
    return rounded(body.decimals(), body.total() - deducted);
}

Payment Payment::fromMap(const ColumnMap &map)
{
    Payment payment;
    payment.id = optionalInteger(map, QStringLiteral("id"));
    payment.invoiceId = requiredInteger(map, QStringLiteral("invoice_id"));
    payment.date = dateOf(map, QStringLiteral("date"));
    payment.amount = strictReal(map, QStringLiteral("amount"));
    payment.method = paymentMethodOf(strictText(map, QStringLiteral("method")));
    payment.reference = strictText(map, QStringLiteral("reference"));
    return payment;
}

ColumnMap Payment::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("invoice_id"), invoiceId},
        {QStringLiteral("date"), dateValue(date)},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("method"), storedName(method)},
        {QStringLiteral("reference"), reference},
    };
}

CreditNote CreditNote::fromMap(const ColumnMap &map)
{
    CreditNote note;
    note.id = optionalInteger(map, QStringLiteral("id"));
    note.invoiceId = requiredInteger(map, QStringLiteral("invoice_id"));
    note.number = strictText(map, QStringLiteral("number"));
    note.date = dateOf(map, QStringLiteral("date"));
    note.amount = strictReal(map, QStringLiteral("amount"));
    note.reason = strictText(map, QStringLiteral("reason"));
    return note;
}

ColumnMap CreditNote::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("invoice_id"), invoiceId},
        {QStringLiteral("number"), number},
        {QStringLiteral("date"), dateValue(date)},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("reason"), reason},
    };
}

double InvoiceAccount::remaining() const
{
    if (invoice.isDraft())
        return 0;
    return rounded(invoice.body.decimals(), amount - credited - paid);
}

InvoiceStatus InvoiceAccount::status(const QDate &today) const
{
    if (invoice.isDraft())
        return InvoiceStatus::draft;
    const int decimals = invoice.body.decimals();
    if (rounded(decimals, amount - credited) <= 0)
        return InvoiceStatus::cancelled;
    if (remaining() <= 0)
        return InvoiceStatus::paid;
    if (invoice.dueDate.isValid() && today > invoice.dueDate)
        return InvoiceStatus::late;
    return paid > 0 ? InvoiceStatus::partlyPaid : InvoiceStatus::issued;
}

} // namespace velmor
