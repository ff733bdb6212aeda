#pragma once

#include "main.h"

#include <QString>

namespace velmor {

// How the maker, ZELMAQ, is reached: the build's configuration values.
struct VELMOR_APP_EXPORT MakerContacts
{
    QString salesNumber; // international digits without "+"
    QString afterSalesNumber; // same form
    QString email;
    QString website; // an https address
    QString websiteText; // the web site as shown
    QString address; // one line

    // The build's values, except the sales number: the setting
    // "zelmaq_sales_number" replaces it when it is not empty, for orders and
    // the contact page alike.
    static MakerContacts configured();
};

} // namespace velmor
