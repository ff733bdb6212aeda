/*
 * Wraps the file operations of a backup so that a failure arrives as an exception carrying a
 * French sentence. A caller replacing a file works in a fixed order: copyFile() to a temporary
 * name, syncToDisk() on it, then replaceFile() onto the final name. Removal is the exception, as
 * it reports nothing. Cleaning up a half-written target is left to the caller.
 */
#include "backup_files.h"

#include "db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace velmor::backup {

const QString partialSuffix = QStringLiteral(".part");
const QString logSuffix = QStringLiteral("-wal");
const QString journalSuffix = QStringLiteral("-journal");
const QString diskFull = QStringLiteral("Copie impossible : espace disque insuffisant.");

namespace {

// Goes through UTF-16 so that accented names survive on Windows, where a narrow string would be
// read in the local code page.
std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

// Why the copy of `from` to `to` failed. A disk without room does not always
// say so (a full tmpfs answers "Input/output error"): the room left there
// tells.
std::runtime_error copyFailure(const QString &from, const QString &to,
                               const std::error_code &error)
{
    // The folder is asked, not the file, which may not exist yet. With 10 MB left for a 40 MB
    // source, the disk is called full whatever the error code says.
    const QStorageInfo volume(QFileInfo(to).absolutePath());
    if (error == std::errc::no_space_on_device
        || (volume.isValid() && volume.bytesAvailable() < QFileInfo(from).size()))
        return failure(diskFull);
    return failure(
        QStringLiteral("Copie impossible : %1").arg(QString::fromLocal8Bit(error.message())));
}

} // namespace

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

bool isDiskFull(const DbError &error)
{
    // Relies on SQLite's English message, "database or disk is full".
    return error.sqliteText().contains(QLatin1String("disk is full"));
}

void syncToDisk(const QString &path)
{
    QFile file(path);
    // Opened for writing because FlushFileBuffers() refuses a read-only handle. When opening
    // fails, the flush is skipped.
    bool synced = file.open(QIODevice::ReadWrite);
#ifdef Q_OS_WIN
    synced
        = synced && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    synced = synced && ::fsync(file.handle()) == 0;
#endif
    if (!synced)
        throw failure(QStringLiteral("Impossible d'écrire « %1 » sur le disque : %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    // Unlike QFile::rename(), this replaces an existing target; both paths must be on the same
    // volume.
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw failure(
            QStringLiteral("Impossible de remplacer « %1 » : %2")
                .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(error.message())));
}

void removeWithCompanions(const QString &path)
{
    // The empty suffix stands for the database itself. A missing file is no error here.
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    // Opened only to find out whether the source can be read, so that a later error can be put
    // down to the copy.
    if (!source.open(QIODevice::ReadOnly))
        throw failure(
            QStringLiteral("Ce fichier ne peut pas être lu : %1").arg(source.errorString()));
    source.close();
    std::error_code error;
    std::filesystem::copy_file(nativePath(from), nativePath(to),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw copyFailure(from, to, error);
}

} // namespace velmor::backup
