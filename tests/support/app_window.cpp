/*
 * Runs the whole program inside a test and lets the test find its objects and send it keys. The
 * searches all rest on one walk of the object tree, descendants(), which joins QObject children,
 * visual child items and popup contents. The window and its data folder outlive the application
 * started on them, and lookups give null or an empty list when there is no root item.
 */
#include "app_window.h"

#include <QDir>

#include "qml_ui.h"
#include "startup.h"

#include <QDir>
#include <QQmlEngine>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace velmor::test {

QList<QObject *> descendants(QObject *root)
{
    QList<QObject *> found;
    // An item is often both a QObject child and a visual child; `seen` lists it once and stops the
    // walk from going round in circles. `root` is in it from the start, so it is never part of the
    // result.
    QSet<QObject *> seen {root};
    QList<QObject *> waiting {root};
    const auto visit = [&](QObject *object) {
        if (object && !seen.contains(object)) {
            seen.insert(object);
            found << object;
            waiting << object;
        }
    };
    while (!waiting.isEmpty()) {
        // Taken from the front, so the walk goes level by level and findDescendant() meets the
        // object nearest to `root` first.
        QObject *object = waiting.takeFirst();
        for (QObject *child : object->children())
            visit(child);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                visit(child);
        }
        if (object->inherits("QQuickPopup")) {
            // The popup's own item holds its header, footer and content.
            auto *content = object->property("contentItem").value<QQuickItem *>();
            // Without a parent item the content itself is visited; a null content is ignored by
            // `visit`.
            visit(content && content->parentItem() ? content->parentItem() : content);
        }
    }
    return found;
}

QObject *findDescendant(QObject *root, const QString &name)
{
    for (QObject *object : descendants(root)) {
        if (object->objectName() == name)
            return object;
    }
    return nullptr;
}

QList<QQuickItem *> shown(QObject *root, const QString &name)
{
    QList<QQuickItem *> found;
    for (QObject *object : descendants(root)) {
        auto *candidate = qobject_cast<QQuickItem *>(object);
        if (candidate && object->objectName() == name && candidate->isVisible())
            found << candidate;
    }
    // Compared in scene coordinates, since the items may have different parents.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    return found;
}

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
}

AppWindow::AppWindow(const QSize &size, const QString &dataFolder)
    : m_dataFolder(dataFolder.isEmpty() ? m_folder.path() : dataFolder)
{
    // The program's catalogue download at start-up meets a closed local port,
    // never the maker's server.
    qputenv("VELMOR_SERVER_URL", "http://127.0.0.1:1");
    m_window.resize(size);
    m_application = Application::start(&m_window, m_dataFolder);
}

AppWindow::~AppWindow()
{
    // Deleted here, before the members go, because the application still uses `m_window` and the
    // data folder.
    delete m_application;
}

void AppWindow::shootIfAsked(const QString &name)
{
    const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300); // transitions
    m_window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QQuickItem *AppWindow::root() const
{
    return m_application ? m_application->rootItem() : nullptr;
}

QmlUi *AppWindow::ui() const
{
    return m_application
        ? m_application->engine()->singletonInstance<QmlUi *>(qmlTypeId("Velmor", 1, 0, "AppUi"))
        : nullptr;
}

QString AppWindow::dataFolder() const
{
    return m_dataFolder;
}

QObject *AppWindow::find(const QString &name) const
{
    return root() ? findDescendant(root(), name) : nullptr;
}

QList<QObject *> AppWindow::openPopups(const char *className) const
{
    QList<QObject *> popups;
    if (!root())
        return popups;
    for (QObject *object : descendants(root())) {
        if (object->inherits(className) && object->property("visible").toBool())
            popups << object;
    }
    return popups;
}

bool AppWindow::showAndWaitForFrame()
{
    // The spy listens before show(), or a frame swapped during it would be missed. In that case
    // wait() sees no further frame and may time out, and the list that is not empty still tells of
    // success.
    QSignalSpy frames(&m_window, &QQuickWindow::frameSwapped);
    m_window.show();
    return frames.wait(5000) || !frames.isEmpty();
}

void AppWindow::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(static_cast<QWindow *>(&m_window), Qt::Key(key), modifiers);
}

void AppWindow::type(const QString &text)
{
    // A character outside Latin-1 becomes 0 in toLatin1(), so `text` must keep to that set.
    for (QChar character : text)
        QTest::keyClick(static_cast<QWindow *>(&m_window), character.toLatin1());
}

} // namespace velmor::test
