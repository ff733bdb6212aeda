#pragma once

#include "main.h"
#include "ui.h"

class QFileDialog;

namespace velmor {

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
class VELMOR_APP_EXPORT DialogFilePicker : public FilePicker
{
public:
    QCoro::Task<QList<PickedFile>> pick(const FileFilter &filter, bool multiple) override;
    QCoro::Task<QString> pickPath(const FileFilter &filter) override;
    QCoro::Task<QString> pickSavePath(const QString &suggested, const FileFilter &filter) override;

private:
    // The dialog's chosen paths once it closes; empty when cancelled.
    static QCoro::Task<QStringList> run(QFileDialog *dialog);
};

// The extensions a dialog offers for `filter`, lower-case, without the dot:
// the picture formats the documents can hold for `images`.
VELMOR_APP_EXPORT QStringList pickableExtensions(const FileFilter &filter);

// The dialog's name filter for `filter`, e.g. "XLSX, CSV (*.xlsx *.XLSX *.csv *.CSV)";
// empty when any file will do.
VELMOR_APP_EXPORT QString nameFilter(const FileFilter &filter);

// Names (without folder) and bytes of the files at `paths`, in that order.
// Throws std::runtime_error naming the first file that cannot be read.
VELMOR_APP_EXPORT QList<PickedFile> readPickedFiles(const QStringList &paths);

} // namespace velmor
