#include "background_work.h"

#include "backup_service.h"
#include "sync_service.h"
#include "ui.h"
#include "update_service.h"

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

// The dialog goes over whatever page is shown by then. The address is opened
// only when the person accepts; the launcher's answer is not reported.
QCoro::Task<> offerUpdate(QPointer<Ui> ui, QPointer<UpdateService> updates)
{
    if (!updates)
        co_return;
    const std::optional<UpdateInfo> update = co_await updates->check();
    if (!update || !ui)
        co_return;
    const QVariantMap texts {{QStringLiteral("title"), update->title()},
                             {QStringLiteral("message"), update->message()}};
    const QVariant accepted = co_await ui->open(QStringLiteral("UpdateDialog"), texts);
    if (ui && accepted.toBool())
        ui->openLink(QUrl(update->url));
}

// A failure is kept for the settings page, never shown at start-up. A copy
// or a restore the person started already has the turn: the next run copies.
QCoro::Task<> copyStoreQuietly(QPointer<BackupService> backup)
{
    if (!backup || !backup->begin(BackupWork::copy))
        co_return;
    co_await backup->makeDailyCopyIfDue();
    if (backup)
        backup->finish();
}

} // namespace

QList<BackgroundWork::Step> shellBackgroundSteps(Ui &ui, SyncService &sync, UpdateService &updates,
                                                 BackupService &backup)
{
    return {
        [sync = QPointer(&sync)] { return downloadCatalogQuietly(sync); },
        [backup = QPointer(&backup)] { return copyStoreQuietly(backup); },
        [ui = QPointer(&ui), updates = QPointer(&updates)] { return offerUpdate(ui, updates); }};
}

} // namespace velmor
