#include "file_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <qcorosignal.h>

#include <stdexcept>

namespace velmor {

QStringList pickableExtensions(const FileFilter &filter)
{
    // The documents hold PNG and JPEG pictures only.
    if (filter.images)
        return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
    QStringList extensions;
    for (const QString &extension : filter.extensions)
        extensions << extension.toLower();
    return extensions;
}

QString nameFilter(const FileFilter &filter)
{
    const QStringList extensions = pickableExtensions(filter);
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    const QString title = filter.images ? QStringLiteral("Images")
                                        : extensions.join(QStringLiteral(", ")).toUpper();
    return QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' ')));
}

QList<PickedFile> readPickedFiles(const QStringList &paths)
{
    QList<PickedFile> files;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Impossible de lire « %1 » : %2")
                                         .arg(QFileInfo(path).fileName(), file.errorString())
                                         .toStdString());
        files << PickedFile {QFileInfo(path).fileName(), file.readAll()};
    }
    return files;
}

QCoro::Task<QStringList> DialogFilePicker::run(QFileDialog *dialog)
{
    const auto release = qScopeGuard([dialog] { dialog->deleteLater(); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

QCoro::Task<QList<PickedFile>> DialogFilePicker::pick(const FileFilter &filter, bool multiple)
{
    auto *dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(filter));
    co_return readPickedFiles(co_await run(dialog));
}

QCoro::Task<QString> DialogFilePicker::pickPath(const FileFilter &filter)
{
    auto *dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter(filter));
    const QStringList paths = co_await run(dialog);
    co_return paths.value(0);
}

QCoro::Task<QString> DialogFilePicker::pickSavePath(const QString &suggested,
                                                    const FileFilter &filter)
{
    auto *dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter(filter));
    const QStringList extensions = pickableExtensions(filter);
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.first());
    dialog->selectFile(suggested);
    const QStringList paths = co_await run(dialog);
    co_return paths.value(0);
}

} // namespace velmor
