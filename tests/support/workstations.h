#pragma once

#include <QList>
#include <QProcess>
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

// Lets the ready workstations go, at once: written to each now, not when
// each one is waited for.
void letGo(const QList<std::shared_ptr<QProcess>> &workstations);

} // namespace velmor::test
