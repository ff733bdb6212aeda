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

} // namespace

void BackupSectionController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void BackupSectionController::setService(BackupService *service)
{
    if (m_service == service)
        return;
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        connect(m_service, &BackupService::copiesChanged, this,
                &BackupSectionController::copiesChanged);
        connect(m_service, &BackupService::lastFailureChanged, this,
                &BackupSectionController::failureChanged);
    }
    emit serviceChanged();
    emit copiesChanged();
    emit failureChanged();
}

QString BackupSectionController::lastCopyText() const
{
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

void BackupSectionController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<> BackupSectionController::saveNow()
{
    QPointer<BackupSectionController> self(this);
    const QString target = co_await m_ui->pickSavePath(
        BackupService::suggestedName(Clock::now().date()), backupFiles);
    if (!self || target.isEmpty())
        co_return;
    setBusy(true);
    try {
        co_await m_service->saveCopy(target);
        if (self)
            m_ui->toast(QStringLiteral("Sauvegarde enregistrée."));
    } catch (const std::exception &error) {
        if (self)
            m_ui->toast(refusalReason(error));
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> BackupSectionController::restoreBackup()
{
    QPointer<BackupSectionController> self(this);
    const QString file = co_await m_ui->pickFilePath(backupFiles);
    if (!self || file.isEmpty())
        co_return;
    setBusy(true);
    try {
        StagedBackup backup = co_await m_service->stage(file);
        if (!self)
            co_return;
        const bool confirmed = co_await m_ui->confirm(
            backup.description()
                + QStringLiteral("\n\nRemplacer les données actuelles par cette sauvegarde ?"),
            QStringLiteral("Restaurer"));
        if (self && confirmed) {
            co_await m_service->restore(std::move(backup));
            if (self)
                m_ui->toast(QStringLiteral("Sauvegarde restaurée."));
        }
    } catch (const std::exception &error) {
        if (self)
            m_ui->toast(refusalReason(error));
    }
    if (self)
        setBusy(false);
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
    saveNow();
}

void BackupSectionController::restoreClicked()
{
    restoreBackup();
}

} // namespace velmor
