#include "quote_follow_ups.h"

#include "clock.h"
#include "format.h"

#include <QStringList>

namespace velmor {

namespace {

QString siteNameOf(const Quote &quote)
{
    if (!quote.subject.isEmpty())
        return quote.subject;
    return QStringLiteral("Chantier ")
        + (quote.clientName.isEmpty() ? quote.number : quote.clientName);
}

} // namespace

Site siteFrom(const Quote &quote)
{
    Site site;
    site.name = siteNameOf(quote);
    site.clientName = quote.clientName;
    site.clientPhone = quote.clientPhone;
    site.address = quote.clientAddress;
    site.startDate = Clock::now();
    site.budget = quote.total();
    site.currency = quote.currency;
    site.status = SiteStatus::planned;
    site.quoteId = quote.id;
    site.notes = QStringLiteral("Créé à partir du devis ") + quote.number + QStringLiteral(".");
    return site;
}

QString orderMessage(const Quote &quote)
{
    QStringList lines;
    for (const QuoteItem &item : quote.items) {
        if (item.productRemoteId)
            lines << QStringLiteral("- ") + qty(item.qty) + QLatin1Char(' ') + item.unit
                    + QStringLiteral(" × ") + item.designation;
    }
    if (lines.isEmpty())
        return {};
    lines.prepend(
        QStringLiteral("Bonjour ZELMAQ, je souhaite commander le matériel suivant (devis ")
        + quote.number + QStringLiteral(") :"));
    if (!quote.clientName.isEmpty())
        lines << QStringLiteral("Projet / client : ") + quote.clientName;
    lines << QStringLiteral(
        "Merci de me confirmer la disponibilité, le prix et le délai de livraison.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace velmor
