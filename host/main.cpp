#include "main_window.h"
#include "system_integration.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickWindow>

#include <cstdio>
#include <vector>

namespace {

// velmor_main of the application library (app/main.h).
using Entry = int (*)(QQuickWindow *window, int argc, char **argv);

int failToStart()
{
    std::fputs("Failed to create view controller.\n", stderr);
    return 1;
}

// For the start-up benchmark and the tests: with VELMOR_QUIT_AFTER_FIRST_FRAME
// set, the program says "first frame" on its standard output once the window
// has drawn its first frame, then closes the window as a person would.
void quitAfterFirstFrameIfAsked(QQuickWindow &window)
{
    if (qEnvironmentVariableIsEmpty("VELMOR_QUIT_AFTER_FIRST_FRAME"))
        return;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            window.close();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // Without TZ, glibc re-reads the zone file on every local-time conversion, and
    // the lists convert one stored date per row: the same zone, named once, is
    // several times faster on a long list.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
    velmor::host::attachConsole();
    const velmor::host::ComApartment com;
    // The library names the program (and so its data folder) itself.
    QApplication::setApplicationVersion(QStringLiteral("1.3.0+4"));
    QApplication app(argc, argv);

    QLibrary library(
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/velmor_app")));
    const auto entry = reinterpret_cast<Entry>(library.resolve("velmor_main"));
    if (!entry)
        return failToStart();

    // The command line without the program, in UTF-8 (Qt reads the Windows
    // command line in UTF-16).
    std::vector<QByteArray> arguments;
    for (const QString &argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toUtf8());
    std::vector<char *> argumentPointers;
    for (QByteArray &argument : arguments)
        argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);

    QQuickWindow window;
    velmor::host::prepareMainWindow(window);
    velmor::host::followSystemTheme(window);
    if (entry(&window, int(arguments.size()), argumentPointers.data()) != 0)
        return failToStart();
    // The library has filled the window: its first frame is the program.
    quitAfterFirstFrameIfAsked(window);
    window.show();
    return app.exec();
}
