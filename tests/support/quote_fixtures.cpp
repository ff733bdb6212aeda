/*
 * Puts quotes and articles in the open store and pins the clock that dates the quotes. The helpers
 * write through AppDb's single instance, so a store such as FreshStore's has to be open before
 * they are called.
 */
#include "quote_fixtures.h"

#include "clock.h"
#include "db.h"

namespace velmor::test {

FreshStore::FreshStore(const QDateTime &now)
{
    // The TempStore member is built before this body, so the store opens before this pin takes
    // effect.
    Clock::setNowForTesting(now);
}

FreshStore::~FreshStore()
{
    // This runs before the member is destroyed, so the clock is released first and the store
    // closed after it.
    Clock::setNowForTesting(std::nullopt);
}

QuoteItem line(const QString &designation, double qty, double unitPrice, const QString &unit)
{
    QuoteItem item;
    item.designation = designation;
    item.qty = qty;
    item.unitPrice = unitPrice;
    item.unit = unit;
    return item;
}

Quote storedQuote(const QString &number, std::initializer_list<QuoteItem> items,
                  const QString &clientName, const QString &subject)
{
    Quote quote;
    quote.number = number;
    quote.date = Clock::now();
    quote.clientName = clientName;
    quote.subject = subject;
    quote.items = items;
    // Saving sets the id on `quote` itself, which is why the same object is returned afterwards.
    AppDb::instance().saveQuote(quote);
    return quote;
}

void storedQuotes(int count)
{
    // One transaction: a commit per quote would take seconds for a few hundred.
    AppDb::instance().transaction([&] {
        for (int i = 1; i <= count; ++i) {
            Quote quote;
            // Four digits is a minimum width: 7 gives DEV-2026-0007, and 12345 would give
            // DEV-2026-12345.
            quote.number = QStringLiteral("DEV-2026-%1").arg(i, 4, 10, QLatin1Char('0'));
            quote.date = Clock::now();
            quote.clientName = QStringLiteral("Client %1").arg(i);
            AppDb::instance().saveRecord(QStringLiteral("quotes"), quote);
        }
    });
}

Product storedProduct(const QString &name, const QString &reference, const QString &category,
                      double price, const QString &currency, const std::optional<QString> &remoteId)
{
    Product product;
    product.name = name;
    product.reference = reference;
    product.category = category;
    product.price = price;
    product.currency = currency;
    product.remoteId = remoteId;
    AppDb::instance().saveProduct(product);
    return product;
}

QStringList storedClientNames()
{
    QStringList names;
    for (const Client &client : AppDb::instance().clients())
        names << client.name;
    return names;
}

} // namespace velmor::test
