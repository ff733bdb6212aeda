/*
 * Holds the fixed currency table and looks entries up in it by code. The table is built once, on
 * first use, and handed out by constant reference, so its order and content stay the same for the
 * whole run. currencyOf() scans it and makes up an entry for a code it does not find, so callers
 * get a usable number of decimals without an error path.
 */
#include "currencies.h"

#include <algorithm>

namespace velmor {

QString Currency::label() const
{
    return code + QStringLiteral(" – ") + name;
}

const QList<Currency> &currencies()
{
    // The last number of a row is how many decimals money() shows and quotes round to: 1234.5 is
    // written "1 234,50 USD" but "1 235 CDF", and TND gets three decimals. Changing it also
    // changes the amounts of quotes already stored in that currency, since they are computed again
    // from their fields.
    static const QList<Currency> table {
        {QStringLiteral("USD"), QStringLiteral("Dollar américain"), 2},
        {QStringLiteral("CDF"), QStringLiteral("Franc congolais"), 0},
        {QStringLiteral("EUR"), QStringLiteral("Euro"), 2},
        {QStringLiteral("XAF"), QStringLiteral("Franc CFA (CEMAC)"), 0},
        {QStringLiteral("XOF"), QStringLiteral("Franc CFA (UEMOA)"), 0},
        {QStringLiteral("RWF"), QStringLiteral("Franc rwandais"), 0},
        {QStringLiteral("BIF"), QStringLiteral("Franc burundais"), 0},
        {QStringLiteral("UGX"), QStringLiteral("Shilling ougandais"), 0},
        {QStringLiteral("KES"), QStringLiteral("Shilling kényan"), 2},
        {QStringLiteral("TZS"), QStringLiteral("Shilling tanzanien"), 0},
        {QStringLiteral("ZMW"), QStringLiteral("Kwacha zambien"), 2},
        {QStringLiteral("AOA"), QStringLiteral("Kwanza angolais"), 2},
        {QStringLiteral("NGN"), QStringLiteral("Naira nigérian"), 2},
        {QStringLiteral("GHS"), QStringLiteral("Cedi ghanéen"), 2},
        {QStringLiteral("ZAR"), QStringLiteral("Rand sud-africain"), 2},
        {QStringLiteral("MAD"), QStringLiteral("Dirham marocain"), 2},
        {QStringLiteral("DZD"), QStringLiteral("Dinar algérien"), 2},
        {QStringLiteral("TND"), QStringLiteral("Dinar tunisien"), 3},
        {QStringLiteral("EGP"), QStringLiteral("Livre égyptienne"), 2},
        {QStringLiteral("ETB"), QStringLiteral("Birr éthiopien"), 2},
        {QStringLiteral("GNF"), QStringLiteral("Franc guinéen"), 0},
        {QStringLiteral("MGA"), QStringLiteral("Ariary malgache"), 0},
        {QStringLiteral("KMF"), QStringLiteral("Franc comorien"), 0},
        {QStringLiteral("DJF"), QStringLiteral("Franc djiboutien"), 0},
        {QStringLiteral("HTG"), QStringLiteral("Gourde haïtienne"), 2},
        {QStringLiteral("GBP"), QStringLiteral("Livre sterling"), 2},
        {QStringLiteral("CHF"), QStringLiteral("Franc suisse"), 2},
        {QStringLiteral("CAD"), QStringLiteral("Dollar canadien"), 2},
        {QStringLiteral("CNY"), QStringLiteral("Yuan chinois"), 2},
        {QStringLiteral("INR"), QStringLiteral("Roupie indienne"), 2},
        {QStringLiteral("AED"), QStringLiteral("Dirham des Émirats"), 2},
        {QStringLiteral("SAR"), QStringLiteral("Riyal saoudien"), 2},
        {QStringLiteral("TRY"), QStringLiteral("Livre turque"), 2},
        {QStringLiteral("BRL"), QStringLiteral("Réal brésilien"), 2},
        {QStringLiteral("JPY"), QStringLiteral("Yen japonais"), 0},
    };
    return table;
}

Currency currencyOf(const QString &code)
{
    const QList<Currency> &table = currencies();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Currency &currency) {
        return currency.code == code;
    });
    // An unknown code such as "ABC" serves as its own name, so its label() is "ABC – ABC". An
    // empty code ends here too, because no row has one.
    return found == table.end() ? Currency {code, code, 2} : *found;
}

} // namespace velmor
