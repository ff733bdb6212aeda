/*
 * Converts quotes, clients and products to and from database rows and computes the amounts of a
 * quote. Reading goes through the strict column readers, so a value of the wrong type throws,
 * while an unknown mode or status name becomes percent or draft. The amounts form a chain:
 * materials feed labor, both feed contingency, then come subtotal, discount, net, tax and total,
 * each rounded to the currency's decimals. They are computed anew on each call, so a changed field
 * or item shows in the next one.
 */
#include "models.h"

#include "clock.h"
#include "column_read.h"
#include "currencies.h"
#include "format.h"

namespace velmor {

using namespace column;

namespace {

const QString kPercent = QStringLiteral("percent");
const QString kAmount = QStringLiteral("amount");

double percentOrAmount(AmountMode mode, double base, double value)
{
    // The base counts only in percent mode: a value of 10 on a base of 200 gives 20, but stays 10
    // as an amount.
    return mode == AmountMode::percent ? base * value / 100 : value;
}

} // namespace

AmountMode modeOf(const QString &text)
{
    // Any text but "amount" means percent, including the empty text strictText() gives for an
    // absent column.
    return text == kAmount ? AmountMode::amount : AmountMode::percent;
}

NumberField numberField(AmountMode mode)
{
    // In percent mode parseNum() then also accepts a trailing "%" in the field.
    return mode == AmountMode::percent ? NumberField::percent : NumberField::plain;
}

QString storedName(AmountMode mode)
{
    return mode == AmountMode::amount ? kAmount : kPercent;
}

QString storedName(QuoteStatus status)
{
    // Without a default label, compilers can warn when an enumerator is added and not handled;
    // draft leaves the switch and takes the final return.
    switch (status) {
    case QuoteStatus::sent:
        return QStringLiteral("sent");
    case QuoteStatus::accepted:
        return QStringLiteral("accepted");
    case QuoteStatus::refused:
        return QStringLiteral("refused");
    case QuoteStatus::draft:
        break;
    }
    return QStringLiteral("draft");
}

QuoteStatus quoteStatusOf(const QString &name)
{
    // Searching through storedName() keeps one set of names for both directions. A status missing
    // from quoteStatuses would read back as draft even if storedName() wrote it properly.
    for (QuoteStatus status : quoteStatuses) {
        if (storedName(status) == name)
            return status;
    }
    return QuoteStatus::draft;
}

QString label(QuoteStatus status)
{
    switch (status) {
    case QuoteStatus::sent:
        return QStringLiteral("Envoyé");
    case QuoteStatus::accepted:
        return QStringLiteral("Accepté");
    case QuoteStatus::refused:
        return QStringLiteral("Refusé");
    case QuoteStatus::draft:
        break;
    }
    return QStringLiteral("Brouillon");
}

QString label(DocType type)
{
    switch (type) {
    case DocType::proforma:
        return QStringLiteral("Facture proforma");
    case DocType::purchaseOrder:
        return QStringLiteral("Bon de commande");
    case DocType::deliveryNote:
        return QStringLiteral("Bon de livraison");
    case DocType::quote:
        break;
    }
    return QStringLiteral("Devis");
}

QString prefix(DocType type)
{
    switch (type) {
    case DocType::proforma:
        return QStringLiteral("PF");
    case DocType::purchaseOrder:
        return QStringLiteral("BC");
    case DocType::deliveryNote:
        return QStringLiteral("BL");
    case DocType::quote:
        break;
    }
    // A quote has an empty prefix, so code that joins one to a number must allow for none.
    return {};
}

QuoteItem QuoteItem::fromMap(const ColumnMap &map)
{
    optionalInteger(map, QStringLiteral("id")); // checked, not kept
    QuoteItem item;
    item.designation = strictText(map, QStringLiteral("designation"));
    item.unit = strictText(map, QStringLiteral("unit"));
    item.qty = strictReal(map, QStringLiteral("qty"));
    item.unitPrice = strictReal(map, QStringLiteral("unit_price"));
    item.productRemoteId = optionalText(map, QStringLiteral("product_remote_id"));
    return item;
}

QuoteItem QuoteItem::copy() const
{
    return *this;
}

bool QuoteItem::isEmpty() const
{
    // The quantity is not looked at: a line with only a quantity filled in still counts as empty.
    return designation.trimmed().isEmpty() && unitPrice == 0;
}

double QuoteItem::amount() const
{
    // Left unrounded, because an item does not know its currency; Quote::lineAmount() rounds it.
    return qty * unitPrice;
}

// The items are not part of this row and are not set here, so the amounts are meaningful only once
// the caller has filled them in.
Quote Quote::fromMap(const ColumnMap &map)
{
    Quote quote;
    quote.id = optionalInteger(map, QStringLiteral("id"));
    quote.number = strictText(map, QStringLiteral("number"));
    const QDateTime date = fromIsoText(strictText(map, QStringLiteral("date")));
    // A missing or unreadable date becomes the current time, and toMap() would then store that
    // time.
    quote.date = date.isValid() ? date : Clock::now();
    // Only an absent or NULL value becomes 30; a stored 0 stays 0.
    quote.validityDays = int(optionalInteger(map, QStringLiteral("validity_days")).value_or(30));
    quote.clientId = optionalInteger(map, QStringLiteral("client_id"));
    quote.clientName = strictText(map, QStringLiteral("client_name"));
    quote.clientPhone = strictText(map, QStringLiteral("client_phone"));
    quote.clientEmail = strictText(map, QStringLiteral("client_email"));
    quote.clientAddress = strictText(map, QStringLiteral("client_address"));
    quote.subject = strictText(map, QStringLiteral("subject"));
    quote.currency = strictText(map, QStringLiteral("currency"), QStringLiteral("USD"));
    quote.laborMode = modeOf(strictText(map, QStringLiteral("labor_mode")));
    quote.laborValue = strictReal(map, QStringLiteral("labor_value"));
    quote.contingencyMode = modeOf(strictText(map, QStringLiteral("contingency_mode")));
    quote.contingencyValue = strictReal(map, QStringLiteral("contingency_value"));
    quote.discountMode = modeOf(strictText(map, QStringLiteral("discount_mode")));
    // Despite the column's name, the value is a percentage or an amount according to
    // discount_mode.
    quote.discountValue = strictReal(map, QStringLiteral("discount_percent"));
    quote.taxPercent = strictReal(map, QStringLiteral("tax_percent"));
    quote.notes = strictText(map, QStringLiteral("notes"));
    quote.status = quoteStatusOf(strictText(map, QStringLiteral("status")));
    quote.clientSignature = strictText(map, QStringLiteral("client_signature"));
    return quote;
}

ColumnMap Quote::toMap() const
{
    // The updated_at entry is stamped at each call and fromMap() does not read it, so two maps of
    // an unchanged quote can differ.
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("number"), number},
        {QStringLiteral("date"), toIsoText(date)},
        {QStringLiteral("validity_days"), validityDays},
        {QStringLiteral("client_id"), optionalValue(clientId)},
        {QStringLiteral("client_name"), clientName},
        {QStringLiteral("client_phone"), clientPhone},
        {QStringLiteral("client_email"), clientEmail},
        {QStringLiteral("client_address"), clientAddress},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("labor_mode"), storedName(laborMode)},
        {QStringLiteral("labor_value"), laborValue},
        {QStringLiteral("contingency_mode"), storedName(contingencyMode)},
        {QStringLiteral("contingency_value"), contingencyValue},
        {QStringLiteral("discount_mode"), storedName(discountMode)},
        {QStringLiteral("discount_percent"), discountValue},
        {QStringLiteral("tax_percent"), taxPercent},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("status"), storedName(status)},
        {QStringLiteral("client_signature"), clientSignature},
        {QStringLiteral("updated_at"), toIsoText(Clock::now())},
    };
}

int Quote::decimals() const
{
    return currencyOf(currency).decimals;
}

double Quote::lineAmount(const QuoteItem &item) const
{
    // Lines are rounded before they are added, so the printed lines match the printed sum: two
    // lines of 0.125 USD show as 0.13 each and give 0.26, not 0.25.
    return rounded(decimals(), item.amount());
}

double Quote::materials() const
{
    double sum = 0;
    for (const QuoteItem &item : items)
        sum += lineAmount(item);
    // Adding rounded doubles can leave a tiny binary error, as 0.1 + 0.2 does; rounding again
    // removes it before the sum serves as a base.
    return rounded(decimals(), sum);
}

double Quote::labor() const
{
    return rounded(decimals(), percentOrAmount(laborMode, materials(), laborValue));
}

double Quote::contingency() const
{
    // The percentage applies to materials and labor together, so a change in labor moves the
    // contingency as well.
    return rounded(decimals(),
                   percentOrAmount(contingencyMode, materials() + labor(), contingencyValue));
}

double Quote::subtotal() const
{
    return rounded(decimals(), materials() + labor() + contingency());
}

double Quote::discount() const
{
    return rounded(decimals(), percentOrAmount(discountMode, subtotal(), discountValue));
}

double Quote::net() const
{
    return rounded(decimals(), subtotal() - discount());
}

double Quote::tax() const
{
    // Tax is taken on the net, after the discount.
    return rounded(decimals(), net() * taxPercent / 100);
}

double Quote::total() const
{
    // In USD, materials of 1000 with 10% labor (100) and 5% contingency (55) give a subtotal of
    // 1155; a 10% discount (115.50) leaves 1039.50 net, and 16% tax (166.32) brings the total to
    // 1205.82.
    return rounded(decimals(), net() + tax());
}

Client Client::fromMap(const ColumnMap &map)
{
    // The keys must match those in toMap(): one misspelt here would read as absent and give an
    // empty text without an error.
    Client client;
    client.id = optionalInteger(map, QStringLiteral("id"));
    client.name = strictText(map, QStringLiteral("name"));
    client.phone = strictText(map, QStringLiteral("phone"));
    client.email = strictText(map, QStringLiteral("email"));
    client.address = strictText(map, QStringLiteral("address"));
    return client;
}

ColumnMap Client::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)}, {QStringLiteral("name"), name},
        {QStringLiteral("phone"), phone},          {QStringLiteral("email"), email},
        {QStringLiteral("address"), address},
    };
}

Product Product::fromMap(const ColumnMap &map)
{
    Product product;
    product.id = optionalInteger(map, QStringLiteral("id"));
    product.remoteId = optionalText(map, QStringLiteral("remote_id"));
    product.name = strictText(map, QStringLiteral("name"));
    product.reference = strictText(map, QStringLiteral("reference"));
    product.category = strictText(map, QStringLiteral("category"));
    // The default unit, like the currency below, applies only to an absent or NULL column; a
    // stored empty text stays empty.
    product.unit = strictText(map, QStringLiteral("unit"), QStringLiteral("pce"));
    product.price = strictReal(map, QStringLiteral("price"));
    product.currency = strictText(map, QStringLiteral("currency"), QStringLiteral("USD"));
    return product;
}

ColumnMap Product::toMap() const
{
    // A product without a remote id gets NULL there rather than an empty text, so it reads back as
    // having none.
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("remote_id"), optionalValue(remoteId)},
        {QStringLiteral("name"), name},
        {QStringLiteral("reference"), reference},
        {QStringLiteral("category"), category},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("price"), price},
        {QStringLiteral("currency"), currency},
    };
}

} // namespace velmor
