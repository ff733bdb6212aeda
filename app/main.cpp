#include "main.h"

#include "config.h"
#include "startup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

void qml_register_types_Velmor();

namespace velmor {

namespace {

// The font the Icon item draws with. The font database is the process's, so
// one registration serves every engine.
void registerIconFont()
{
    static const bool registered = [] {
        const QString file = QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf");
        if (QFontDatabase::addApplicationFont(file) >= 0)
            return true;
        qWarning("Police des icônes illisible : %s", qUtf8Printable(file));
        return false;
    }();
    Q_UNUSED(registered);
}

} // namespace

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
    registerIconFont();
}

void nameProgram()
{
    QCoreApplication::setOrganizationName(QString::fromUtf8(config::companyName));
    QCoreApplication::setApplicationName(QString::fromUtf8(config::productName));
    // Also what a window title falls back to, and what the platform adds to
    // the titles of the program's other windows.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmor Devis"));
}

} // namespace velmor

int velmor_main(QQuickWindow *window, int, char **)
{
    velmor::nameProgram();
    velmor::Application *app = velmor::Application::start(window);
    if (!app)
        return 1;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app, &QObject::deleteLater);
    return 0;
}
