/*
 * Tests the copies and restores of the store on real SQLite files. The store is one global AppDb,
 * so helpers that need another database switch it to another folder, work there and open the
 * test's own store again; they hand back a path or a value, not an open store. Most tests then run
 * BackupService tasks to their end with test::await, directly or through the settings section with
 * a FakeUi, and compare quote numbers and folder listings: the prefix of a number tells which
 * store the data came from. The same executable also serves as the child process that is killed.
 */
#include "await.h"
#include "backup_section.h"
#include "backup_service.h"
#include "catalog_store.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "invoice_db.h"
#include "settings.h"
#include "site_db.h"
#include "temp_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// The names expected below come from this moment: velmor-2026-03-05.db for the daily copy,
// avant-restauration-2026-03-05-103000.db for the data saved before a restore.
const QDateTime pinnedNow(QDate(2026, 3, 5), QTime(10, 30));
// One text whatever makes the file unusable; refusedFilesChangeNothing expects it for eight
// different kinds of file.
const QString refusal = QStringLiteral("Ce fichier n'est pas une sauvegarde Velmor Devis lisible.");

// `count` quotes of `lines` lines each, numbered after `prefix`, in one transaction.
void storeQuotes(const QString &prefix, int count, int lines = 3)
{
    // A single transaction keeps thousands of rows quick to store and lets a copy made meanwhile
    // see the whole batch or none of it.
    AppDb::instance().transaction([&] {
        for (int i = 0; i < count; ++i) {
            Quote quote;
            quote.number = QStringLiteral("%1-%2").arg(prefix).arg(i + 1);
            quote.clientName = QStringLiteral("Client %1").arg(i + 1);
            for (int l = 0; l < lines; ++l) {
                QuoteItem item;
                item.designation = QStringLiteral("Article %1").arg(l + 1);
                item.qty = l + 1;
                item.unitPrice = 10;
                quote.items << item;
            }
            // saveQuote is a transaction of its own; these rows go in this one.
            const qint64 id
                = AppDb::instance().insert(QStringLiteral("quotes"),
                                           {{QStringLiteral("number"), quote.number},
                                            {QStringLiteral("client_name"), quote.clientName}});
            // The lines point to the id the quote was just given, so the quote has to be inserted
            // first.
            for (const QuoteItem &item : std::as_const(quote.items))
                AppDb::instance().insert(QStringLiteral("quote_items"),
                                         {{QStringLiteral("quote_id"), id},
                                          {QStringLiteral("designation"), item.designation},
                                          {QStringLiteral("qty"), item.qty},
                                          {QStringLiteral("unit_price"), item.unitPrice}});
        }
    });
}

void storeClient(const QString &name)
{
    Client client;
    client.name = name;
    AppDb::instance().saveClient(client);
}

void storeSite(const QString &name)
{
    Site site;
    site.name = name;
    SiteDb::instance().saveSite(site);
}

int count(const QString &table)
{
    // SQL cannot bind a table name as a value, so it is joined into the statement; the callers
    // pass literals.
    return TempStore::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QStringList quoteNumbers()
{
    // In the order of the ids, that is of insertion, which lets a caller compare the beginnings of
    // two lists.
    QStringList numbers;
    for (const ColumnMap &row :
         AppDb::instance().query(QStringLiteral("SELECT number FROM quotes ORDER BY id")))
        numbers << row.value(QStringLiteral("number")).toString();
    return numbers;
}

// Runs `work` on a store of its own in a folder of its own, which stays after
// the store is closed, and gives back the store's file. The test's own store
// is opened again afterwards.
QString storeFileMadeBy(const QString &folder, const std::function<void()> &work,
                        const QString &reopen = {})
{
    // AppDb and Settings are shared by the whole program, so `work` runs with the other folder as
    // the current store. The settings belong to the store just opened and have to be loaded again
    // with it.
    AppDb::instance().init(folder);
    Settings::instance().load();
    work();
    // Closed before its path is given out: SQLite folds a write-ahead log into the file when the
    // last connection closes, so velmor.db can then be copied alone.
    AppDb::instance().close();
    // Without `reopen` the program is left with no open store.
    if (!reopen.isEmpty()) {
        AppDb::instance().init(reopen);
        Settings::instance().load();
    }
    return QDir(folder).filePath(QStringLiteral("velmor.db"));
}

// The version-1 layout of the file: no site tables, no mode columns.
void downgradeToVersion1()
{
    AppDb &db = AppDb::instance();
    for (const QString &table : {"site_reports", "site_tasks", "site_expenses", "sites"})
        db.execute(QStringLiteral("DROP TABLE ") + table);
    for (const QString &column :
         {"labor_mode", "labor_value", "contingency_mode", "contingency_value", "discount_mode"})
        db.execute(QStringLiteral("ALTER TABLE quotes DROP COLUMN ") + column);
    // The number has to agree with the layout: a version-1 file may lack the later columns, which
    // its upgrade adds, while a current file that lacks a column is refused.
    db.execute(QStringLiteral("PRAGMA user_version = 1"));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed QVERIFY returns from this helper, not from the test that called it: the test is
    // marked as failed but goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test that relies on the bytes has to check
    // that there are some.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    // ReadWrite, because WriteOnly alone would empty the file, and setFileTime() needs the file
    // open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// A file in the place of a copy, written at `modified`.
void touch(const QString &path, const QDateTime &modified)
{
    // The content is no database, so a test that uses such files can tell them apart by name and
    // time alone.
    writeBytes(path, "copie");
    // Set last, as writing the bytes would move the time to the present.
    setModified(path, modified);
}

// Runs `statements` on the file at `path` (made when missing) through a
// connection of its own.
void runOnFile(const QString &path, const QStringList &statements)
{
    {
        // The handle lives in this inner block so that it is gone when removeDatabase() runs; Qt
        // warns of a connection still in use otherwise. An empty list of statements leaves a file
        // without tables.
        QSqlDatabase raw
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        for (const QString &sql : statements)
            QVERIFY2(QSqlQuery(raw).exec(sql), qPrintable(sql));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QStringList fileNames(const QString &folder)
{
    // Sorted by character code: capitals come first, and "-2.db" comes before ".db". The expected
    // lists follow this order. Folders are left out, and a missing folder gives an empty list.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What `read` finds in a copy of the file at `path` opened as the store. The
// test's store is opened again on `reopen` afterwards.
template<typename Read> auto readStoreFile(const QString &path, const QString &reopen, Read read)
{
    // Opening a file as the store may upgrade it, so a copy is opened instead, under the name
    // init() looks for. `read` must give back a value and nothing tied to the open store, which is
    // switched again before the result is returned.
    QTemporaryDir folder;
    QFile::copy(path, folder.filePath(QStringLiteral("velmor.db")));
    AppDb::instance().init(folder.path());
    const auto result = read();
    AppDb::instance().init(reopen);
    return result;
}

QStringList quoteNumbersOf(const QString &path, const QString &reopen)
{
    return readStoreFile(path, reopen, quoteNumbers);
}

// Files beside the store that the backups put there and must not leave.
QStringList stagedFiles(const QString &folder)
{
    // A backup is staged under the name of the store's file followed by ".restauration"; the
    // filter also finds names built on that one.
    return fileNames(folder).filter(QStringLiteral("restauration"));
}

// A folder on a small disk of its own: a tmpfs of `size` mounted for as long as
// the object lives, where the test may mount one (as root).
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size)
    {
        // Without root the mount is not even tried and m_mounted stays false. The caller has to
        // ask isMounted() first, or it would fill the disk of the temporary folder.
        m_mounted = ::geteuid() == 0
            && QProcess::execute(QStringLiteral("mount"),
                                 {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", m_folder.path()})
                == 0;
    }
    ~SmallDisk()
    {
        // Runs before m_folder is destroyed, so the folder is free again when it gets removed.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder.path()});
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }

    // Fills the disk with a file of its own until `room` bytes are left.
    void fillUntil(qint64 room) const
    {
        const qint64 free = QStorageInfo(path()).bytesAvailable();
        QFile filler(QDir(path()).filePath(QStringLiteral("plein")));
        // The filler takes what is free less `room`: with 2,000,000 bytes free and a room of
        // 65,536 it writes 1,934,464. Too little free space fails here, before an array of
        // negative size is asked for.
        QVERIFY(free > room && filler.open(QIODevice::WriteOnly));
        QVERIFY(filler.write(QByteArray(free - room, 'x')) == free - room);
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// ---- The child process killed in the middle of its work

constexpr int childQuotes = 300;

// Copies or restores again and again in `folder` until it is killed; says
// "ready" once the first round has started.
int runChild(const QString &mode, const QString &folder)
{
    AppDb::instance().init(folder);
    Settings::instance().load();
    BackupService service;
    const QString backupA = QDir(folder).filePath(QStringLiteral("a.db"));
    const QString backupB = QDir(folder).filePath(QStringLiteral("b.db"));
    // Flushed because stdout is a pipe here: the parent begins its random wait when it reads this
    // word.
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        // The names go round 30 days from 1 January 2026, so later rounds take the same targets
        // again: round 31 writes to the name of 2 January, as round 1 did.
        if (mode == QLatin1String("copy")) {
            test::await(service.saveCopy(QDir(BackupService::folder())
                                                .filePath(BackupService::automaticName(
                                                    QDate(2026, 1, 1).addDays(round % 30)))));
        } else {
            // Round 0 takes b.db, round 1 a.db and so on. As the store begins with the contents of
            // a.db, each restore changes it, and a kill falls between two states that can be told
            // apart.
            StagedBackup staged = test::await(service.stage(round % 2 ? backupA : backupB));
            test::await(service.restore(std::move(staged)));
        }
    }
}

} // namespace

// Copies of the store in real files: taken while the window writes, rotated,
// restored in place of the store, refused when they are not backups, and the
// file intact when the process dies in the middle.
class TestBackup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<BackupService> m_service;
    std::unique_ptr<FakeUi> m_ui;
    // Another disk: where the person saves and picks files.
    std::unique_ptr<QTemporaryDir> m_outside;

    QString outside(const QString &name) const { return m_outside->filePath(name); }

    // A backup as the program writes it, of a store that holds `quotes`
    // quotes named `prefix`-N, one client and one site.
    QString backupOf(const QString &prefix, int quotes)
    {
        // The other store is lost with this folder, hence the copy into m_outside. QFile::copy
        // does not write over a file, so within one test a prefix serves for one backup.
        QTemporaryDir other;
        const QString file = storeFileMadeBy(
            other.path(),
            [&] {
                storeQuotes(prefix, quotes);
                storeClient(QStringLiteral("Client de la sauvegarde"));
                storeSite(QStringLiteral("Chantier de la sauvegarde"));
                Settings::instance().set(QStringLiteral("company_name"), prefix);
            },
            m_store->folder());
        const QString backup = outside(prefix + QStringLiteral(".db"));
        QFile::copy(file, backup);
        return backup;
    }

    // Why stage() refused `file`; empty when it took it. (An exception out
    // of an awaited task fails the test.)
    QString stageRefusal(const QString &file)
    {
        // The lambda is called and awaited in one expression, which keeps it and the references it
        // captured alive until the task ends. If the task were stored and awaited later, it would
        // use captures already destroyed. A backup that was staged is dropped at once, as only the
        // refusal matters.
        return test::await([&]() -> QCoro::Task<QString> {
            try {
                co_await m_service->stage(file);
                co_return QString();
            } catch (const std::exception &error) {
                co_return QString::fromUtf8(error.what());
            }
        }());
    }

    // Why restore() failed; empty when it did not.
    QString restoreRefusal(StagedBackup staged)
    {
        // `staged` belongs to this function, which does not return before the await ends, so the
        // task can move from it through the reference.
        return test::await([&]() -> QCoro::Task<QString> {
            try {
                co_await m_service->restore(std::move(staged));
                co_return QString();
            } catch (const std::exception &error) {
                co_return QString::fromUtf8(error.what());
            }
        }());
    }

    void restoreFrom(const QString &file)
    {
        // For tests in which both steps should succeed: an exception from either one fails the
        // test.
        StagedBackup staged = test::await(m_service->stage(file));
        test::await(m_service->restore(std::move(staged)));
    }

    QStringList copiesFolderFiles() const { return fileNames(BackupService::folder()); }

private slots:
    void init()
    {
        // Pinned before the store and the service are made, so that they start on the test's date.
        Clock::setNowForTesting(pinnedNow);
        m_store = std::make_unique<TempStore>();
        m_service = std::make_unique<BackupService>();
        m_ui = std::make_unique<FakeUi>();
        m_outside = std::make_unique<QTemporaryDir>();
        // ACTUEL-1 and ACTUEL-2 are the data that a refused or failed restore has to leave as it
        // was.
        storeQuotes(QStringLiteral("ACTUEL"), 2);
    }

    void cleanup()
    {
        // The service goes before the store it works on, and the clock is let go last.
        m_outside.reset();
        m_ui.reset();
        m_service.reset();
        m_store.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    void copyWhileAnotherConnectionWrites()
    {
        // Large enough that the copy takes a while, so that writes land during it.
        storeQuotes(QStringLiteral("AVANT"), 3000, 10);
        // 3002 quotes: the two from init() and the 3000 just stored.
        const QStringList committed = quoteNumbers();
        const QString target = outside(QStringLiteral("copie.db"));

        bool done = false;
        // A named lambda, because the task runs on past the expression that starts it: the
        // captures have to live until the loop below has ended.
        auto copy = [&]() -> QCoro::Task<> {
            co_await m_service->saveCopy(target);
            done = true;
        };
        auto running = copy();
        int written = 0;
        while (!done) {
            // One write on the program's own connection, then a turn of the event loop, without
            // which the copy could not go on and `done` would stay false.
            storeQuotes(QStringLiteral("PENDANT-%1").arg(++written), 1);
            QCoreApplication::processEvents();
        }
        // More than one round shows that the copy was still under way after a write. A copy
        // finished at once would leave the checks below without meaning.
        QVERIFY(written > 1);

        const QStringList copied = quoteNumbersOf(target, m_store->folder());
        // Quotes added meanwhile have higher ids, so they can only follow the 3002. The copy may
        // hold none of them, or up to `written`.
        QCOMPARE(copied.mid(0, committed.size()), committed);
        QVERIFY(copied.size() <= committed.size() + written);
        // A quote is in the copy with all of its lines or not at all.
        const auto [integrity, partial] = readStoreFile(target, m_store->folder(), [] {
            return std::pair(TempStore::scalar("PRAGMA integrity_check").toString(),
                             TempStore::scalar("SELECT COUNT(*) FROM quotes q WHERE (SELECT "
                                               "COUNT(*) FROM quote_items i WHERE i.quote_id = "
                                               "q.id) NOT IN (3, 10)")
                                 .toInt());
        });
        QCOMPARE(integrity, QStringLiteral("ok"));
        // Quotes have 3 lines (ACTUEL, PENDANT) or 10 (AVANT); another number would be a quote cut
        // in two by the copy.
        QCOMPARE(partial, 0);
        // No temporary file is left beside the target.
        QCOMPARE(fileNames(m_outside->path()), QStringList {"copie.db"});
    }

    void dailyCopyWhenDue_data()
    {
        QTest::addColumn<QList<int>>("ageInHours"); // of the copies already there
        QTest::addColumn<bool>("written");

        QTest::newRow("first run") << QList<int>() << true;
        // This row and the next give the files the same names, those of 4 and 3 March, yet expect
        // opposite answers: the time of the file decides whether a copy is due, not the day in its
        // name. Exactly 24 hours is already due.
        QTest::newRow("newest copy 23 hours old") << QList<int> {23, 47} << false;
        QTest::newRow("newest copy 24 hours old") << QList<int> {24, 48} << true;
        QTest::newRow("newest copy a week old") << QList<int> {24 * 7} << true;
    }

    void dailyCopyWhenDue()
    {
        QFETCH(QList<int>, ageInHours);
        QFETCH(bool, written);
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
        for (int hours : ageInHours) {
            // 23 hours before 10:30 on 5 March is 11:30 on the 4th; 24 hours before is 10:30 on
            // the 4th.
            const QDateTime when = pinnedNow.addSecs(-3600 * hours);
            touch(QDir(folder).filePath(BackupService::automaticName(when.date())), when);
        }
        const QString today = QDir(folder).filePath(QStringLiteral("velmor-2026-03-05.db"));

        QSignalSpy copies(m_service.get(), &BackupService::copiesChanged);
        test::await(m_service->makeDailyCopyIfDue());

        QCOMPARE(QFile::exists(today), written);
        // When nothing is due, no change is announced.
        QCOMPARE(copies.size(), written ? 1 : 0);
        // Looked into only when it should exist; the 2 are the quotes stored by init().
        if (written)
            QCOMPARE(BackupService::inspect(today).quotes, 2);
        QCOMPARE(m_service->lastFailure(), QString());
    }

    void rotationKeepsTheTenNewest()
    {
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
        // Twelve copies, of 1 to 12 February; with today's they make thirteen, so the three oldest
        // have to go.
        for (int day = 1; day <= 12; ++day) {
            const QDateTime when(QDate(2026, 2, day), QTime(9, 0));
            touch(QDir(folder).filePath(BackupService::automaticName(when.date())), when);
        }
        // Not automatic copies: kept whatever their number.
        for (const QString &name :
             {"avant-restauration-2026-01-02-0930.db", "Velmor-sauvegarde-2026-01-03.db"})
            touch(QDir(folder).filePath(name), QDateTime(QDate(2026, 1, 2), QTime(9, 30)));
        // What a crash left of a copy.
        touch(QDir(folder).filePath("velmor-2026-02-13.db.part"), pinnedNow.addDays(-20));

        // The newest copy is three weeks old, so one is due. The rotation and the removal of the
        // .part file come with it.
        test::await(m_service->makeDailyCopyIfDue());

        QStringList expected
            = {"Velmor-sauvegarde-2026-01-03.db", "avant-restauration-2026-01-02-0930.db"};
        for (int day = 4; day <= 12; ++day)
            expected << BackupService::automaticName(QDate(2026, 2, day));
        expected << "velmor-2026-03-05.db";
        // Nine copies of February, the 4th to the 12th, and today's make the ten; the two files
        // above are not counted among them.
        QCOMPARE(copiesFolderFiles(), expected);
    }

    void failedDailyCopyIsKeptNotThrown()
    {
        // A file where the folder should be: the copy cannot be written.
        writeBytes(BackupService::folder(), "pas un dossier");
        QSignalSpy failures(m_service.get(), &BackupService::lastFailureChanged);

        // Awaited without a try: the daily copy records its failure in lastFailure() and does not
        // throw.
        test::await(m_service->makeDailyCopyIfDue());

        QCOMPARE(failures.size(), 1);
        QVERIFY2(m_service->lastFailure().contains("sauvegardes"),
                 qPrintable(m_service->lastFailure()));
        // The section is made after the failure and shows it all the same, as it takes the text
        // from the service and does not depend on having heard the signal.
        BackupSectionController section;
        section.setService(m_service.get());
        QCOMPARE(section.failureText(),
                 QStringLiteral("La dernière copie automatique a échoué : ")
                     + m_service->lastFailure());
    }

    void restoreOfAVersionOneFileUpgradesIt()
    {
        QTemporaryDir old;
        const QString file = storeFileMadeBy(
            old.path(),
            [] {
                storeQuotes(QStringLiteral("ANCIEN"), 3);
                Settings::instance().set(QStringLiteral("company_name"),
                                         QStringLiteral("Ancienne"));
                downgradeToVersion1();
            },
            m_store->folder());
        QSignalSpy restored(m_service.get(), &BackupService::restored);

        // The contents are known before the restore. A version-1 file has no table of sites, which
        // counts as 0 sites and is no ground for refusal.
        StagedBackup staged = test::await(m_service->stage(file));
        QCOMPARE(staged.contents().quotes, 3);
        QCOMPARE(staged.contents().sites, 0);
        test::await(m_service->restore(std::move(staged)));

        // wait() wants a signal that comes while it is waiting, so `restored` has to be emitted
        // after the awaited task has ended, from the event loop.
        QVERIFY(restored.wait());
        QCOMPARE(quoteNumbers(), QStringList({"ANCIEN-1", "ANCIEN-2", "ANCIEN-3"}));
        // Opening the restored file upgraded it from 1 to 3, which also brought back the dropped
        // columns with their default, here "percent".
        QCOMPARE(TempStore::scalar("PRAGMA user_version").toInt(), 3);
        QCOMPARE(TempStore::scalar("SELECT labor_mode FROM quotes LIMIT 1").toString(),
                 QStringLiteral("percent"));
        QCOMPARE(count("sites"), 0);
        QCOMPARE(count("invoices"), 0);
        // The test does not call load() after the restore, so the restore itself has to refresh
        // the settings in memory.
        QCOMPARE(Settings::instance().get("company_name"), QStringLiteral("Ancienne"));
        // The data it replaced is kept beside the copies.
        const QString before
            = QDir(BackupService::folder())
                  .filePath(QStringLiteral("avant-restauration-2026-03-05-103000.db"));
        QCOMPARE(quoteNumbersOf(before, m_store->folder()), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
    }

    void restoreKeepsOrGainsTheInvoices_data()
    {
        QTest::addColumn<bool>("withInvoiceTables");

        QTest::newRow("a backup with its invoices") << true;
        QTest::newRow("a backup written before the invoices") << false;
    }

    void restoreKeepsOrGainsTheInvoices()
    {
        QFETCH(bool, withInvoiceTables);
        QTemporaryDir other;
        const QString file = storeFileMadeBy(
            other.path(),
            [&] {
                storeQuotes(QStringLiteral("FACTURE"), 1);
                // The store made here holds a single quote, so its id is found without a
                // condition.
                const Quote quote = *AppDb::instance().quote(
                    TempStore::scalar("SELECT id FROM quotes").toLongLong());
                Invoice invoice = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
                InvoiceDb::instance().saveDraft(invoice);
                invoice = InvoiceDb::instance().issue(*invoice.id, 30);
                Payment payment;
                payment.invoiceId = *invoice.id;
                payment.date = pinnedNow.date();
                payment.amount = 1;
                InvoiceDb::instance().addPayment(payment);
                // Both rows build the same file up to here. user_version is left as it is, so
                // nothing in that number says that the tables are gone.
                if (!withInvoiceTables) {
                    for (const QString &table :
                         {"invoice_lines", "credit_notes", "payments", "number_counters",
                          "invoices", "added_tables", "record_revisions"})
                        AppDb::instance().execute(QStringLiteral("DROP TABLE ") + table);
                }
            },
            m_store->folder());

        restoreFrom(file);

        QCOMPARE(quoteNumbers(), QStringList {"FACTURE-1"});
        // Dropped tables have to be there again after the restore, empty; those in the backup keep
        // their one invoice and one payment.
        QCOMPARE(count("invoices"), withInvoiceTables ? 1 : 0);
        QCOMPARE(count("payments"), withInvoiceTables ? 1 : 0);
        QCOMPARE(TempStore::scalar("SELECT version FROM added_tables").toInt(),
                 AppDb::addedTablesVersion);
    }

    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");

        QTest::newRow("not SQLite") << "text";
        QTest::newRow("truncated copy") << "truncated";
        QTest::newRow("newer version") << "version4";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("empty database") << "empty";
        QTest::newRow("the program's tables, a column missing") << "column";
        QTest::newRow("settings that cannot be read") << "settings";
        QTest::newRow("a version-1 file without a column of version 1") << "version1";
    }

    void refusedFilesChangeNothing()
    {
        QFETCH(QString, kind);
        const QString file = outside(QStringLiteral("refuse.db"));
        if (kind == "text") {
            writeBytes(file, "Désignation;Prix\nRobinet;12\n");
        } else if (kind == "truncated") {
            // The first half still holds the SQLite header, so the file begins like a database and
            // what is missing shows only further on.
            const QByteArray whole = readBytes(backupOf(QStringLiteral("COUPEE"), 400));
            writeBytes(file, whole.left(whole.size() / 2));
        } else if (kind == "version4") {
            QFile::copy(backupOf(QStringLiteral("FUTUR"), 2), file);
            // One above 3, the version this program gives its own files.
            runOnFile(file, {"PRAGMA user_version = 4"});
        } else if (kind == "column") {
            QFile::copy(backupOf(QStringLiteral("COLONNE"), 2), file);
            // The version is right and the tables are there, so the check has to look at the
            // columns as well.
            runOnFile(file, {"ALTER TABLE clients DROP COLUMN phone"});
        } else if (kind == "settings") {
            QFile::copy(backupOf(QStringLiteral("REGLAGES"), 2), file);
            runOnFile(file, {"ALTER TABLE settings RENAME COLUMN value TO valeur"});
        } else if (kind == "version1") {
            // The file lacks the columns of later versions, which is allowed at version 1, and
            // also products.unit, which is not. `old` has to exist until the copy is made.
            QTemporaryDir old;
            QFile::copy(storeFileMadeBy(
                            old.path(),
                            [] {
                                storeQuotes(QStringLiteral("ANCIEN"), 2);
                                downgradeToVersion1();
                                AppDb::instance().execute("ALTER TABLE products DROP COLUMN unit");
                            },
                            m_store->folder()),
                        file);
        } else if (kind == "foreign") {
            // A table whose name the program also uses, and a version below its own, are not
            // enough for the file to be taken for a store.
            runOnFile(file,
                      {"CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)",
                       "PRAGMA user_version = 2"});
        } else {
            // With no statements the file gets no tables.
            runOnFile(file, {});
        }

        QCOMPARE(stageRefusal(file), refusal);

        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
        // The folder of the copies is not even made: saving the current data belongs to the
        // restore, and a file refused at staging does not get that far.
        QVERIFY(!QFileInfo::exists(BackupService::folder()));
    }

    void sectionSavesACopyWhereThePersonSays_data()
    {
        QTest::addColumn<QString>("answer"); // the save dialog's
        QTest::addColumn<QStringList>("toasts");

        QTest::newRow("saved") << "cle-usb.db" << QStringList {"Sauvegarde enregistrée."};
        QTest::newRow("cancelled") << "" << QStringList();
    }

    void sectionSavesACopyWhereThePersonSays()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, toasts);
        // An empty path is what a cancelled dialog gives.
        const QString target = answer.isEmpty() ? QString() : outside(answer);
        m_ui->savePathAnswers << target;
        BackupSectionController section;
        section.setUi(m_ui.get());
        section.setService(m_service.get());

        test::await(section.saveNow());

        // The dialog opens with the day's name in both rows; cancelling comes after it.
        QCOMPARE(m_ui->suggestedNames, QStringList {"Velmor-sauvegarde-2026-03-05.db"});
        QCOMPARE(m_ui->toasts, toasts);
        if (!target.isEmpty())
            QCOMPARE(BackupService::inspect(target).quotes, 2);
        // The whole folder is compared, so a partial file left beside the copy, or anything
        // written after a cancel, would show.
        QCOMPARE(fileNames(m_outside->path()),
                 answer.isEmpty() ? QStringList() : QStringList {answer});
        QVERIFY(!section.isBusy());
    }

    void sectionRestores_data()
    {
        QTest::addColumn<QString>("picked"); // "" for a cancelled dialog
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("quotesAfter");

        // The counts come from the staged file: 3 quotes asked of backupOf(), which adds one
        // client and one site. The test puts the date in place of %1.
        const QString question = "Sauvegarde du %1 : 3 devis, 1 client, 1 chantier.\n\n"
                                 "Remplacer les données actuelles par cette sauvegarde ?";
        const QStringList current = {"ACTUEL-1", "ACTUEL-2"};
        const QStringList restored = {"SAUVE-1", "SAUVE-2", "SAUVE-3"};
        QTest::newRow("confirmed") << "backup" << true << QStringList {question}
                                   << QStringList {"Sauvegarde restaurée."} << restored;
        QTest::newRow("cancelled at the question")
            << "backup" << false << QStringList {question} << QStringList() << current;
        // `confirmed` plays no part here: with no file there is no question to answer.
        QTest::newRow("no file picked") << "" << true << QStringList() << QStringList() << current;
        // The refusal comes before the question, so nobody is asked to confirm a file that cannot
        // be used.
        QTest::newRow("not a backup")
            << "text" << true << QStringList() << QStringList {refusal} << current;
    }

    void sectionRestores()
    {
        QFETCH(QString, picked);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, quotesAfter);
        QString file;
        if (picked == "backup") {
            file = backupOf(QStringLiteral("SAUVE"), 3);
            // The question shows the file's modification time. 14 February differs from the pinned
            // 5 March, so one cannot pass for the other.
            setModified(file, QDateTime(QDate(2026, 2, 14), QTime(18, 0)));
        } else if (picked == "text") {
            file = outside(QStringLiteral("notes.db"));
            writeBytes(file, "des notes");
        }
        m_ui->pathAnswers << file;
        m_ui->confirmAnswers << confirmed;
        BackupSectionController section;
        section.setUi(m_ui.get());
        section.setService(m_service.get());

        test::await(section.restoreBackup());

        // The whole list is compared, so a question too many fails as surely as a missing one.
        QCOMPARE(m_ui->confirmations, questions.replaceInStrings("%1", "14/02/2026"));
        if (!questions.isEmpty())
            QCOMPARE(m_ui->confirmButtons, QStringList {"Restaurer"});
        QCOMPARE(m_ui->toasts, toasts);
        QCOMPARE(quoteNumbers(), quotesAfter);
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
        QVERIFY(!section.isBusy());
    }

    // A copy started on the settings page goes on when the page is left, and
    // its outcome is told through the program's Ui all the same.
    void theOutcomeIsToldAfterThePageIsLeft()
    {
        const QString target = outside(QStringLiteral("cle-usb.db"));
        m_ui->savePathAnswers << target;
        auto section = std::make_unique<BackupSectionController>();
        section->setUi(m_ui.get());
        section->setService(m_service.get());
        section->saveNowClicked();
        // Asked right after the click, without a turn of the event loop: the service has to be
        // taken before saveNowClicked() returns.
        QCOMPARE(m_service->work(), BackupWork::copy);
        section.reset(); // the page is left while the copy runs

        // QTRY_COMPARE keeps the event loop turning until the service is free; a plain comparison
        // would not let the copy end.
        QTRY_COMPARE(m_service->work(), BackupWork::none);
        // The copy must not reach back into the destroyed section to tell its outcome; the Ui and
        // the service are what has to outlive it.
        QCOMPARE(m_ui->toasts, QStringList {"Sauvegarde enregistrée."});
        QCOMPARE(BackupService::inspect(target).quotes, 2);
    }

    // One copy or restore at a time for the whole program: a section opened
    // while one runs shows it, and refuses to start another one.
    void aSecondWorkWaitsForTheFirst()
    {
        m_ui->savePathAnswers << outside(QStringLiteral("cle-usb.db"));
        BackupSectionController first;
        first.setUi(m_ui.get());
        first.setService(m_service.get());
        first.saveNowClicked();

        BackupSectionController reopened;
        reopened.setUi(m_ui.get());
        reopened.setService(m_service.get());
        // Busy although this section started nothing: the state is that of the service they share.
        QVERIFY(reopened.isBusy());
        QCOMPARE(reopened.workText(), "Copie en cours…");
        m_ui->pathAnswers << backupOf(QStringLiteral("SAUVE"), 3);
        // Comes back while the first copy still runs: the toasts checked below do not hold its
        // success yet.
        test::await(reopened.restoreBackup());
        QCOMPARE(m_ui->pathAnswers.size(), 1); // no file was even asked for
        QCOMPARE(m_ui->toasts,
                 QStringList {"Copie en cours… Attendez la fin avant d’en lancer une autre."});

        // `reopened` becomes free when the copy of `first` ends, which it learns through the
        // service.
        QTRY_VERIFY(!reopened.isBusy());
        QCOMPARE(m_ui->toasts.last(), "Sauvegarde enregistrée.");
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
    }

    // From the person's "Restaurer" until the restored data is in place the
    // program is restoring (the shell then closes the window to input); the
    // check before the question is not: the person can still answer it.
    void restoringSpansTheRestoreOnly()
    {
        m_ui->pathAnswers << backupOf(QStringLiteral("SAUVE"), 3);
        m_ui->confirmAnswers << true;
        BackupSectionController section;
        section.setUi(m_ui.get());
        section.setService(m_service.get());
        QList<BackupWork> steps;
        connect(m_service.get(), &BackupService::workChanged, this,
                [&] { steps << m_service->work(); });

        test::await(section.restoreBackup());

        // No `none` between check and restore: the service stays taken while the question is open,
        // so no other work can start before the answer.
        QCOMPARE(steps,
                 QList<BackupWork>({BackupWork::check, BackupWork::restore, BackupWork::none}));
        QCOMPARE(quoteNumbers(), QStringList({"SAUVE-1", "SAUVE-2", "SAUVE-3"}));
    }

    // A catalogue written meanwhile by a connection of its own would write
    // into the file put in the store's place.
    void noRestoreWhileTheCatalogueIsStored()
    {
        // Staged before the catalogue is being written, so the refusal below comes from restore()
        // and not from stage().
        StagedBackup staged
            = test::await(m_service->stage(backupOf(QStringLiteral("SAUVE"), 1)));
        QList<Product> articles;
        // Twenty thousand, so that they are still being stored when the restore is tried.
        for (int i = 0; i < 20'000; ++i)
            articles << Product {.name = QStringLiteral("Article %1").arg(i), .price = 1};
        // The task runs up to its first wait here and is awaited only after the restore was
        // refused, so the two overlap. `articles` has to outlive it.
        QCoro::Task<int> storing = saveArticles(articles, false);

        QCOMPARE(restoreRefusal(std::move(staged)),
                 QStringLiteral(
                     "Le catalogue est en cours d'enregistrement ; réessayez dans un instant."));
        // The refused restore did not disturb the storing: the full count comes back, and then the
        // program no longer says that articles are being stored.
        QCOMPARE(test::await(std::move(storing)), 20'000);
        QVERIFY(!articlesBeingStored());
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(count("products"), 20'000);
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
    }

    void sectionShowsTheLastCopyAndOpensItsFolder()
    {
        BackupSectionController section;
        section.setUi(m_ui.get());
        section.setService(m_service.get());
        QCOMPARE(section.lastCopyText(),
                 QStringLiteral("Aucune copie automatique pour l’instant."));

        QSignalSpy changed(&section, &BackupSectionController::copiesChanged);
        test::await(m_service->makeDailyCopyIfDue());
        // The section passes on the one signal of the service, so that a page already open shows
        // the new copy.
        QCOMPARE(changed.size(), 1);
        // The pinned clock does not reach the file system, so the expected text is built from the
        // file's real time.
        const QDateTime written
            = QFileInfo(QDir(BackupService::folder()).filePath("velmor-2026-03-05.db"))
                  .lastModified();
        QCOMPARE(section.lastCopyText(),
                 QStringLiteral("Dernière copie automatique : %1 à %2")
                     .arg(written.toString("dd/MM/yyyy"), written.toString("HH:mm")));
        QCOMPARE(section.folderText(),
                 QDir::toNativeSeparators(m_store->folder() + "/sauvegardes"));

        section.openFolderClicked();
        QCOMPARE(m_ui->links, QList<QUrl> {QUrl::fromLocalFile(BackupService::folder())});
    }

    // ---- Rotation and leftovers: the names' moments say which copies are newest

    void leftoversOfInterruptedCopiesAreRemoved_data()
    {
        QTest::addColumn<bool>("restore"); // else the daily copy

        QTest::newRow("daily copy") << false;
        QTest::newRow("restore") << true;
    }

    void leftoversOfInterruptedCopiesAreRemoved()
    {
        QFETCH(bool, restore);
        const QString backup = backupOf(QStringLiteral("SAUVE"), 1);
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
        // One leftover of each kind: a daily copy and a restore both have to remove the two of
        // them, not just their own.
        for (const QString &name :
             {"velmor-2026-02-13.db.part", "avant-restauration-2026-02-13-093000.db.part"})
            touch(QDir(folder).filePath(name), pinnedNow.addDays(-20));

        if (restore)
            restoreFrom(backup);
        else
            test::await(m_service->makeDailyCopyIfDue());

        // What remains is the one copy the work itself has made.
        QCOMPARE(copiesFolderFiles(),
                 QStringList {restore ? "avant-restauration-2026-03-05-103000.db"
                                      : "velmor-2026-03-05.db"});
    }

    void rotationGoesByTheMomentInTheNames_data()
    {
        QTest::addColumn<bool>("restore"); // else the daily copy
        QTest::addColumn<QStringList>("existing"); // written at the moment in their names
        QTest::addColumn<QStringList>("kept");

        const auto daily = [](int from, int to) {
            QStringList names;
            for (int day = from; day <= to; ++day)
                names << BackupService::automaticName(QDate(2026, 2, day));
            return names;
        };
        // The seconds are in these names: 4 February gives
        // avant-restauration-2026-02-04-093015.db.
        const auto beforeRestore = [](int from, int to) {
            QStringList names;
            for (int day = from; day <= to; ++day)
                names << BackupService::beforeRestoreName(
                    QDateTime(QDate(2026, 2, day), QTime(9, 30, 15)));
            return names;
        };
        const QString today = "velmor-2026-03-05.db";
        const QString restored = "avant-restauration-2026-03-05-103000.db";

        // Twelve and the new one make thirteen; the ten that stay are those of 4 to 12 February
        // and the new one.
        QTest::newRow("twelve pre-restore copies")
            << true << beforeRestore(1, 12) << beforeRestore(4, 12) + QStringList {restored};
        // Eleven and the new one make twelve, so two have to go: those named to the minute, of 1
        // and 2 February. The second bears the same moment, 09:30, as the one ending in "-2",
        // which counts as newer and stays.
        QTest::newRow("pre-restore copies named to the minute or with a counter")
            << true
            << QStringList {"avant-restauration-2026-02-01-0930.db",
                            "avant-restauration-2026-02-02-0930.db",
                            "avant-restauration-2026-02-02-093000-2.db"}
                + beforeRestore(4, 11)
            << QStringList {"avant-restauration-2026-02-02-093000-2.db"} + beforeRestore(4, 11)
                + QStringList {restored};
        // A copy dated 2027 is not kept as the newest for ever, and it does not put off today's
        // copy. It goes together with that of 1 February, which leaves ten.
        QTest::newRow("a daily copy dated in the future")
            << false << daily(1, 10) + QStringList {"velmor-2027-01-01.db"}
            << daily(2, 10) + QStringList {today};
        QTest::newRow("a pre-restore copy dated in the future")
            << true
            << beforeRestore(1, 10) + QStringList {"avant-restauration-2027-01-01-080000.db"}
            << beforeRestore(2, 10) + QStringList {restored};
    }

    void rotationGoesByTheMomentInTheNames()
    {
        QFETCH(bool, restore);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, kept);
        const QString backup = backupOf(QStringLiteral("SAUVE"), 1);
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
        // Takes the day and, where the name has them, the hour and minute: "-093015" gives 0930. A
        // daily name has no hour and gets 09:00. Files named for the same minute so get the same
        // time, and only their names can tell which is newer.
        const QRegularExpression moment(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})(?:-(\\d{4}))?"));
        for (const QString &name : std::as_const(existing)) {
            const QRegularExpressionMatch match = moment.match(name);
            touch(QDir(folder).filePath(name),
                  QDateTime(QDate::fromString(match.captured(1), "yyyy-MM-dd"),
                            QTime::fromString(
                                match.captured(2).isEmpty() ? "0900" : match.captured(2), "HHmm")));
        }

        if (restore)
            restoreFrom(backup);
        else
            test::await(m_service->makeDailyCopyIfDue());

        // The expected names were put together in groups; the folder is listed by name.
        kept.sort();
        QCOMPARE(copiesFolderFiles(), kept);
    }

    void restoresInTheSameMinuteKeepEveryCopyOfTheData()
    {
        const QString first = backupOf(QStringLiteral("PREMIERE"), 1);
        const QString second = backupOf(QStringLiteral("SECONDE"), 1);

        // Saves the data of init() under 103000. The next restore falls in the same second of the
        // pinned clock and has to take another name, 103000-2, or it would write over that data.
        restoreFrom(first);
        restoreFrom(second);
        // Twenty seconds later the name is a new one, 103020, and needs no counter.
        Clock::setNowForTesting(pinnedNow.addSecs(20));
        restoreFrom(first);

        // Listed as the folder sorts them, "-2.db" before ".db": at(1) is the first copy made and
        // at(0) the second.
        const QStringList names = {"avant-restauration-2026-03-05-103000-2.db",
                                   "avant-restauration-2026-03-05-103000.db",
                                   "avant-restauration-2026-03-05-103020.db"};
        QCOMPARE(copiesFolderFiles(), names);
        const QDir folder(BackupService::folder());
        // A copy holds what its restore replaced: ACTUEL first, then PREMIERE, then SECONDE.
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(1)), m_store->folder()),
                 QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(0)), m_store->folder()),
                 QStringList {"PREMIERE-1"});
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(2)), m_store->folder()),
                 QStringList {"SECONDE-1"});
    }

    // ---- A restored file that cannot be opened

    void aRestoredFileThatCannotBeOpenedIsPutBack_data()
    {
        QTest::addColumn<bool>("putBackFails");

        QTest::newRow("put back") << false;
        QTest::newRow("putting back fails too") << true;
    }

    void aRestoredFileThatCannotBeOpenedIsPutBack()
    {
        QFETCH(bool, putBackFails);
        const QString storeFile = AppDb::instance().filePath();
        // Set before the restore, so that the end can show that the settings in memory are again
        // those of the old data.
        Settings::instance().set(QStringLiteral("company_name"), QStringLiteral("Actuelle"));
        StagedBackup staged
            = test::await(m_service->stage(backupOf(QStringLiteral("ABIMEE"), 2)));
        // Damaged between its check and the restore.
        runOnFile(staged.path(), {"DROP TABLE settings"});
        if (putBackFails) {
            // Where the data of before is copied back, a folder that holds a file.
            QDir().mkpath(storeFile + ".part");
            // A folder that is not empty cannot be replaced by a file, so putting the old data
            // back fails.
            writeBytes(storeFile + ".part/occupe", "occupé");
        }
        QSignalSpy restored(m_service.get(), &BackupService::restored);
        const QString before
            = QDir(BackupService::folder())
                  .filePath(QStringLiteral("avant-restauration-2026-03-05-103000.db"));

        const QString refused = restoreRefusal(std::move(staged));
        // After a good restore the signal comes from the event loop, so the loop gets a turn here
        // before the spy is counted.
        QCoreApplication::processEvents();

        if (putBackFails) {
            QCOMPARE(refused,
                     QStringLiteral("La restauration a échoué et les données d'avant n'ont pas "
                                    "pu être remises en place : elles sont ouvertes depuis leur "
                                    "copie « %1 ». Enregistrez une sauvegarde avant de fermer "
                                    "le programme.")
                         .arg(QDir::toNativeSeparators(before)));
            // The copy made before the restore has itself become the open store, so the person can
            // still work and save.
            QCOMPARE(AppDb::instance().filePath(), before);
        } else {
            // The reason between the brackets is left out of the check; the text around it is
            // fixed.
            QVERIFY2(refused.startsWith("La sauvegarde n'a pas pu être ouverte (")
                         && refused.endsWith(") : les données d'avant ont été remises en place."),
                     qPrintable(refused));
            QCOMPARE(AppDb::instance().filePath(), storeFile);
        }
        // In both rows the old data is open and complete; what differs is the file it is read
        // from.
        QVERIFY(AppDb::instance().isOpen());
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(Settings::instance().get("company_name"), QStringLiteral("Actuelle"));
        QCOMPARE(restored.size(), 0);
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
    }

    // ---- The picked file

    void changesLeftInTheLogOfAPickedFileAreRestored()
    {
        const QString written = backupOf(QStringLiteral("PORTABLE"), 2);
        // In a folder of its own, so that the listing at the end shows just what staging left
        // beside the picked file.
        const QString picked = outside(QStringLiteral("cle/portable.db"));
        QDir().mkpath(QFileInfo(picked).path());
        {
            // The laptop's program, stopped before it folded its log into the file.
            QSqlDatabase laptop
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("laptop"));
            laptop.setDatabaseName(written);
            QVERIFY(laptop.open());
            // With automatic checkpoints off, the third quote stays in the -wal file while the
            // connection is open.
            for (const QString &sql :
                 {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                  "INSERT INTO quotes (number, client_name) VALUES ('PORTABLE-3', 'Client 3')"})
                QVERIFY2(QSqlQuery(laptop).exec(sql), qPrintable(sql));
            // Both files are copied before close(), which would fold the log into the file and
            // remove it. The copied file alone holds 2 quotes.
            QVERIFY(QFile::copy(written, picked));
            QVERIFY(QFile::copy(written + "-wal", picked + "-wal"));
            laptop.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("laptop"));
        const QByteArray log = readBytes(picked + "-wal");
        // A log that was missing would also read as empty, and the comparison at the end would
        // then prove nothing.
        QVERIFY(!log.isEmpty());

        StagedBackup staged = test::await(m_service->stage(picked));
        // 2 from the file and 1 from its log.
        QCOMPARE(staged.contents().quotes, 3);
        test::await(m_service->restore(std::move(staged)));

        QCOMPARE(quoteNumbers(), QStringList({"PORTABLE-1", "PORTABLE-2", "PORTABLE-3"}));
        // Opening the picked file in place could fold its log or add a -shm file beside it. The
        // same two names and the same bytes show that staging worked on a copy.
        QCOMPARE(fileNames(QFileInfo(picked).path()),
                 QStringList({"portable.db", "portable.db-wal"}));
        QCOMPARE(readBytes(picked + "-wal"), log);
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
    }

    void aTransactionCutShortInAPickedFileIsRolledBack()
    {
        const QString written = backupOf(QStringLiteral("COUPURE"), 300);
        const QString picked = outside(QStringLiteral("cle/coupure.db"));
        QDir().mkpath(QFileInfo(picked).path());
        const QByteArray whole = readBytes(written);
        {
            // A program without the log, stopped in the middle of a transaction
            // whose pages already went to the file.
            QSqlDatabase other
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(written);
            QVERIFY(other.open());
            // Once the changes outgrow a cache of 10 pages, SQLite writes changed pages to the
            // file before the transaction ends, after putting the old ones in the -journal file.
            for (const QString &sql : {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = 10",
                                       "BEGIN", "UPDATE quotes SET client_name = 'à moitié'",
                                       "UPDATE quote_items SET designation = 'à moitié'"})
                QVERIFY2(QSqlQuery(other).exec(sql), qPrintable(sql));
            // Taken before the ROLLBACK: the file with its half-made changes and the journal that
            // can undo them. SQLite finds a journal by the name of its file, so the copy has to be
            // named after `picked`.
            QVERIFY(QFile::copy(written, picked));
            QVERIFY(QFile::copy(written + "-journal", picked + "-journal"));
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // Equal bytes would mean that there is nothing to undo, and the test would pass without
        // proving anything.
        QVERIFY(readBytes(picked) != whole);

        restoreFrom(picked);

        QCOMPARE(quoteNumbers().size(), 300);
        QCOMPARE(TempStore::scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(
            TempStore::scalar("SELECT COUNT(*) FROM quotes WHERE client_name = 'à moitié'").toInt(),
            0);
        // The journal is still beside the picked file: the changes were undone in a copy.
        QCOMPARE(fileNames(QFileInfo(picked).path()),
                 QStringList({"coupure.db", "coupure.db-journal"}));
        QCOMPARE(stagedFiles(m_store->folder()), QStringList());
    }

    void aFailedStagingCopySaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // its beginning

        QTest::newRow("the picked file cannot be read") << "unreadable"
                                                        << "Ce fichier ne peut pas être lu : ";
        QTest::newRow("the copy beside the store cannot be written") << "unwritable"
                                                                     << "Copie impossible : ";
    }

    void aFailedStagingCopySaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QString picked = backupOf(QStringLiteral("SAUVE"), 1);
        if (fault == "unreadable") {
            picked = outside(QStringLiteral("dossier.db"));
            // A folder under the picked name: it exists but cannot be read as a file.
            QDir().mkpath(picked);
        } else {
            // Where the copy beside the store goes, a folder that holds a file.
            const QString staging = AppDb::instance().filePath() + ".restauration";
            QDir().mkpath(staging);
            writeBytes(staging + "/occupe", "occupé");
        }

        const QString refused = stageRefusal(picked);

        // The greater length shows that a reason follows the fixed beginning.
        QVERIFY2(refused.startsWith(message) && refused.size() > message.size(),
                 qPrintable(refused));
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
    }

    void aFullDiskIsSaidSo_data()
    {
        QTest::addColumn<QString>("work");

        QTest::newRow("a copy saved on a stick that fills up") << "save";
        QTest::newRow("a backup staged beside a store on a full disk") << "stage";
    }

    void aFullDiskIsSaidSo()
    {
        QFETCH(QString, work);
        const QString big = backupOf(QStringLiteral("GROSSE"), 600);
        SmallDisk disk(QStringLiteral("2m"));
        if (!disk.isMounted())
            QSKIP("A small disk of its own needs mounting a tmpfs, as root.");
        constexpr qint64 room = 64 * 1024;
        // The backup has to be larger than the space left, or the copy would fit and nothing would
        // be refused.
        QVERIFY(QFileInfo(big).size() > room);

        QString refused;
        QStringList left;
        if (work == "save") {
            // The large backup is opened as the store itself, so that it is what saveCopy() writes
            // to the small disk.
            AppDb::instance().initFile(big);
            disk.fillUntil(room);
            refused = test::await([&]() -> QCoro::Task<QString> {
                try {
                    co_await m_service->saveCopy(QDir(disk.path()).filePath("copie.db"));
                    co_return QString();
                } catch (const std::exception &error) {
                    co_return QString::fromUtf8(error.what());
                }
            }());
            left = fileNames(disk.path());
            QCOMPARE(quoteNumbers().size(), 600);
        } else {
            // Here the store is on the small disk. It gets its quote before the disk is filled, as
            // it needs the space.
            AppDb::instance().init(disk.path());
            storeQuotes(QStringLiteral("PETITE"), 1);
            disk.fillUntil(room);
            refused = stageRefusal(big);
            left = stagedFiles(disk.path());
            QCOMPARE(quoteNumbers(), QStringList {"PETITE-1"});
        }
        // The store has to leave the small disk before `disk` is destroyed: a file still open
        // there would keep it from being unmounted.
        AppDb::instance().init(m_store->folder());

        QCOMPARE(refused, QStringLiteral("Copie impossible : espace disque insuffisant."));
        // Neither the filler nor the store's own file matches this pattern; a half-made or staged
        // copy would.
        QCOMPARE(left.filter(QRegularExpression("copie|restauration")), QStringList());
    }

    void sectionOpensTheFolderOfTheCopies_data()
    {
        QTest::addColumn<bool>("opened"); // the system's answer
        QTest::addColumn<QStringList>("toasts"); // %1: the folder

        QTest::newRow("opened") << true << QStringList();
        QTest::newRow("nothing took it")
            << false << QStringList {"Impossible d'ouvrir le dossier « %1 »."};
    }

    void sectionOpensTheFolderOfTheCopies()
    {
        QFETCH(bool, opened);
        QFETCH(QStringList, toasts);
        toasts.replaceInStrings("%1", QDir::toNativeSeparators(BackupService::folder()));
        m_ui->linkAnswer = opened;
        BackupSectionController section;
        section.setUi(m_ui.get());
        section.setService(m_service.get());

        section.openFolderClicked();

        // The link is asked for in both rows; only the toast depends on the answer.
        QCOMPARE(m_ui->links, QList<QUrl> {QUrl::fromLocalFile(BackupService::folder())});
        QCOMPARE(m_ui->toasts, toasts);
    }

    void killedInTheMiddleLeavesTheStoreWhole_data()
    {
        QTest::addColumn<QString>("mode");

        QTest::newRow("copy") << "copy";
        QTest::newRow("restore") << "restore";
    }

    void killedInTheMiddleLeavesTheStoreWhole()
    {
        QFETCH(QString, mode);
        QTemporaryDir child;
        // 300 quotes named A and 301 named B: the number and the letter both tell which state the
        // store is in, and have to agree.
        const QString a = backupOf(QStringLiteral("A"), childQuotes);
        const QString b = backupOf(QStringLiteral("B"), childQuotes + 1);
        QFile::copy(a, child.filePath("a.db"));
        QFile::copy(b, child.filePath("b.db"));
        // The child's store begins as A, in the same folder as the two backups.
        storeFileMadeBy(
            child.path(), [] { storeQuotes(QStringLiteral("A"), childQuotes); }, m_store->folder());

        // The folder is kept between attempts, so a later child also starts from what the last
        // kill left behind.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--child"), mode, child.path()});
            QVERIFY(process.waitForStarted());
            // The child is about to enter its loop when it speaks; killed earlier, it might not
            // have begun any work.
            QVERIFY(process.waitForReadyRead(10'000));
            // From 20 to 399 ms, so that the kills fall at different points of the work.
            QTest::qSleep(int(QRandomGenerator::global()->bounded(20, 400)));
            process.kill(); // SIGKILL: nothing runs after it
            QVERIFY(process.waitForFinished());

            // SQLite brings a file cut short back in order when it is next opened and read, so the
            // state is judged through the store and not from the bytes.
            AppDb::instance().init(child.path());
            QCOMPARE(TempStore::scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
            const QStringList numbers = quoteNumbers();
            QVERIFY2(numbers.size() == childQuotes || numbers.size() == childQuotes + 1,
                     qPrintable(QString::number(numbers.size())));
            // 300 quotes have to be A's and 301 B's; a mixture of the two could have a right
            // number with the wrong letter.
            QCOMPARE(numbers.first().left(1), QString(numbers.size() == childQuotes ? "A" : "B"));
            // Closed before the next child opens the same file.
            AppDb::instance().close();
            // Every copy that has its final name is whole.
            for (const QFileInfo &copy :
                 BackupService::automaticCopies(child.filePath("sauvegardes")))
                QCOMPARE(BackupService::inspect(copy.filePath()).quotes, childQuotes);
        }
        // The folder of the child is removed at the end of the test, so the store has to be
        // elsewhere by then.
        AppDb::instance().init(m_store->folder());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Four arguments: the program, --child, the mode and the folder. They are looked at before Qt
    // Test reads them, and after the application object is made, as the child's tasks need its
    // event loop.
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_backup.moc"
