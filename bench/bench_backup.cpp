// A copy of a well-used file: how long the worker takes to write it, and how
// long the UI thread is held back meanwhile.

#include "backup_service.h"
#include "db.h"
#include "store_data.h"
#include "store_reader.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <qcorotask.h>

#include <algorithm>
#include <functional>

using namespace velmor;

namespace {

constexpr int runs = 5;

// The worker's time for one copy of `source`, in milliseconds.
double copyTime(const QString &source, const QString &target)
{
    double elapsed = 0;
    QCoro::waitFor(runOnWorker([&] {
        QElapsedTimer timer;
        timer.start();
        BackupService::writeCopy(source, target);
        elapsed = timer.nsecsElapsed() / 1e6;
    }));
    return elapsed;
}

// The longest time the event loop of this thread went without turning while
// `run` ran it: a timer due every millisecond measures how late it comes.
double longestStall(const std::function<void()> &run)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    run();
    ticker.stop();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return std::max(0.0, longest / 1e6 - ticker.interval());
}

} // namespace

int main(int argc, char **argv)
{
    velmor::bench::useHostEnvironment();
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    bench::fillStore(folder);
    const QString source = AppDb::instance().filePath();
    const QString target = QDir(folder).filePath(QStringLiteral("copie.db"));

    QList<double> copies;
    QList<double> stalls;
    QList<double> idleStalls;
    BackupService service;
    for (int i = 0; i < bench::repeats(runs); ++i) {
        copies << copyTime(source, target);
        stalls << longestStall([&] { QCoro::waitFor(service.saveCopy(target)); });
        // The same wait without a copy: what the machine itself costs the loop.
        idleStalls << longestStall([&] {
            QEventLoop loop;
            QTimer::singleShot(int(copies.last()), &loop, &QEventLoop::quit);
            loop.exec();
        });
    }
    std::sort(copies.begin(), copies.end());
    bench::print("backup_copy", copies[copies.size() / 2]);
    bench::print("backup_ui_stall", *std::max_element(stalls.begin(), stalls.end()));
    bench::print("idle_ui_stall", *std::max_element(idleStalls.begin(), idleStalls.end()));
    bench::print("backup_file_size", QFileInfo(source).size() / 1e6, "MB");
    AppDb::instance().close();
    return 0;
}
