#include "backup_service.h"

#include "clock.h"
#include "db.h"
#include "format.h"
#include "settings.h"
#include "store_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <tuple>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace velmor {

namespace {

const QString copiesFolderName = QStringLiteral("sauvegardes");
const QString partialSuffix = QStringLiteral(".part");

const QString diskFull = QStringLiteral("Copie impossible : espace disque insuffisant.");

// The names of the copies the program writes and rotates. The first group is
// the moment the copy was written; a pre-restore copy may carry a counter
// after it, when several were written in the same second.
const QRegularExpression &automaticPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^velmor-(\\d{4}-\\d{2}-\\d{2})\\.db$"));
    return pattern;
}

const QRegularExpression &beforeRestorePattern()
{
    // Older copies are named to the minute.
    static const QRegularExpression pattern(QStringLiteral(
        "^avant-restauration-(\\d{4}-\\d{2}-\\d{2}-\\d{4}(?:\\d{2})?)(?:-(\\d+))?\\.db$"));
    return pattern;
}

QDateTime momentInName(const QString &text)
{
    switch (text.size()) {
    case 10:
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).startOfDay();
    case 15:
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd-HHmm"));
    default:
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd-HHmmss"));
    }
}

// The copies in `folder` whose names match `pattern`, newest first by the
// moment in their names. A name dated after now was written by a clock that
// was wrong: it counts as the oldest, so that it is pruned first and never
// passes for a recent copy.
QFileInfoList copiesNewestFirst(const QString &folder, const QRegularExpression &pattern)
{
    struct Dated
    {
        QFileInfo file;
        bool future;
        QDateTime moment;
        int counter;
    };
    const QDateTime now = Clock::now();
    QList<Dated> copies;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        const QDateTime moment = match.hasMatch() ? momentInName(match.captured(1)) : QDateTime();
        if (moment.isValid())
            copies << Dated {file, moment > now, moment, match.captured(2).toInt()};
    }
    std::sort(copies.begin(), copies.end(), [](const Dated &a, const Dated &b) {
        return std::tuple(!a.future, a.moment, a.counter)
            > std::tuple(!b.future, b.moment, b.counter);
    });
    QFileInfoList files;
    for (const Dated &copy : std::as_const(copies))
        files << copy.file;
    return files;
}

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

// A renamed file must be on the disk before its new name is: otherwise a
// power cut after the rename can leave a complete-looking name on a file
// whose content never reached the disk.
void syncToDisk(const QString &path)
{
    QFile file(path);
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

// `from` takes the name `to` in one step, replacing any file there.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    if (error)
        throw failure(
            QStringLiteral("Impossible de remplacer « %1 » : %2")
                .arg(QDir::toNativeSeparators(to), QString::fromLocal8Bit(error.message())));
}

// A database file and the files SQLite keeps beside it.
void removeWithCompanions(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// The copies that a crash interrupted: the name shows they were never
// complete. Removed before a copy starts, whose room on the disk they take.
void removeInterruptedCopies(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!name.endsWith(partialSuffix))
            continue;
        const QString copy = name.chopped(partialSuffix.size());
        if (automaticPattern().match(copy).hasMatch()
            || beforeRestorePattern().match(copy).hasMatch())
            QFile::remove(file.filePath());
    }
}

// `copies` newest first. The copy just written is among those kept: its
// moment is now, and a name dated after now counts as the oldest.
void keepNewest(const QFileInfoList &copies)
{
    for (qsizetype i = BackupService::keptCopies; i < copies.size(); ++i)
        QFile::remove(copies.at(i).filePath());
}

QVariant firstValue(RowReader &reader, const QString &sql)
{
    QVariant value;
    bool first = true;
    reader.forEachRow(sql, {}, [&](const ColumnMap &row) {
        if (first && !row.isEmpty())
            value = row.begin()->second;
        first = false;
    });
    return value;
}

int rowCount(RowReader &reader, const QString &table)
{
    return firstValue(reader, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The tables every file of `version` holds.
QStringList requiredTables(int version)
{
    QStringList tables
        = {QStringLiteral("settings"), QStringLiteral("products"), QStringLiteral("clients"),
           QStringLiteral("quotes"), QStringLiteral("quote_items")};
    if (version >= 3)
        tables << QStringLiteral("sites") << QStringLiteral("site_expenses")
               << QStringLiteral("site_tasks") << QStringLiteral("site_reports");
    return tables;
}

QSet<QString> tablesOf(RowReader &reader)
{
    QSet<QString> tables;
    reader.forEachRow(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {},
        [&](const ColumnMap &row) { tables.insert(row.value(QStringLiteral("name")).toString()); });
    return tables;
}

BackupContents contentsOf(RowReader &reader)
{
    if (firstValue(reader, QStringLiteral("PRAGMA integrity_check")).toString()
        != QLatin1String("ok"))
        throw BackupRefused();
    const int version = firstValue(reader, QStringLiteral("PRAGMA user_version")).toInt();
    if (version < 1 || version > AppDb::schemaVersion)
        throw BackupRefused();
    const QSet<QString> tables = tablesOf(reader);
    for (const QString &table : requiredTables(version)) {
        if (!tables.contains(table))
            throw BackupRefused();
    }
    BackupContents contents;
    contents.quotes = rowCount(reader, QStringLiteral("quotes"));
    contents.clients = rowCount(reader, QStringLiteral("clients"));
    if (tables.contains(QStringLiteral("sites")))
        contents.sites = rowCount(reader, QStringLiteral("sites"));
    return contents;
}

// Where a backup waits, beside the store, between its check and the restore.
QString stagingPath()
{
    return AppDb::instance().filePath() + QStringLiteral(".restauration");
}

// SQLite's write-ahead log: changes made to a database and not yet folded into
// its file.
const QString logSuffix = QStringLiteral("-wal");

std::runtime_error copyFailure(const std::error_code &error)
{
    if (error == std::errc::no_space_on_device)
        return failure(diskFull);
    return failure(
        QStringLiteral("Copie impossible : %1").arg(QString::fromLocal8Bit(error.message())));
}

// Copies `from` to `to`, telling apart a file that cannot be read from a copy
// that cannot be written.
void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw failure(
            QStringLiteral("Ce fichier ne peut pas être lu : %1").arg(source.errorString()));
    source.close();
    std::error_code error;
    std::filesystem::copy_file(nativePath(from), nativePath(to),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw copyFailure(error);
}

// Folds the log beside `file` into it, through a connection that may write
// (a read-only one ignores a log without its index), and leaves the file
// standing alone. Throws BackupRefused when SQLite cannot read it.
void foldPendingChanges(const QString &file)
{
    static std::atomic<quint64> connections {0};
    const QString name = QStringLiteral("velmor-backup-%1").arg(++connections);
    QString fault;
    bool full = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery statement(db);
        // The first read opens the log.
        if (!db.open())
            fault = db.lastError().nativeErrorCode();
        else if (!statement.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))
                 || !statement.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")))
            fault = statement.lastError().nativeErrorCode();
        // SQLITE_FULL
        full = fault == QLatin1String("13");
        statement.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (full)
        throw failure(diskFull);
    if (!fault.isEmpty())
        throw BackupRefused();
    // Closing the last connection removes the log once it is folded in.
    if (QFileInfo(file + logSuffix).size() > 0)
        throw BackupRefused();
}

} // namespace

BackupRefused::BackupRefused()
    : std::runtime_error("Ce fichier n'est pas une sauvegarde Velmor Devis lisible.")
{
}

StagedBackup::StagedBackup(QString path, BackupContents contents)
    : m_path(std::move(path))
    , m_contents(contents)
{
}

StagedBackup::StagedBackup(StagedBackup &&other) noexcept
    : m_path(std::exchange(other.m_path, {}))
    , m_contents(other.m_contents)
{
}

StagedBackup &StagedBackup::operator=(StagedBackup &&other) noexcept
{
    if (this != &other) {
        if (!m_path.isEmpty())
            removeWithCompanions(m_path);
        m_path = std::exchange(other.m_path, {});
        m_contents = other.m_contents;
    }
    return *this;
}

StagedBackup::~StagedBackup()
{
    if (!m_path.isEmpty())
        removeWithCompanions(m_path);
}

QString StagedBackup::description() const
{
    return QStringLiteral("Sauvegarde du %1 : %2, %3, %4.")
        .arg(fmtDate(m_contents.date),
             counted(m_contents.quotes, QStringLiteral("devis"), QStringLiteral("devis")),
             counted(m_contents.clients, QStringLiteral("client"), QStringLiteral("clients")),
             counted(m_contents.sites, QStringLiteral("chantier"), QStringLiteral("chantiers")));
}

void StagedBackup::release()
{
    m_path.clear();
}

QString BackupService::folder()
{
    const QString storeFile = AppDb::instance().filePath();
    if (storeFile.isEmpty())
        return {};
    return QFileInfo(storeFile).dir().filePath(copiesFolderName);
}

QFileInfoList BackupService::automaticCopies(const QString &folder)
{
    return copiesNewestFirst(folder, automaticPattern());
}

QFileInfoList BackupService::beforeRestoreCopies(const QString &folder)
{
    return copiesNewestFirst(folder, beforeRestorePattern());
}

std::optional<QDateTime> BackupService::lastAutomaticCopy()
{
    const QFileInfoList copies = automaticCopies(folder());
    // Only copies named after now: none is a recent copy, whatever its file's time.
    if (copies.isEmpty()
        || momentInName(automaticPattern().match(copies.first().fileName()).captured(1))
            > Clock::now())
        return std::nullopt;
    return copies.first().lastModified();
}

QString BackupService::automaticName(const QDate &day)
{
    return QStringLiteral("velmor-%1.db").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString BackupService::suggestedName(const QDate &day)
{
    return QStringLiteral("Velmor-sauvegarde-%1.db")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString BackupService::beforeRestoreName(const QDateTime &moment, int counter)
{
    const QString written = moment.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (counter > 1)
        return QStringLiteral("avant-restauration-%1-%2.db").arg(written).arg(counter);
    return QStringLiteral("avant-restauration-%1.db").arg(written);
}

QString BackupService::newBeforeRestorePath(const QString &folder, const QDateTime &moment)
{
    const QDir copies(folder);
    for (int counter = 1;; ++counter) {
        const QString path = copies.filePath(beforeRestoreName(moment, counter));
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + partialSuffix))
            return path;
    }
}

void BackupService::writeCopy(const QString &source, const QString &target)
{
    const QString partial = target + partialSuffix;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw failure(QStringLiteral("Impossible de créer le dossier « %1 ».")
                          .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    // VACUUM INTO writes only to a file that does not exist yet.
    QFile::remove(partial);
    try {
        {
            StoreReader reader(source);
            // One read transaction: the copy is the file as it was when the
            // statement started, whatever the window writes meanwhile.
            reader.forEachRow(QStringLiteral("VACUUM INTO ?"), {partial}, [](const ColumnMap &) {});
        }
        syncToDisk(partial);
        replaceFile(partial, target);
    } catch (...) {
        // Cleared away; the failure goes on to the caller.
        QFile::remove(partial);
        throw;
    }
}

BackupContents BackupService::inspect(const QString &file)
{
    try {
        StoreReader reader(file);
        return contentsOf(reader);
    } catch (const DbError &) {
        // Not a database, or a damaged one: the same answer for the person.
        throw BackupRefused();
    }
}

QString BackupService::workText() const
{
    switch (m_work) {
    case BackupWork::copy:
        return QStringLiteral("Copie en cours…");
    case BackupWork::check:
        return QStringLiteral("Vérification de la sauvegarde…");
    case BackupWork::restore:
        return QStringLiteral("Restauration en cours…");
    case BackupWork::none:
        break;
    }
    return {};
}

bool BackupService::begin(BackupWork work)
{
    if (m_work != BackupWork::none)
        return false;
    moveTo(work);
    return true;
}

void BackupService::moveTo(BackupWork work)
{
    if (m_work == work)
        return;
    m_work = work;
    emit workChanged();
}

void BackupService::finish()
{
    moveTo(BackupWork::none);
}

void BackupService::setLastFailure(const QString &failure)
{
    if (failure == m_lastFailure)
        return;
    m_lastFailure = failure;
    emit lastFailureChanged();
}

QCoro::Task<> BackupService::makeDailyCopyIfDue()
{
    QPointer<BackupService> self(this);
    try {
        const std::optional<QDateTime> last = lastAutomaticCopy();
        if (last && last->secsTo(Clock::now()) < std::chrono::seconds(copyInterval).count())
            co_return;
        const QString source = AppDb::instance().filePath();
        const QString copies = folder();
        const QString target = QDir(copies).filePath(automaticName(Clock::now().date()));
        co_await runOnWorker([&] {
            removeInterruptedCopies(copies);
            writeCopy(source, target);
            keepNewest(automaticCopies(copies));
        });
        if (self) {
            setLastFailure({});
            emit copiesChanged();
        }
    } catch (const std::exception &error) {
        if (self)
            setLastFailure(refusalReason(error));
    }
}

QCoro::Task<> BackupService::saveCopy(QString target)
{
    const QString source = AppDb::instance().filePath();
    co_await runOnWorker([&] { writeCopy(source, target); });
}

QCoro::Task<StagedBackup> BackupService::stage(QString file)
{
    const QString staging = stagingPath();
    const QDate written = QFileInfo(file).lastModified().date();
    BackupContents contents;
    co_await runOnWorker([&] {
        removeWithCompanions(staging);
        try {
            // The file comes with the log SQLite may have left beside it (a
            // program that stopped before folding its last changes in), which
            // is folded into the copy: the picked file itself is left as it is.
            copyFile(file, staging);
            if (QFileInfo::exists(file + logSuffix))
                copyFile(file + logSuffix, staging + logSuffix);
            // A copy from a read-only medium is read-only; the store must not be.
            for (const QString &copied : {staging, staging + logSuffix}) {
                if (QFileInfo::exists(copied))
                    QFile::setPermissions(copied, QFile::permissions(copied) | QFile::WriteOwner);
            }
            foldPendingChanges(staging);
            contents = inspect(staging);
            // The check may leave SQLite's companion files; the copy stands alone.
            QFile::remove(staging + logSuffix);
            QFile::remove(staging + QStringLiteral("-shm"));
            syncToDisk(staging);
        } catch (...) {
            removeWithCompanions(staging);
            throw;
        }
    });
    contents.date = written;
    co_return StagedBackup(staging, contents);
}

QCoro::Task<> BackupService::restore(StagedBackup backup)
{
    AppDb &db = AppDb::instance();
    const QString storeFile = db.filePath();
    const QString dataFolder = QFileInfo(storeFile).absolutePath();
    const QString copies = folder();
    QString before;
    co_await runOnWorker([&] {
        removeInterruptedCopies(copies);
        // The data about to be replaced: a name of its own, never replaced.
        before = newBeforeRestorePath(copies, Clock::now());
        writeCopy(storeFile, before);
        keepNewest(beforeRestoreCopies(copies));
    });

    db.close();
    try {
        // Closing the last connection folds the log into the file and removes
        // it. A log still there belongs to a reader at work, and would be
        // replayed into the restored file: the store stays as it is.
        if (QFileInfo(storeFile + QStringLiteral("-wal")).size() > 0)
            throw failure(QStringLiteral(
                "La base de données est en cours de lecture ; réessayez dans un instant."));
        replaceFile(backup.path(), storeFile);
        backup.release();
    } catch (const std::exception &) {
        db.init(dataFolder);
        throw;
    }
    try {
        db.init(dataFolder);
        Settings::instance().load();
    } catch (const std::exception &) {
        // The restored file could not be opened or upgraded: the previous
        // data comes back, and the person learns why.
        const QString partial = storeFile + partialSuffix;
        QFile::remove(partial);
        if (QFile::copy(before, partial)) {
            syncToDisk(partial);
            replaceFile(partial, storeFile);
        }
        db.init(dataFolder);
        Settings::instance().load();
        throw;
    }
    // From the event loop: what shows the data is remade after the caller
    // of the restore has had its turn (its page goes with the old data).
    QMetaObject::invokeMethod(this, &BackupService::restored, Qt::QueuedConnection);
}

} // namespace velmor
