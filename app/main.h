#pragma once

#include <QtGlobal>

#if defined(VELMOR_APP_LIBRARY)
#define VELMOR_APP_EXPORT Q_DECL_EXPORT
#else
#define VELMOR_APP_EXPORT Q_DECL_IMPORT
#endif

class QQmlEngine;
class QQuickWindow;

namespace velmor {
// Registers the program's QML types; call before any engine loads a Velmor view.
// Later calls do nothing.
VELMOR_APP_EXPORT void registerQmlTypes();

// Makes `engine` able to load the program's QML (the module's import path) and
// to draw its icons (the icon font).
VELMOR_APP_EXPORT void prepareEngine(QQmlEngine &engine);

// Names the running program after the company and product of the host's
// version block, which place the user's data folder; the person still sees
// "Velmor Devis" (the display name).
VELMOR_APP_EXPORT void nameProgram();
} // namespace velmor

// The entry point the host program calls once its QApplication exists and its
// main window (hidden, titled and placed by the host) is made. It opens the
// store, loads the settings and fills `window` with the program, or with the
// start-up error window when that fails; the content is complete on return, so
// the host shows the window then and the first frame it draws is the program.
// Returns 0 when the window has content (also the error window), non-zero when
// nothing could be shown. The arguments are the command line's; they are not
// used. Everything is released when the application quits.
extern "C" VELMOR_APP_EXPORT int velmor_main(QQuickWindow *window, int argc, char **argv);
