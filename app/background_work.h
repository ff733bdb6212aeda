#pragma once

#include "main.h"

#include <QList>
#include <QObject>
#include <qcorotask.h>

#include <functional>

namespace velmor {

class BackupService;
class SyncService;
class Ui;
class UpdateService;

// The shell's work in the background, run once per run after the shell is on
// screen: each step is awaited before the next starts, and a step reports its
// own failures (none reaches the shell). The interface stays usable meanwhile.
class VELMOR_APP_EXPORT BackgroundWork : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>()>;

    explicit BackgroundWork(QList<Step> steps, QObject *parent = nullptr);

    // Starts the steps; later calls do nothing.
    void start();
    bool isStarted() const;
    bool isFinished() const;

signals:
    void finished();

private:
    QCoro::Task<> run();

    QList<Step> m_steps;
    bool m_started = false;
    bool m_finished = false;
};

// The program's background steps, in their order: the maker's catalogue
// download through `sync`, which shows nothing, then the daily copy of the
// store through `backup`, which shows nothing either, then the update check
// through `updates`, which shows the update dialog through `ui` when a newer
// version is offered. The copy never waits for the person's answer to it.
VELMOR_APP_EXPORT QList<BackgroundWork::Step>
shellBackgroundSteps(Ui &ui, SyncService &sync, UpdateService &updates, BackupService &backup);

} // namespace velmor
