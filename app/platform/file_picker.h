#pragma once

#include "main.h"
#include "ui.h"

#include <QFileDialog>

namespace velmor {

class StandardDirs;

// The platform's file-open dialog.
class VELMOR_APP_EXPORT FilePicker
{
public:
    virtual ~FilePicker() = default;
    // The files picked, with their bytes; empty when cancelled. Throws
    // std::runtime_error when a picked file cannot be read.
    virtual QCoro::Task<QList<PickedFile>> pick(const FileFilter &filter, bool multiple) = 0;
    // The path of one existing file, not read; empty when cancelled.
    virtual QCoro::Task<QString> pickPath(const FileFilter &filter) = 0;
    // Where to write a new file, `suggested` (a path or a name) offered
    // first; empty when cancelled.
    virtual QCoro::Task<QString> pickSavePath(const QString &suggested, const FileFilter &filter)
        = 0;
};

// FilePicker with QFileDialog (the system's own dialog where there is one).
// Every dialog opens in the folder of the last file chosen through it, the
// first one in the person's documents folder (the home folder when there is
// none); a save dialog offers its suggested name there.
class VELMOR_APP_EXPORT DialogFilePicker : public FilePicker
{
public:
    explicit DialogFilePicker(const StandardDirs &dirs);

    QCoro::Task<QList<PickedFile>> pick(const FileFilter &filter, bool multiple) override;
    QCoro::Task<QString> pickPath(const FileFilter &filter) override;
    QCoro::Task<QString> pickSavePath(const QString &suggested, const FileFilter &filter) override;

    // Where the next dialog opens.
    QString folder() const { return m_folder; }

private:
    // A dialog in `folder()` with the mode and the name filter given.
    QFileDialog *newDialog(QFileDialog::AcceptMode accept, QFileDialog::FileMode files,
                           const FileFilter &filter) const;
    // The dialog's chosen paths once it closes, their folder kept for the
    // next dialog; empty when cancelled.
    QCoro::Task<QStringList> run(QFileDialog *dialog);

    QString m_folder;
};

// The extensions a dialog offers for `filter`, lower-case, without the dot:
// every picture format this Qt reads for `images`.
VELMOR_APP_EXPORT QStringList pickableExtensions(const FileFilter &filter);

// `file` as a picture the documents can draw: PNG and JPEG as they are; any
// other format Qt reads converted, to PNG when it has transparency and to
// JPEG otherwise, and named after its new format. Throws std::runtime_error
// naming the file when it is not a picture Qt can read.
VELMOR_APP_EXPORT PickedFile documentPicture(const PickedFile &file);

// The dialog's name filter for `filter`, e.g. "XLSX, CSV (*.xlsx *.XLSX *.csv *.CSV)";
// empty when any file will do.
VELMOR_APP_EXPORT QString nameFilter(const FileFilter &filter);

// Names (without folder) and bytes of the files at `paths`, in that order.
// Throws std::runtime_error naming the first file that cannot be read.
VELMOR_APP_EXPORT QList<PickedFile> readPickedFiles(const QStringList &paths);

} // namespace velmor
