#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmor::test {

// Other workstations are this test program started again with arguments of
// its own: each says it is ready, then waits to be let go, so that they all
// start acting at the same moment.

// In such a workstation: says "ready" and waits for the line that lets it
// go; false when its input closed first.
bool readyThenWaitForGo();

// Starts this test program with `arguments` as another workstation, and
// waits until it says it is ready.
std::shared_ptr<QProcess> startedWorkstation(const QStringList &arguments);

// Starts `count` workstations with `arguments`, lets them go at once and
// waits up to `timeout` ms for each to end. Empty when every one ended well;
// else what went wrong: one that did not end in time, or the error output of
// one that failed.
QString workTogether(int count, const QStringList &arguments, int timeout);

} // namespace velmor::test
