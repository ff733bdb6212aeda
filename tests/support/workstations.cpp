/*
 * Runs copies of the test program side by side and makes them begin together. The parent starts
 * them one by one, each wait ending on the child's first output, and writes the starting line only
 * once the last has reported, so the order of launching gives no head start.
 */
#include "workstations.h"

#include <QCoreApplication>

#include <cstdio>

namespace velmor::test {

namespace {

// Lets the ready workstations go, at once: written to each now, not when
// each one is waited for.
void letGo(const QList<std::shared_ptr<QProcess>> &workstations)
{
    for (const auto &process : workstations) {
        process->write("go\n");
        if (!process->waitForBytesWritten())
            qFatal("a workstation did not read its go");
    }
}

} // namespace

bool readyThenWaitForGo()
{
    std::printf("ready\n");
    // A piped stdout is buffered in full: unflushed, the word would stay in the child and the
    // parent would give up after 30 s.
    std::fflush(stdout);
    char go[8];
    return std::fgets(go, sizeof go, stdin) != nullptr;
}

std::shared_ptr<QProcess> startedWorkstation(const QStringList &arguments)
{
    auto process = std::make_shared<QProcess>();
    process->start(QCoreApplication::applicationFilePath(), arguments);
    if (!process->waitForStarted() || !process->waitForReadyRead(30'000))
        qFatal("the other workstation did not start");
    return process;
}

QString workTogether(int count, const QStringList &arguments, int timeout)
{
    QList<std::shared_ptr<QProcess>> workstations;
    for (int i = 0; i < count; ++i)
        workstations << startedWorkstation(arguments);
    letGo(workstations);
    for (const auto &process : workstations) {
        if (!process->waitForFinished(timeout))
            return QStringLiteral("a workstation did not end within %1 ms").arg(timeout);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            return QString::fromLocal8Bit(process->readAllStandardError());
    }
    return {};
}

} // namespace velmor::test
