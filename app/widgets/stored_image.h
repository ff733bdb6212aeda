#pragma once

#include "main.h"

#include <QString>

namespace velmor {

// An image kept as Base64 text (a setting, a signature) as an address an
// Image item shows; empty when there is none or the text is not Base64 of a
// readable image, so that the caller shows its placeholder.
VELMOR_APP_EXPORT QString storedImageAddress(const QString &base64);

} // namespace velmor
