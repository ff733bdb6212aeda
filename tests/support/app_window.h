#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

namespace velmor {
class Application;
class QmlUi;
} // namespace velmor

namespace velmor::test {

// Every object under `root`: its QObject children, the child items of items
// (delegates of views have no QObject parent) and what popups show.
QList<QObject *> descendants(QObject *root);

// The first object under `root` named `name`, as descendants() finds them.
QObject *findDescendant(QObject *root, const QString &name);

// The items named `name` under `root` that are shown, top first.
QList<QQuickItem *> shown(QObject *root, const QString &name);

// The middle of `item`, in window coordinates (where a test clicks it).
QPoint centreOf(const QQuickItem *item);

// The whole program in an offscreen window, as the host starts it, on a fresh
// data folder (or on `dataFolder`). Gives the shell's items by object name and
// the program's Ui.
class AppWindow
{
public:
    explicit AppWindow(const QSize &size = {1280, 720}, const QString &dataFolder = {});
    ~AppWindow();
    AppWindow(const AppWindow &) = delete;
    AppWindow &operator=(const AppWindow &) = delete;

    QQuickWindow &window() { return m_window; }
    Application *application() const { return m_application; }
    QQuickItem *root() const;
    // The program's Ui (the AppUi singleton of its engine).
    QmlUi *ui() const;
    QString dataFolder() const;

    // The first object named `name` under the root, popups and the delegates
    // of views included.
    QObject *find(const QString &name) const;
    template<typename T> T *findAs(const QString &name) const
    {
        return qobject_cast<T *>(find(name));
    }
    // The popups on screen whose class inherits `className` (e.g. "QQuickDialog").
    QList<QObject *> openPopups(const char *className = "QQuickPopup") const;

    // Shows the window and waits for its first frame.
    bool showAndWaitForFrame();
    // Saves what the window shows as `name`.png in the folder named by
    // VELMOR_SCREENSHOTS, when there is one, for a look at it.
    void shootIfAsked(const QString &name);

    // A key (with its modifiers) as the person presses it in the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // `text` typed key by key (Latin-1 characters).
    void type(const QString &text);

private:
    QTemporaryDir m_folder;
    QString m_dataFolder;
    QQuickWindow m_window;
    QPointer<Application> m_application;
};

} // namespace velmor::test
