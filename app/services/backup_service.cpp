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

const QRegularExpression &automaticPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^velmor-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    return pattern;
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

// The copies that a crash interrupted: the name shows they were never complete.
void removeInterruptedCopies(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name.endsWith(partialSuffix)
            && automaticPattern().match(name.chopped(partialSuffix.size())).hasMatch())
            QFile::remove(file.filePath());
    }
}

void keepNewestCopies(const QString &folder)
{
    const QFileInfoList copies = BackupService::automaticCopies(folder);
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
    // The names hold the day: in reverse name order the newest comes first.
    QFileInfoList copies;
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &file : files) {
        if (automaticPattern().match(file.fileName()).hasMatch())
            copies << file;
    }
    return copies;
}

std::optional<QDateTime> BackupService::lastAutomaticCopy()
{
    const QFileInfoList copies = automaticCopies(folder());
    if (copies.isEmpty())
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

QString BackupService::beforeRestoreName(const QDateTime &moment)
{
    return QStringLiteral("avant-restauration-%1.db")
        .arg(moment.toString(QStringLiteral("yyyy-MM-dd-HHmm")));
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
            writeCopy(source, target);
            removeInterruptedCopies(copies);
            keepNewestCopies(copies);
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
        if (!QFile::copy(file, staging))
            throw BackupRefused();
        try {
            // A copy from a read-only medium is read-only; the store must not be.
            QFile::setPermissions(staging, QFile::permissions(staging) | QFile::WriteOwner);
            contents = inspect(staging);
            // The check may leave SQLite's companion files; the copy stands alone.
            QFile::remove(staging + QStringLiteral("-wal"));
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
    const QString before = QDir(folder()).filePath(beforeRestoreName(Clock::now()));
    co_await runOnWorker([&] { writeCopy(storeFile, before); });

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
