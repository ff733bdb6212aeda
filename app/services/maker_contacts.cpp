/*
 * Puts the maker's contact details together from the build's UTF-8 configuration constants and,
 * for the sales number alone, the settings store, which is asked again at each call.
 */
#include "maker_contacts.h"

#include "config.h"
#include "settings.h"

namespace velmor {

MakerContacts MakerContacts::configured()
{
    const QString builtInSales = QString::fromUtf8(config::salesNumber);
    const QString sales = Settings::instance().get(QStringLiteral("zelmaq_sales_number"));
    return {sales.isEmpty() ? builtInSales : sales,    QString::fromUtf8(config::afterSalesNumber),
            QString::fromUtf8(config::contactEmail),   QString::fromUtf8(config::contactWeb),
            QString::fromUtf8(config::contactWebText), QString::fromUtf8(config::contactAddress)};
}

} // namespace velmor
