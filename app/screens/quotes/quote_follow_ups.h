#pragma once

#include "main.h"
#include "models.h"
#include "models_site.h"

#include <QString>

namespace velmor {

// The job site made from `quote`: named by its subject (else after the
// client, else after the number), planned, starting now, with the quote's
// total as budget in its currency.
VELMOR_APP_EXPORT Site siteFrom(const Quote &quote);

// The order sent to the maker: a greeting with the quote's number, one line
// per line of the quote taken from the maker's catalogue, the client when
// there is one, and the request for availability, price and delivery time.
// Empty when no line comes from the maker's catalogue.
VELMOR_APP_EXPORT QString orderMessage(const Quote &quote);

} // namespace velmor
