#pragma once

#include "issued_numbers.h"
#include "main.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfoList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace velmor {

// A file that cannot take the place of the store: not an SQLite file, damaged,
// of another program or of a newer version. what() is the sentence for the
// person.
class VELMOR_APP_EXPORT BackupRefused : public std::runtime_error
{
public:
    BackupRefused();
};

// What a backup holds, told before it replaces anything.
struct BackupContents
{
    QDate date; // when the copy was written
    int quotes = 0;
    int clients = 0;
    int sites = 0;
};

// The sentence that names the invoices and credit notes a restore removes
// and says their numbers are not given again ("Les factures FAC-2026-0012,
// FAC-2026-0013 et l'avoir AV-2026-0002 émis depuis cette sauvegarde seront
// retirés ; …"): the first few of each kind, then how many others. Empty
// when there is none.
VELMOR_APP_EXPORT QString removedDocumentsText(const IssuedNumbers &removed);

// A backup copied beside the store and checked, ready to replace it. The
// copy is removed when the object goes without having been restored.
class VELMOR_APP_EXPORT StagedBackup
{
public:
    // How many numbers of each kind removedDocumentsText names.
    static constexpr qsizetype namedNumbers = 10;

    StagedBackup() = default;
    StagedBackup(QString path, BackupContents contents, IssuedNumbers removed = {});
    StagedBackup(StagedBackup &&other) noexcept;
    StagedBackup &operator=(StagedBackup &&other) noexcept;
    ~StagedBackup();

    QString path() const { return m_path; }
    BackupContents contents() const { return m_contents; }
    // The sentence that tells what the backup holds.
    QString description() const;
    // The issued invoices and the credit notes of the current data that the
    // backup lacks (compared by number): the restore removes them.
    IssuedNumbers removed() const { return m_removed; }
    // The file is now someone else's: it is no longer removed.
    void release();

private:
    QString m_path;
    BackupContents m_contents;
    IssuedNumbers m_removed;
};

// Copies of the store's file: a daily automatic copy in the "sauvegardes"
// folder beside it, a copy saved where the person says, and the restore of a
// copy in place of the store. Every copy is a consistent snapshot written by
// a connection of its own on a worker thread, to a temporary name renamed
// once it is complete and on the disk, so that the window keeps working and a
// crash never leaves a half copy that looks whole.
//
// QML reaches the program's one instance as the singleton `AppBackup`: the
// shell's background work and the settings page share it.
// What the program's one backup or restore is doing.
enum class BackupWork { none, copy, check, restore };

class VELMOR_APP_EXPORT BackupService : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppBackup)
    QML_SINGLETON
    // Why the last automatic copy of this run failed; empty when it did not.
    Q_PROPERTY(QString lastFailure READ lastFailure NOTIFY lastFailureChanged)
    // The work that runs, as the settings page says it ("Copie en cours…");
    // empty while none does.
    Q_PROPERTY(QString workText READ workText NOTIFY workChanged)
    // From the person's "Restaurer" until the restored data is in place:
    // nothing else may write meanwhile, so the window is closed to input.
    Q_PROPERTY(bool restoring READ isRestoring NOTIFY workChanged)

public:
    static constexpr int keptCopies = 10;
    static constexpr std::chrono::hours copyInterval {24};

    using QObject::QObject;

    // The folder of the automatic copies, beside the open store's file.
    static QString folder();
    // The automatic copies and the pre-restore copies in `folder`, newest
    // first by the moment in their names; a name dated after now comes last.
    static QFileInfoList automaticCopies(const QString &folder);
    static QFileInfoList beforeRestoreCopies(const QString &folder);
    // When the newest automatic copy was written; none when there is none or
    // when the newest is named after now.
    static std::optional<QDateTime> lastAutomaticCopy();
    // "velmor-AAAA-MM-JJ.db", "Velmor-sauvegarde-AAAA-MM-JJ.db",
    // "avant-restauration-AAAA-MM-JJ-HHMMSS.db", then "…-HHMMSS-2.db" and on
    // for the following ones of the same second.
    static QString automaticName(const QDate &day);
    static QString suggestedName(const QDate &day);
    static QString beforeRestoreName(const QDateTime &moment, int counter = 1);
    // A pre-restore copy's path in `folder` that no file has yet.
    static QString newBeforeRestorePath(const QString &folder, const QDateTime &moment);

    // Writes a consistent copy of the database `source` to `target`, on the
    // calling thread, with a connection of its own; an existing `target` is
    // replaced only once the copy is complete. Throws on failure.
    static void writeCopy(const QString &source, const QString &target);
    // Reads what `file` holds; throws BackupRefused when it is not a store
    // this program can open.
    static BackupContents inspect(const QString &file);

    QString lastFailure() const { return m_lastFailure; }
    BackupWork work() const { return m_work; }
    QString workText() const;
    bool isRestoring() const { return m_work == BackupWork::restore; }

    // One backup or restore at a time for the whole program: takes the turn
    // for `work`, or gives false while another one runs. The holder moves on
    // to the next step with moveTo and gives the turn back with finish.
    bool begin(BackupWork work);
    void moveTo(BackupWork work);
    void finish();

    // The automatic copy, when the newest is older than copyInterval or
    // missing, then the rotation that keeps the keptCopies newest. A failure
    // is kept in lastFailure, never thrown.
    QCoro::Task<> makeDailyCopyIfDue();
    // A copy of the store at `target`. Throws on failure.
    QCoro::Task<> saveCopy(QString target);
    // Copies `file`, with the changes SQLite still keeps beside it, beside
    // the store, folds them in, checks the copy and opens it as the store is
    // opened, and finds the invoices and credit notes of the store the copy
    // lacks. Throws BackupRefused when it is not a backup the program can
    // use, and tells a file that cannot be read or copied apart; nothing else
    // changes.
    QCoro::Task<StagedBackup> stage(QString file);
    // Replaces the store by `backup`: a copy of the current file goes to the
    // folder of the copies first, under a name of its own (the keptCopies
    // newest are kept), the numbering goes on in the backup from the greater
    // of its counters and those of the data it replaces (a number given is
    // never given again), then the file is swapped in one rename and
    // opened again with its upgrades, and the settings are read again. When
    // the restored file cannot be opened the previous one is put back; the
    // store is open again on a whole file whatever fails. Once the new data
    // is in place, restored() follows from the event loop. Throws on failure.
    QCoro::Task<> restore(StagedBackup backup);

signals:
    void lastFailureChanged();
    void workChanged();
    void copiesChanged();
    // The store now holds other data: whatever shows it must read it again.
    void restored();

private:
    void setLastFailure(const QString &failure);

    QString m_lastFailure;
    BackupWork m_work = BackupWork::none;
};

} // namespace velmor
