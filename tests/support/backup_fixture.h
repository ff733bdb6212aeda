#pragma once

#include "db.h"
#include "temp_store.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace velmor {
class BackupService;
} // namespace velmor

namespace velmor::test {

class FakeUi;

// The base of a test class on the copies of the store. Each test finds a
// fresh store file holding the quotes ACTUEL-1 and ACTUEL-2, a backup service
// on it, a scripted Ui and a folder standing for another disk, on a clock
// pinned to `pinnedNow`; all of it goes, and the clock is let go, after it.
class BackupTestCase : public QObject
{
    Q_OBJECT

public:
    BackupTestCase();
    ~BackupTestCase() override;

protected:
    static inline const QDateTime pinnedNow {QDate(2026, 3, 5), QTime(10, 30)};
    // What a file that is not a backup is refused with.
    static inline const QString refusal
        = QStringLiteral("Ce fichier n'est pas une sauvegarde Velmor Devis lisible.");

    // `count` quotes of `lines` lines each, numbered after `prefix`, in one transaction.
    static void storeQuotes(const QString &prefix, int count, int lines = 3);
    // The numbers of the open store's quotes, in the order they were stored.
    static QStringList quoteNumbers();

    // Runs `work` on a store of its own in a folder of its own, which stays
    // after the store is closed, and gives back the store's file. The test's
    // own store is opened again on `reopen` afterwards, when one is given.
    static QString storeFileMadeBy(const QString &folder, const std::function<void()> &work,
                                   const QString &reopen = {});

    // What `read` finds in a copy of the file at `path` opened as the store.
    // The test's store is opened again on `reopen` afterwards.
    template<typename Read>
    static auto readStoreFile(const QString &path, const QString &reopen, Read read)
    {
        QTemporaryDir folder;
        QFile::copy(path, folder.filePath(QStringLiteral("velmor.db")));
        AppDb::instance().init(folder.path());
        const auto result = read();
        AppDb::instance().init(reopen);
        return result;
    }
    static QStringList quoteNumbersOf(const QString &path, const QString &reopen);

    static void writeBytes(const QString &path, const QByteArray &bytes);
    static void setModified(const QString &path, const QDateTime &modified);
    static QStringList fileNames(const QString &folder);
    // Files beside the store that the backups put there and must not leave.
    static QStringList stagedFiles(const QString &folder);

    const TempStore &store() const { return *m_store; }
    BackupService *service() const { return m_service.get(); }
    FakeUi *ui() const { return m_ui.get(); }

    // Another disk: where the person saves and picks files.
    QString outsideFolder() const;
    QString outside(const QString &name) const;

    // A backup as the program writes it, of a store that holds `quotes`
    // quotes named `prefix`-N, one client and one site, on the other disk.
    QString backupOf(const QString &prefix, int quotes);

    // Why stage() refused `file`; empty when it took it. (An exception out
    // of an awaited task fails the test.)
    QString stageRefusal(const QString &file);

    // `file` staged and restored in place of the store.
    void restoreFrom(const QString &file);

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<BackupService> m_service;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_outside;
};

} // namespace velmor::test
