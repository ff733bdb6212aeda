#pragma once

#include "main.h"

#include <QString>

namespace velmor {

// An image kept as Base64 text (a setting, a signature) as an address an
// Image item shows; empty when there is none or the text is not Base64 of a
// readable image, so that the caller shows its placeholder.
VELMOR_APP_EXPORT QString storedImageAddress(const QString &base64);

// The largest photo a site keeps (a receipt, a report's photo), stored as
// taken: 4 000 000 bytes, as a person counts 4 Mo, not 4 MiB.
inline constexpr qsizetype maxSitePhotoBytes = 4'000'000;

} // namespace velmor
