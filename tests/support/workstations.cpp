#include "workstations.h"

#include <QCoreApplication>

#include <cstdio>

namespace velmor::test {

bool readyThenWaitForGo()
{
    std::printf("ready\n");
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

void letGo(const QList<std::shared_ptr<QProcess>> &workstations)
{
    for (const auto &process : workstations) {
        process->write("go\n");
        if (!process->waitForBytesWritten())
            qFatal("a workstation did not read its go");
    }
}

} // namespace velmor::test
