/*
 * Ties the program to Windows: its console output, COM on the main thread and the theme of the
 * title bar. The theme is read from the registry and handed to the window manager once at the
 * start, then again from a native event filter that lives as long as the window. On other systems
 * the same functions are empty, so callers need no platform checks.
 */
#include "system_integration.h"

#include <QWindow>

#ifdef Q_OS_WIN

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <optional>

#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>

namespace velmor::host {

namespace {

// Not named in older SDK and MinGW headers.
constexpr DWORD immersiveDarkModeAttribute = 20;

// The user's application theme: true for dark, false for light, nothing when
// the value cannot be read.
std::optional<bool> appsUseDarkTheme()
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    // RRF_RT_REG_DWORD makes the call fail on a value of another type, so `light` counts only
    // after ERROR_SUCCESS.
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

void applyTitleBarTheme(QWindow &window)
{
    const std::optional<bool> dark = appsUseDarkTheme();
    if (!dark)
        return;
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window.winId()), immersiveDarkModeAttribute,
                          &value, sizeof(value));
}

// Windows announces a theme change to top-level windows as a colourisation change.
class ThemeWatcher : public QAbstractNativeEventFilter
{
public:
    explicit ThemeWatcher(QWindow &window)
        : m_window(&window)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // `m_window` turns null by itself when the window is destroyed.
        if (eventType != "windows_generic_MSG" || !m_window)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED
            && msg->hwnd == reinterpret_cast<HWND>(m_window->winId()))
            applyTitleBarTheme(*m_window);
        // False even after a match, so that Qt still handles the message itself.
        return false;
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

void attachConsole()
{
    // AttachConsole fails when the parent has no console; only then does a debugger bring a new
    // one.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || (IsDebuggerPresent() && AllocConsole())) {
        FILE *stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
}

ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    // Only a successful CoInitializeEx may be balanced; S_FALSE, for COM already initialised on
    // this thread, counts as success too.
    if (m_initialised)
        CoUninitialize();
}

void followSystemTheme(QWindow &window)
{
    applyTitleBarTheme(window);
    auto *watcher = new ThemeWatcher(window);
    QCoreApplication::instance()->installNativeEventFilter(watcher);
    // The application does not own its filters, so the window's end removes and frees this one.
    QObject::connect(&window, &QObject::destroyed, [watcher] {
        QCoreApplication::instance()->removeNativeEventFilter(watcher);
        delete watcher;
    });
}

} // namespace velmor::host

#else

namespace velmor::host {

void attachConsole() { }

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

void followSystemTheme(QWindow &) { }

} // namespace velmor::host

#endif
