#pragma once

class QWindow;

namespace velmor::host {

// What the program does with the operating system around its window. Only
// Windows needs any of it; elsewhere these do nothing.

// Started from a command prompt, the program writes to that prompt; started
// under a debugger without one, it gets a console of its own.
void attachConsole();

// COM for the main thread, as a single-threaded apartment, for the life of
// the object (the system share window and the file dialogs use it).
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    bool m_initialised = false;
};

// Makes the window's title bar follow the user's light or dark application
// theme, now and whenever the user changes it.
void followSystemTheme(QWindow &window);

} // namespace velmor::host
