#include "main_window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QRect>
#include <QWindow>

namespace velmor::host {

namespace {

const QRect outerRect(10, 10, 1280, 720);

// Qt sizes a window by its client area, while the first window is given by
// its outer rectangle. The frame is known once the native window exists; a
// window manager that adds it only when the window is mapped (X11) makes it
// count as none.
void placeOuterRect(QWindow &window, const QRect &outer)
{
    window.create();
    window.resize(outer.size().shrunkBy(window.frameMargins()));
    window.setFramePosition(outer.topLeft());
}

} // namespace

void prepareMainWindow(QWindow &window)
{
    // Given to the application, so that the print and file dialogs have it
    // too. On Windows the IDI_ICON1 resource is only the executable's icon
    // and the window class's fallback.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/velmor.ico")));
    window.setTitle(QStringLiteral("Velmor Devis"));
    placeOuterRect(window, outerRect);
}

} // namespace velmor::host
