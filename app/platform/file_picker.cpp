/*
 * Chooses files through QFileDialog and gets their contents ready for use. Each picking method
 * builds a dialog with newDialog and hands it to run, which shows it, suspends until it finishes,
 * remembers the folder and has the dialog deleted; pick then loads the bytes. The free functions
 * turn a FileFilter into the dialog's filter text, read files whole and convert pictures to PNG or
 * JPEG. m_folder is the state carried from one dialog to the next.
 */
#include "file_picker.h"

#include "standard_dirs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <qcorosignal.h>

#include <stdexcept>

namespace velmor {

QStringList pickableExtensions(const FileFilter &filter)
{
    QStringList extensions;
    if (filter.images) {
        // A PDF is a document, not a picture, though Qt can draw its first page.
        for (const QByteArray &format : QImageReader::supportedImageFormats()) {
            if (format != "pdf")
                extensions << QString::fromLatin1(format).toLower();
        }
        extensions.removeDuplicates();
        return extensions;
    }
    for (const QString &extension : filter.extensions)
        extensions << extension.toLower();
    return extensions;
}

PickedFile documentPicture(const PickedFile &file)
{
    QBuffer buffer;
    buffer.setData(file.bytes);
    QImageReader reader(&buffer);
    // The picture upright, as the camera meant it: the conversion drops the
    // orientation it noted.
    reader.setAutoTransform(true);
    // Detected from the content before anything is decoded, so a PNG or JPEG goes back with its
    // original bytes and name.
    const QByteArray format = reader.format();
    // The documents draw PNG and JPEG pictures only.
    if (format == "png" || format == "jpeg")
        return file;
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(
            QStringLiteral("« %1 » n’est pas une image lisible.").arg(file.name).toStdString());
    // JPEG has no alpha channel, so transparency decides the format. Only the last suffix is
    // replaced: an opaque scan.v2.webp becomes scan.v2.jpg.
    const bool transparent = image.hasAlphaChannel();
    PickedFile picture {QFileInfo(file.name).completeBaseName()
                            + (transparent ? QStringLiteral(".png") : QStringLiteral(".jpg")),
                        {}};
    QBuffer out(&picture.bytes);
    out.open(QIODevice::WriteOnly);
    // A receipt stays legible: JPEG at a high quality.
    image.save(&out, transparent ? "PNG" : "JPEG", transparent ? -1 : 90);
    return picture;
}

QString nameFilter(const FileFilter &filter)
{
    const QStringList extensions = pickableExtensions(filter);
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    // Both cases are listed because a dialog may match patterns case-sensitively: csv gives *.csv
    // *.CSV.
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
        // One unreadable file fails the whole call; those already read are dropped with the list.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Impossible de lire « %1 » : %2")
                                         .arg(QFileInfo(path).fileName(), file.errorString())
                                         .toStdString());
        files << PickedFile {QFileInfo(path).fileName(), file.readAll()};
    }
    return files;
}

DialogFilePicker::DialogFilePicker(const StandardDirs &dirs)
    : m_folder(dirs.documents())
{
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        m_folder = QDir::homePath();
}

// The dialog has no parent, so nothing deletes it until it is passed to run.
QFileDialog *DialogFilePicker::newDialog(QFileDialog::AcceptMode accept,
                                         QFileDialog::FileMode files,
                                         const FileFilter &filter) const
{
    auto *dialog = new QFileDialog;
    dialog->setAcceptMode(accept);
    dialog->setFileMode(files);
    dialog->setNameFilter(nameFilter(filter));
    dialog->setDirectory(m_folder);
    return dialog;
}

QCoro::Task<QStringList> DialogFilePicker::run(QFileDialog *dialog)
{
    // Runs on every way out of the coroutine; deleteLater keeps the dialog alive while its own
    // finished signal is still being delivered.
    const auto release = qScopeGuard([dialog] { dialog->deleteLater(); });
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    const QStringList chosen
        = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    // A cancelled dialog leaves the folder alone; with several files, the first one's folder
    // counts.
    if (!chosen.isEmpty())
        m_folder = QFileInfo(chosen.first()).absolutePath();
    co_return chosen;
}

QCoro::Task<QList<PickedFile>> DialogFilePicker::pick(const FileFilter &filter, bool multiple)
{
    co_return readPickedFiles(co_await run(
        newDialog(QFileDialog::AcceptOpen,
                  multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile, filter)));
}

QCoro::Task<QString> DialogFilePicker::pickPath(const FileFilter &filter)
{
    const QStringList paths
        = co_await run(newDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, filter));
    // value(0) gives an empty string for an empty list, which is how cancelling reaches the
    // caller.
    co_return paths.value(0);
}

QCoro::Task<QString> DialogFilePicker::pickSavePath(const QString &suggested,
                                                    const FileFilter &filter)
{
    QFileDialog *save = newDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, filter);
    const QStringList extensions = pickableExtensions(filter);
    // The dialog adds this to a name typed without an extension; the filter's first extension is
    // used.
    if (!extensions.isEmpty())
        save->setDefaultSuffix(extensions.first());
    // filePath joins a bare name to the folder but returns an absolute path as it is, so either
    // can be suggested.
    save->selectFile(QDir(m_folder).filePath(suggested));
    const QStringList paths = co_await run(save);
    co_return paths.value(0);
}

} // namespace velmor
