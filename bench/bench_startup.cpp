// Time from process start to the first frame of the program's window: with a
// data file that holds nothing yet, with a well-used file, with a file of one
// screenful of quotes (what drawing the list's rows costs, whatever the size
// of the file), and for a bare Qt Quick window with one label in the same
// style, started the same way (the floor).
//
// Each run starts a new process offscreen and waits for the "first frame" line
// the host writes when VELMOR_QUIT_AFTER_FIRST_FRAME is set; the process then
// closes its window and ends, outside the measured time.

#include "store_data.h"
#include "timing.h"

#include "config.h"
#include "db.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int runs = 15;
constexpr char bareSwitch[] = "--bare-window";

// The anchor: what any Qt Quick program pays for its first frame.
int runBareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's style: the anchor pays for the same toolkit.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickWindow window;
    window.setTitle(QStringLiteral("Velmor Devis"));
    window.setGeometry(10, 10, 1280, 720);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick.Controls\nLabel { text: \"Velmor Devis\" }", QUrl());
    auto *label = qobject_cast<QQuickItem *>(component.create());
    if (!label)
        return 1;
    label->setParentItem(window.contentItem());
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
            window.close();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window.show();
    const int code = app.exec();
    delete label;
    return code;
}

// Milliseconds from starting `program` to its "first frame" line; negative
// when it never came.
double timeToFirstFrame(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    environment.insert(QStringLiteral("VELMOR_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    // The catalogue download after the first frame meets a closed local port.
    environment.insert(QStringLiteral("VELMOR_SERVER_URL"), QStringLiteral("http://127.0.0.1:1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray out;
    while (!out.contains("first frame\n") && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    return out.contains("first frame\n") ? elapsed : -1;
}

struct Start
{
    const char *name;
    QString program;
    QStringList arguments;
    QString home;
    QList<double> times;
};

// The starts take turns, so that whatever else the machine does weighs on
// all of them alike.
void measure(QList<Start> &starts)
{
    for (Start &start : starts)
        timeToFirstFrame(start.program, start.arguments, start.home); // disk cache, data file
    for (int round = 0; round < velmor::bench::repeats(runs); ++round) {
        for (Start &start : starts) {
            const double time = timeToFirstFrame(start.program, start.arguments, start.home);
            if (time < 0) {
                std::fprintf(stderr, "%s never drew its first frame\n", start.name);
                std::exit(1);
            }
            start.times << time;
        }
    }
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A data folder where the program finds a file of `size`.
void fillHome(const QTemporaryDir &home, const velmor::bench::StoreSize &size)
{
    // The program's own folder names, as the host's version block gives them.
    const QString folder = QStringLiteral(VELMOR_COMPANY_NAME "/" VELMOR_PRODUCT_NAME);
    velmor::bench::fillStore(QDir(home.path()).filePath(folder), size);
    velmor::AppDb::instance().close();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], bareSwitch) == 0)
        return runBareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const QString host
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmor"));

    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    QTemporaryDir screenfulHome;
    QTemporaryDir bareHome;
    fillHome(fullHome, {});
    fillHome(screenfulHome, {.clients = 20, .quotes = 20, .products = 0, .sites = 0});

    QList<Start> starts {
        {"startup_empty", host, {}, emptyHome.path(), {}},
        {"startup_10k", host, {}, fullHome.path(), {}},
        {"startup_one_screen", host, {}, screenfulHome.path(), {}},
        {"bare_qt_quick",
         QCoreApplication::applicationFilePath(),
         {QString::fromLatin1(bareSwitch)},
         bareHome.path(),
         {}},
    };
    measure(starts);
    for (const Start &start : starts)
        velmor::bench::print(start.name, median(start.times));
    return 0;
}
