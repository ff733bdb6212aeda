#pragma once

#include <QtGlobal>

#if defined(VELMOR_APP_LIBRARY)
#define VELMOR_APP_EXPORT Q_DECL_EXPORT
#else
#define VELMOR_APP_EXPORT Q_DECL_IMPORT
#endif

namespace velmor {
// Registers the program's QML types; call before any engine loads a Velmor view.
VELMOR_APP_EXPORT void registerQmlTypes();
} // namespace velmor
