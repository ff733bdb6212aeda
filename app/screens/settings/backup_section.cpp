/*
 * Feeds a settings panel about copies of the store and runs its two long jobs, saving a copy and
 * restoring one. The texts are computed on demand, and the service's change signals are passed on
 * as the controller's own so that bindings read them again. Both jobs take the same path: refuse
 * if work already runs, ask for a file, refuse again, mark the service with begin, do the work,
 * then call finish and toast the outcome. The busy state lives in the service, so another section
 * on the same service sees it too.
 */
#include "backup_section.h"

#include "backup_service.h"
#include "clock.h"
#include "db.h"
#include "format.h"

#include <QDir>

#include <exception>

namespace velmor {

namespace {

const FileFilter backupFiles {{QStringLiteral("db")}};

// Says so when a copy or a restore already runs; true then.
bool toldBusy(const BackupService &service, Ui &ui)
{
    if (service.work() == BackupWork::none)
        return false;
    ui.toast(service.workText() + QStringLiteral(" Attendez la fin avant d’en lancer une autre."));
    return true;
}

} // namespace

void BackupSectionController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

// Moves the signal connections from the old service to the new one. Null is accepted: the section
// then reads as idle, with no failure and no work text.
void BackupSectionController::setService(BackupService *service)
{
    if (m_service == service)
        return;
    // Otherwise the replaced service would go on triggering updates here, and setting it again
    // later would connect its signals twice.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        connect(m_service, &BackupService::copiesChanged, this,
                &BackupSectionController::copiesChanged);
        connect(m_service, &BackupService::lastFailureChanged, this,
                &BackupSectionController::failureChanged);
        connect(m_service, &BackupService::workChanged, this,
                &BackupSectionController::busyChanged);
    }
    // The new service may already be at work or have a failure to tell, so bindings are refreshed
    // now rather than at its next signal.
    emit serviceChanged();
    emit busyChanged();
    emit copiesChanged();
    emit failureChanged();
}

QString BackupSectionController::lastCopyText() const
{
    // Asked of the class, not of m_service, so the text is there even before a service is set.
    const std::optional<QDateTime> last = BackupService::lastAutomaticCopy();
    if (!last)
        return QStringLiteral("Aucune copie automatique pour l’instant.");
    return QStringLiteral("Dernière copie automatique : %1 à %2")
        .arg(fmtDate(*last), last->toString(QStringLiteral("HH:mm")));
}

QString BackupSectionController::folderText() const
{
    return QDir::toNativeSeparators(BackupService::folder());
}

QString BackupSectionController::failureText() const
{
    if (!m_service || m_service->lastFailure().isEmpty())
        return {};
    return QStringLiteral("La dernière copie automatique a échoué : ") + m_service->lastFailure();
}

bool BackupSectionController::isBusy() const
{
    return m_service && m_service->work() != BackupWork::none;
}

bool BackupSectionController::onServer() const
{
    return AppDb::instance().address().isServer();
}

QString BackupSectionController::workText() const
{
    return m_service ? m_service->workText() : QString();
}

// The work goes on without the page: after each wait it needs only the
// program's Ui and service, never this controller.
QCoro::Task<> BackupSectionController::saveNow()
{
    // Local copies live in the coroutine's frame, whereas m_ui and m_service would be read through
    // a controller that may be gone after a wait. A QPointer turns null when its object is
    // destroyed, hence the new tests after each one.
    const QPointer<Ui> ui = m_ui;
    const QPointer<BackupService> service = m_service;
    if (!ui || !service || toldBusy(*service, *ui))
        co_return;
    const QString target
        = co_await ui->pickSavePath(BackupService::suggestedName(Clock::now().date()), backupFiles);
    // Asked again because other work may have started while the dialog was open. No wait separates
    // this test from begin, so nothing else on this thread can slip in between.
    if (!ui || !service || target.isEmpty() || toldBusy(*service, *ui))
        co_return;
    service->begin(BackupWork::copy);
    QString outcome = QStringLiteral("Sauvegarde enregistrée.");
    try {
        co_await service->saveCopy(target);
    } catch (const std::exception &error) {
        // The failure becomes the text to show instead of leaving the coroutine, so finish below
        // runs on both paths.
        outcome = refusalReason(error);
    }
    if (service)
        service->finish();
    if (ui)
        ui->toast(outcome);
}

QCoro::Task<> BackupSectionController::restoreBackup()
{
    const QPointer<Ui> ui = m_ui;
    const QPointer<BackupService> service = m_service;
    if (!ui || !service || toldBusy(*service, *ui))
        co_return;
    const QString file = co_await ui->pickFilePath(backupFiles);
    if (!ui || !service || file.isEmpty() || toldBusy(*service, *ui))
        co_return;
    service->begin(BackupWork::check);
    // Stays unset when the person declines: nothing is toasted then, but finish is still called.
    std::optional<QString> outcome;
    try {
        // Staging comes before the question because the question is built from what the staged
        // backup reports about itself.
        StagedBackup backup = co_await service->stage(file);
        // What the backup holds, then what the restore takes away of what
        // was issued since (numbers that will not be given again).
        QString question = backup.description();
        const QString removed = removedDocumentsText(backup.removed());
        if (!removed.isEmpty())
            question += QStringLiteral("\n\n") + removed;
        question += QStringLiteral("\n\nRemplacer les données actuelles par cette sauvegarde ?");
        bool confirmed = false;
        if (ui)
            confirmed = co_await ui->confirm(question, QStringLiteral("Restaurer"));
        // The service is tested again, as the confirmation may have stayed open for long. Without
        // a yes, the staged backup is simply destroyed at the end of this block.
        if (confirmed && service) {
            service->moveTo(BackupWork::restore);
            co_await service->restore(std::move(backup));
            outcome = QStringLiteral("Sauvegarde restaurée.");
        }
    } catch (const std::exception &error) {
        outcome = refusalReason(error);
    }
    if (service)
        service->finish();
    if (ui && outcome)
        ui->toast(*outcome);
}

void BackupSectionController::openFolderClicked()
{
    const QString folder = BackupService::folder();
    // Before the first copy the folder does not exist yet; the file manager
    // then shows it empty rather than refusing.
    QDir().mkpath(folder);
    if (!m_ui->openLink(QUrl::fromLocalFile(folder)))
        m_ui->toast(QStringLiteral("Impossible d'ouvrir le dossier « %1 ».")
                        .arg(QDir::toNativeSeparators(folder)));
}

void BackupSectionController::saveNowClicked()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and goes on after its
    // handle is destroyed.
    saveNow();
}

void BackupSectionController::restoreClicked()
{
    restoreBackup();
}

} // namespace velmor
