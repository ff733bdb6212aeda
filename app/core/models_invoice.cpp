/*
 * Turns invoices, payments and credit notes into column maps and back, and works out what an
 * invoice bills, what is still owed on it and the status that follows. Each fromMap undoes its
 * toMap: enumerations travel as stored names, dates as ISO text, seller texts and deductions as
 * compact JSON. An invoice hands the columns it shares with a quote to Quote, whose totals rule
 * then feeds net, tax and amount; the lines are not in the map, so body.items must be filled
 * before those totals count them. InvoiceAccount and QuoteBilling work from sums already gathered
 * in their fields.
 */
#include "models_invoice.h"

#include "clock.h"
#include "column_read.h"
#include "currencies.h"
#include "format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmor {

using namespace column;

namespace {

// Text that is not an ISO date gives an invalid QDate, which the rest of the code treats as no
// date.
QDate dateOf(const ColumnMap &map, const QString &key)
{
    return QDate::fromString(anyText(map, key), Qt::ISODate);
}

// An invalid date goes out as a QString without text, which dateOf reads back as invalid, so an
// unset date survives a save.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QString());
}

// The name `value` is stored under among `values`, or the first one's.
template<typename Enum, std::size_t size>
Enum enumOf(const QString &name, const std::array<Enum, size> &values)
{
    // Searching through storedName keeps reading and writing on one set of names. A new enumerator
    // needs both its case in storedName and its place in the array; if either is missing, it reads
    // back as the first value.
    for (Enum value : values) {
        if (storedName(value) == name)
            return value;
    }
    // The order of the array matters here: its first entry is the fallback, `whole` for invoice
    // kinds and `cash` for payment methods.
    return values.front();
}

constexpr std::array<InvoiceKind, 3> invoiceKinds {InvoiceKind::whole, InvoiceKind::deposit,
                                                   InvoiceKind::balance};

// Null for a text that is not JSON, whose object and array are then empty.
QJsonDocument parsedJson(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8());
}

QString compactJson(const QJsonDocument &document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

QString sellerJson(const SellerTexts &seller)
{
    if (seller.isEmpty())
        return {};
    QJsonObject object;
    // QJsonObject holds the same keys as the map, so sellerFromJson rebuilds an equal map and a
    // stored invoice compares equal to the one that was saved.
    for (auto it = seller.begin(); it != seller.end(); ++it)
        object.insert(it.key(), it.value());
    return compactJson(QJsonDocument(object));
}

SellerTexts sellerFromJson(const QString &json)
{
    SellerTexts seller;
    const QJsonObject object = parsedJson(json).object();
    // A value that is not a JSON string keeps its key but reads as an empty text.
    for (auto it = object.begin(); it != object.end(); ++it)
        seller.insert(it.key(), it.value().toString());
    return seller;
}

QString deductionsJson(const QList<Deduction> &deductions)
{
    // An empty list is written as no text at all, not as "[]"; both read back as an empty list.
    if (deductions.isEmpty())
        return {};
    QJsonArray array;
    for (const Deduction &deduction : deductions)
        array.append(QJsonObject {{QStringLiteral("number"), deduction.number},
                                  {QStringLiteral("date"), deduction.date.toString(Qt::ISODate)},
                                  {QStringLiteral("net"), deduction.net},
                                  {QStringLiteral("tax"), deduction.tax}});
    return compactJson(QJsonDocument(array));
}

QList<Deduction> deductionsFromJson(const QString &json)
{
    QList<Deduction> deductions;
    // Each array element yields one Deduction, even one that is not an object: its missing members
    // read as empty texts, an invalid date and zeros.
    for (const QJsonValue &value : parsedJson(json).array()) {
        const QJsonObject object = value.toObject();
        deductions << Deduction {
            object.value(QStringLiteral("number")).toString(),
            QDate::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate),
            object.value(QStringLiteral("net")).toDouble(),
            object.value(QStringLiteral("tax")).toDouble()};
    }
    return deductions;
}

// The switch has no default label, so a compiler can warn about a kind added without a case; until
// it gets one, it would be stored as "whole".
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

// Display text only: rows are read back through storedName, so a label can be reworded without
// touching stored data, while a stored name cannot.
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
    invoice.depositTax = anyReal(map, QStringLiteral("deposit_tax"));
    invoice.deducted = strictReal(map, QStringLiteral("deducted"));
    invoice.deductedTax = anyReal(map, QStringLiteral("deducted_tax"));
    invoice.deductions = deductionsFromJson(anyText(map, QStringLiteral("deductions")));
    invoice.seller = sellerFromJson(anyText(map, QStringLiteral("seller")));
    // The same map serves both readers because the invoice uses the quote's column names; this is
    // also how the invoice's number and date reach body.number and body.date.
    invoice.body = Quote::fromMap(map);
    // The map's "id" is the invoice's own. Left in the body, it would pass for the id of a quote;
    // the link to the real quote is quoteId.
    invoice.body.id.reset();
    return invoice;
}

ColumnMap Invoice::toMap() const
{
    // Taken once for the columns copied below, so that the date and the modes keep the format
    // Quote::fromMap expects. The quote's id, status and signature are not carried over.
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
    map.insert(QStringLiteral("deposit_tax"), depositTax);
    map.insert(QStringLiteral("deducted_tax"), deductedTax);
    map.insert(QStringLiteral("deductions"), deductionsJson(deductions));
    map.insert(QStringLiteral("seller"), sellerJson(seller));
    return map;
}

double Invoice::net() const
{
    // A deposit's single line is already the share being billed, so nothing is deducted from it.
    if (kind == InvoiceKind::deposit)
        return body.net();
    // `deducted` includes tax, so its tax is removed before it is set against a net amount. With a
    // body net of 1000, 348 deducted and 48 of tax in it, the balance bills 1000 - 300 = 700. On a
    // whole invoice with both fields at 0, this is the body's net.
    return rounded(body.decimals(), body.net() - (deducted - deductedTax));
}

double Invoice::tax() const
{
    // The tax comes from depositTax, not from the body's tax rate.
    if (kind == InvoiceKind::deposit)
        return rounded(body.decimals(), depositTax);
    // Continuing the example, a body tax of 160 less 48 leaves 112.
    return rounded(body.decimals(), body.tax() - deductedTax);
}

double Invoice::amount() const
{
    // Summing the two rounded parts keeps the printed net and tax equal to the amount: 700 + 112 =
    // 812, which with the deposit of 348 makes the quote's 1160.
    return rounded(body.decimals(), net() + tax());
}

Payment Payment::fromMap(const ColumnMap &map)
{
    Payment payment;
    payment.id = optionalInteger(map, QStringLiteral("id"));
    payment.invoiceId = requiredInteger(map, QStringLiteral("invoice_id"));
    payment.number = anyText(map, QStringLiteral("number"));
    payment.date = dateOf(map, QStringLiteral("date"));
    payment.amount = strictReal(map, QStringLiteral("amount"));
    payment.method = paymentMethodOf(strictText(map, QStringLiteral("method")));
    payment.reference = strictText(map, QStringLiteral("reference"));
    payment.seller = sellerFromJson(anyText(map, QStringLiteral("seller")));
    return payment;
}

ColumnMap Payment::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)}, {QStringLiteral("invoice_id"), invoiceId},
        {QStringLiteral("number"), number},        {QStringLiteral("date"), dateValue(date)},
        {QStringLiteral("amount"), amount},        {QStringLiteral("method"), storedName(method)},
        {QStringLiteral("reference"), reference},  {QStringLiteral("seller"), sellerJson(seller)},
    };
}

QString Payment::methodText() const
{
    // An amount of exactly 0 is not a refund and shows the bare method.
    return isRefund() ? QStringLiteral("Remboursement (%1)").arg(label(method)) : label(method);
}

CreditNote CreditNote::fromMap(const ColumnMap &map)
{
    CreditNote note;
    note.id = optionalInteger(map, QStringLiteral("id"));
    note.invoiceId = requiredInteger(map, QStringLiteral("invoice_id"));
    note.number = strictText(map, QStringLiteral("number"));
    note.date = dateOf(map, QStringLiteral("date"));
    note.amount = strictReal(map, QStringLiteral("amount"));
    // Only the amount and its tax are stored; CreditNote::net() derives the rest, so the two must
    // be changed together.
    note.tax = anyReal(map, QStringLiteral("tax"));
    note.refund = anyReal(map, QStringLiteral("refund"));
    note.reason = strictText(map, QStringLiteral("reason"));
    note.seller = sellerFromJson(anyText(map, QStringLiteral("seller")));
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
        {QStringLiteral("tax"), tax},
        {QStringLiteral("refund"), refund},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("seller"), sellerJson(seller)},
    };
}

double InvoiceAccount::remaining() const
{
    if (invoice.isDraft())
        return 0;
    // Uses the stored amount, since an invoice loaded without its lines cannot recompute it.
    // Rounding removes binary residue: 0.80 - 0.70 - 0.10 leaves about 8e-17, which would
    // otherwise count as still owed. The result is negative when more was paid than is owed, as
    // after a credit note and before its refund.
    return rounded(invoice.body.decimals(), amount - credited - paid);
}

// The order of the tests decides the status, as several can hold at once.
InvoiceStatus InvoiceAccount::status(const QDate &today) const
{
    if (invoice.isDraft())
        return InvoiceStatus::draft;
    const int decimals = invoice.body.decimals();
    // Tested before `paid`, because an invoice credited in full has nothing remaining either and
    // would otherwise show as paid.
    if (rounded(decimals, amount - credited) <= 0)
        return InvoiceStatus::cancelled;
    if (remaining() <= 0)
        return InvoiceStatus::paid;
    // Comes before the payment test, so a partly paid invoice past its due date is late. The due
    // day itself is still on time, and an invoice without a valid due date is never late.
    if (invoice.dueDate.isValid() && today > invoice.dueDate)
        return InvoiceStatus::late;
    return paid > 0 ? InvoiceStatus::partlyPaid : InvoiceStatus::issued;
}

std::optional<double> QuoteBilling::leftToBill() const
{
    // Amounts in two currencies cannot be subtracted. An empty `currency` is accepted and compared
    // with nothing, but the quote's own must be known, as it gives the decimals.
    if (quoteCurrency.isEmpty() || (!currency.isEmpty() && currency != quoteCurrency))
        return std::nullopt;
    // A total of 1160 with 348 invoiced leaves 812; with 1200 invoiced, the -40 becomes 0.
    return std::max(0.0, rounded(currencyOf(quoteCurrency).decimals, quoteTotal - invoiced));
}

} // namespace velmor
