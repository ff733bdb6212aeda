#include "background_work.h"

#include "backup_service.h"
#include "sync_service.h"
#include "ui.h"

#include <QPointer>

namespace velmor {

BackgroundWork::BackgroundWork(QList<Step> steps, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{
}

void BackgroundWork::start()
{
    if (m_started)
        return;
    m_started = true;
    run();
}

bool BackgroundWork::isStarted() const
{
    return m_started;
}

bool BackgroundWork::isFinished() const
{
    return m_finished;
}

QCoro::Task<> BackgroundWork::run()
{
    // The steps are copied: the object may go away while a step is awaited.
    const QList<Step> steps = m_steps;
    QPointer<BackgroundWork> self(this);
    for (const Step &step : steps) {
        co_await step();
        if (!self)
            co_return;
    }
    m_finished = true;
    emit finished();
}

namespace {

// At start-up the outcome is not shown: the catalogue screen tells it when
// the person asks for a download.
QCoro::Task<> downloadCatalogQuietly(QPointer<SyncService> sync)
{
    if (sync)
        co_await sync->syncCatalogFile();
}

// A failure is kept for the settings page, never shown at start-up.
QCoro::Task<> copyStoreQuietly(QPointer<BackupService> backup)
{
    if (backup)
        co_await backup->makeDailyCopyIfDue();
}

} // namespace

QList<BackgroundWork::Step> shellBackgroundSteps(Ui &, SyncService &sync, BackupService &backup)
{
    // The update check (with its dialog) comes between the download and the copy.
    return {[sync = QPointer(&sync)] { return downloadCatalogQuietly(sync); },
            [backup = QPointer(&backup)] { return copyStoreQuietly(backup); }};
}

} // namespace velmor
