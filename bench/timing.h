#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace velmor::bench {

// The test suite runs every benchmark once with VELMOR_BENCH_QUICK set: small
// data and one run of each figure, so that a benchmark that can no longer run
// fails the suite. Its figures mean nothing.
inline bool quick()
{
    static const bool quick = !qEnvironmentVariableIsEmpty("VELMOR_BENCH_QUICK");
    return quick;
}

// How many times a figure is measured: `runs`, or once in quick mode.
inline int repeats(int runs)
{
    return quick() ? 1 : runs;
}

// How many rows a benchmark makes: `count`, or a hundredth of it (at least
// one, unless none) in quick mode.
inline int sized(int count)
{
    return quick() && count > 0 ? qMax(1, count / 100) : count;
}

// Runs `prepare` then `work` `runs` times (once in quick mode) and gives the median wall time of
// `work` in milliseconds.
inline double medianMs(int runs, const std::function<void()> &prepare,
                       const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < repeats(runs); ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `work` `runs` times (once in quick mode) and gives the median wall time in milliseconds.
inline double medianMs(int runs, const std::function<void()> &work)
{
    return medianMs(
        runs, [] {}, work);
}

// The program's host names the local time zone once on Linux (see host/main.cpp);
// the benchmarks run the library the same way.
inline void useHostEnvironment()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

// One figure per line, as "name: value unit".
inline void print(const char *name, double value, const char *unit = "ms")
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}
inline void print(const QByteArray &name, double value, const char *unit = "ms")
{
    print(name.constData(), value, unit);
}

} // namespace velmor::bench
