#pragma once

#include "main.h"

#include <QStringList>
#include <QUrl>

namespace velmor {

// The file of the QML component `name` of the module (e.g. "QuoteEditScreen"),
// or an empty URL when the module has no such component.
VELMOR_APP_EXPORT QUrl componentUrl(const QString &name);

// The names of all QML components of the module, in no particular order.
VELMOR_APP_EXPORT QStringList componentNames();

// Whether the component `name` is a singleton (its file starts with "pragma Singleton").
VELMOR_APP_EXPORT bool isSingletonComponent(const QString &name);

} // namespace velmor
