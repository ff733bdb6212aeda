#include "main.h"

#include "startup.h"

#include <QCoreApplication>
#include <QQmlEngine>

void qml_register_types_Velmor();

namespace velmor {

void registerQmlTypes()
{
    static const bool registered = [] {
        qml_register_types_Velmor();
        return true;
    }();
    Q_UNUSED(registered);
}

void prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace velmor

int velmor_main(QQuickWindow *window, int, char **)
{
    velmor::Application *app = velmor::Application::start(window);
    if (!app)
        return 1;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, &QObject::deleteLater);
    return 0;
}
