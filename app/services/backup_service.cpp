#include "backup_service.h"

#include "backup_check.h"
#include "backup_files.h"
#include "catalog_store.h"
#include "clock.h"
#include "db.h"
#include "format.h"
#include "issued_numbers.h"
#include "settings.h"
#include "store_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace velmor {

using namespace backup;

namespace {

const QString copiesFolderName = QStringLiteral("sauvegardes");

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

// Where a backup waits, beside the store, between its check and the restore.
QString stagingPath()
{
    return AppDb::instance().filePath() + QStringLiteral(".restauration");
}

// Opens `file` as the program's store and reads its settings.
void openStore(const QString &file)
{
    AppDb::instance().initFile(file);
    Settings::instance().load();
}

// After a restore that failed, the store opens again on its own file, or, when
// that cannot be opened, on the copy of the data it held before the restore.
// Throws the sentence that says so in that case, or that nothing opens.
void reopenAfterFailure(const QString &storeFile, const QString &before)
{
    QString reason;
    try {
        openStore(storeFile);
        return;
    } catch (const std::exception &error) {
        reason = refusalReason(error);
    }
    try {
        openStore(before);
    } catch (const std::exception &) {
        throw failure(
            QStringLiteral("La base de données n'a pas pu être rouverte : %1").arg(reason));
    }
    throw failure(QStringLiteral("La restauration a échoué et les données d'avant n'ont pas pu "
                                 "être remises en place : elles sont ouvertes depuis leur copie "
                                 "« %1 ». Enregistrez une sauvegarde avant de fermer le programme.")
                      .arg(QDir::toNativeSeparators(before)));
}

// The restored file could not be opened: the data it replaced comes back from
// its copy. The store is closed before its file is replaced, which Windows
// refuses for an open file.
void putBack(const QString &before, const QString &storeFile)
{
    AppDb::instance().close();
    const QString partial = storeFile + partialSuffix;
    try {
        // A log left beside the file would be replayed into the one put back.
        if (QFileInfo(storeFile + logSuffix).size() > 0)
            throw failure(QStringLiteral("La base de données est en cours de lecture."));
        QFile::remove(partial);
        copyFile(before, partial);
        syncToDisk(partial);
        replaceFile(partial, storeFile);
    } catch (const std::exception &) {
        // The store's file stays as it is; the copy is opened in its place.
        QFile::remove(partial);
    }
    reopenAfterFailure(storeFile, before);
}

// A number given in the data a restore replaces is never given again: each
// series of the file about to be restored goes on from the greater of its own
// counter and that of the store (`current`), and a series only the store has
// comes along. Written into the file before it takes the store's place, so
// that the file put in place is whole with its counters.
void carryCountersForward(const StoreAddress &current, const QString &restored)
{
    NumberCounters given;
    NumberCounters givenBySettings; // quotes and reports
    {
        StoreReader reader(current);
        given = numberCounters(reader);
        givenBySettings = settingCounters(reader);
    }
    try {
        AppDb::withFile(restored, [&](AppDb &db) {
            keepCountersAtLeast(db, given);
            keepSettingCountersAtLeast(db, givenBySettings);
        });
    } catch (const DbError &error) {
        if (isDiskFull(error))
            throw failure(diskFull);
        throw;
    }
    // Closing the connection folded its log in; the file stands alone again.
    if (QFileInfo(restored + logSuffix).size() > 0)
        throw failure(QStringLiteral("La sauvegarde n'a pas pu être préparée ; réessayez."));
    for (const QString &suffix : {logSuffix, journalSuffix, QStringLiteral("-shm")})
        QFile::remove(restored + suffix);
    syncToDisk(restored);
}

// "FAC-2026-0012, FAC-2026-0013 et FAC-2026-0014", at most namedNumbers of
// them then "et 3 autres". A list followed by another in the same sentence
// leaves the last "et" to the sentence when it names them all.
QString enumerated(const QStringList &numbers, bool followed)
{
    QStringList named = numbers.first(std::min(numbers.size(), StagedBackup::namedNumbers));
    const qsizetype others = numbers.size() - named.size();
    if (others == 1)
        named << QStringLiteral("1 autre");
    else if (others > 1)
        named << QStringLiteral("%1 autres").arg(others);
    if (named.size() == 1)
        return named.first();
    if (followed && others == 0)
        return named.join(QStringLiteral(", "));
    return named.first(named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ")
        + named.last();
}

} // namespace

QString removedDocumentsText(const IssuedNumbers &removed)
{
    const QStringList &invoices = removed.invoices;
    const QStringList &notes = removed.creditNotes;
    if (removed.isEmpty())
        return {};
    QString named;
    if (invoices.size() == 1)
        named = QStringLiteral("la facture ") + invoices.first();
    else if (!invoices.isEmpty())
        named = QStringLiteral("les factures ") + enumerated(invoices, !notes.isEmpty());
    if (!invoices.isEmpty() && !notes.isEmpty())
        named += invoices.size() > StagedBackup::namedNumbers ? QStringLiteral(", et ")
                                                              : QStringLiteral(" et ");
    if (notes.size() == 1)
        named += QStringLiteral("l'avoir ") + notes.first();
    else if (!notes.isEmpty())
        named += QStringLiteral("les avoirs ") + enumerated(notes, false);
    named[0] = named.at(0).toUpper();

    // The words agree with what is named: feminine for invoices alone.
    const bool feminine = notes.isEmpty();
    if (invoices.size() + notes.size() == 1)
        return QStringLiteral("%1 %2 depuis cette sauvegarde sera %3 ; son numéro ne sera pas "
                              "redonné.")
            .arg(named, feminine ? QStringLiteral("émise") : QStringLiteral("émis"),
                 feminine ? QStringLiteral("retirée") : QStringLiteral("retiré"));
    return QStringLiteral("%1 %2 depuis cette sauvegarde seront %3 ; leurs numéros ne seront "
                          "pas redonnés.")
        .arg(named, feminine ? QStringLiteral("émises") : QStringLiteral("émis"),
             feminine ? QStringLiteral("retirées") : QStringLiteral("retirés"));
}

BackupRefused::BackupRefused()
    : std::runtime_error("Ce fichier n'est pas une sauvegarde Velmor Devis lisible.")
{
}

StagedBackup::StagedBackup(QString path, BackupContents contents, IssuedNumbers removed)
    : m_path(std::move(path))
    , m_contents(contents)
    , m_removed(std::move(removed))
{
}

StagedBackup::StagedBackup(StagedBackup &&other) noexcept
    : m_path(std::exchange(other.m_path, {}))
    , m_contents(other.m_contents)
    , m_removed(std::move(other.m_removed))
{
}

StagedBackup &StagedBackup::operator=(StagedBackup &&other) noexcept
{
    if (this != &other) {
        if (!m_path.isEmpty())
            removeWithCompanions(m_path);
        m_path = std::exchange(other.m_path, {});
        m_contents = other.m_contents;
        m_removed = std::move(other.m_removed);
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
    } catch (const DbError &error) {
        QFile::remove(partial);
        if (isDiskFull(error))
            throw failure(diskFull);
        throw;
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
    // A server's data is copied by its administrator, not by each workstation.
    if (AppDb::instance().address().isServer())
        co_return;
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
    const StoreAddress current = AppDb::instance().address();
    const QDate written = QFileInfo(file).lastModified().date();
    BackupContents contents;
    IssuedNumbers removed;
    co_await runOnWorker([&] {
        removeWithCompanions(staging);
        try {
            // The file comes with what SQLite may have left beside it: the log
            // of changes a program stopped before folding in, which is folded
            // into the copy, or the journal of a transaction cut short, which
            // SQLite rolls back. The picked file itself is left as it is.
            copyFile(file, staging);
            for (const QString &suffix : {logSuffix, journalSuffix}) {
                if (QFileInfo::exists(file + suffix))
                    copyFile(file + suffix, staging + suffix);
            }
            // A copy from a read-only medium is read-only; the store must not be.
            for (const QString &suffix : {QString(), logSuffix, journalSuffix}) {
                const QString copied = staging + suffix;
                if (QFileInfo::exists(copied))
                    QFile::setPermissions(copied, QFile::permissions(copied) | QFile::WriteOwner);
            }
            foldPendingChanges(staging);
            contents = inspect(staging);
            openAsTheStore(staging);
            // What was issued since the backup was written: the restore takes
            // it away, and the question before it names it.
            {
                StoreReader now(current);
                StoreReader backup(staging);
                removed = numbersMissingFrom(issuedNumbers(now), issuedNumbers(backup));
            }
            // The checks may leave SQLite's companion files; the copy stands alone.
            for (const QString &suffix : {logSuffix, journalSuffix, QStringLiteral("-shm")})
                QFile::remove(staging + suffix);
            syncToDisk(staging);
        } catch (...) {
            removeWithCompanions(staging);
            throw;
        }
    });
    contents.date = written;
    co_return StagedBackup(staging, contents, std::move(removed));
}

QCoro::Task<> BackupService::restore(StagedBackup backup)
{
    if (articlesBeingStored())
        throw failure(QStringLiteral(
            "Le catalogue est en cours d'enregistrement ; réessayez dans un instant."));
    const QString storeFile = AppDb::instance().filePath();
    const StoreAddress current = AppDb::instance().address();
    const QString copies = folder();
    QString before;
    co_await runOnWorker([&] {
        removeInterruptedCopies(copies);
        // The data about to be replaced: a name of its own, never replaced.
        before = newBeforeRestorePath(copies, Clock::now());
        writeCopy(storeFile, before);
        keepNewest(beforeRestoreCopies(copies));
        carryCountersForward(current, backup.path());
    });

    AppDb::instance().close();
    try {
        // Closing the last connection folds the log into the file and removes
        // it. A log still there belongs to a reader at work, and would be
        // replayed into the restored file: the store stays as it is.
        if (QFileInfo(storeFile + logSuffix).size() > 0)
            throw failure(QStringLiteral(
                "La base de données est en cours de lecture ; réessayez dans un instant."));
        replaceFile(backup.path(), storeFile);
        backup.release();
    } catch (...) {
        reopenAfterFailure(storeFile, before);
        throw;
    }
    try {
        openStore(storeFile);
    } catch (const std::exception &error) {
        putBack(before, storeFile);
        throw failure(QStringLiteral("La sauvegarde n'a pas pu être ouverte (%1) : les données "
                                     "d'avant ont été remises en place.")
                          .arg(refusalReason(error)));
    }
    // From the event loop: what shows the data is remade after the caller
    // of the restore has had its turn (its page goes with the old data).
    QMetaObject::invokeMethod(this, &BackupService::restored, Qt::QueuedConnection);
}

} // namespace velmor
