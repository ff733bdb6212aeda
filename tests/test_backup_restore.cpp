/*
 * Stages picked files with BackupService, restores them in place of the open store, and checks
 * both the resulting data and what is left on disk. A restore takes two steps: stage() checks a
 * file and yields a StagedBackup, which is then moved into restore(). AppDb, Settings and
 * InvoiceDb are shared single instances, so a helper such as count() reads whichever store is open
 * at that moment. Files from other stores are therefore made inside storeFileMadeBy(), which ends
 * with the fixture's own store open again. That store holds ACTUEL-1 and ACTUEL-2, the data a
 * refused or failed restore must leave in place.
 */
#include "await.h"
#include "backup_fixture.h"
#include "backup_service.h"
#include "catalog_store.h"
#include "invoice_db.h"
#include "issued_documents.h"
#include "issued_numbers.h"
#include "settings.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <qcorotask.h>

#include <exception>

using namespace velmor;
using namespace velmor::test;

namespace {

// The table name is joined into the SQL as it is, so pass plain table names only. After a restore
// the count comes from the restored data.
int count(const QString &table)
{
    return TempStore::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The version-1 layout of the file: no site tables, no mode columns.
void downgradeToVersion1()
{
    // Works on the store that is open, so call it only inside storeFileMadeBy(), after the quotes
    // are stored; elsewhere it would cut down the test's own store. The invoice tables are not
    // touched.
    AppDb &db = AppDb::instance();
    for (const QString &table : {"site_reports", "site_tasks", "site_expenses", "sites"})
        db.execute(QStringLiteral("DROP TABLE ") + table);
    for (const QString &column :
         {"labor_mode", "labor_value", "contingency_mode", "contingency_value", "discount_mode"})
        db.execute(QStringLiteral("ALTER TABLE quotes DROP COLUMN ") + column);
    // The number has to match the reduced layout, since a later opening decides from it which
    // upgrades to run.
    db.execute(QStringLiteral("PRAGMA user_version = 1"));
}

// A file that cannot be opened gives the same empty result as an empty file; a caller that needs
// the difference has to check for it.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `statements` on the file at `path` (made when missing) through a
// connection of its own.
void runOnFile(const QString &path, const QStringList &statements)
{
    {
        // The inner block destroys `raw` before removeDatabase() runs; Qt warns about a connection
        // still in use when a QSqlDatabase copy of it is alive.
        QSqlDatabase raw
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        // With an empty list the file is only opened and closed, which gives a database without
        // tables.
        for (const QString &sql : statements)
            QVERIFY2(QSqlQuery(raw).exec(sql), qPrintable(sql));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

} // namespace

// Backups restored in place of the store: an older file brought up to date,
// the numbers given never given again, files that are not backups refused
// without a change, a restored file that cannot be opened put back, and a
// picked file with its log or its journal.
class TestBackupRestore : public BackupTestCase
{
    Q_OBJECT

private:
    // Why restore() failed; empty when it did not.
    QString restoreRefusal(StagedBackup staged)
    {
        // The exception is caught inside the coroutine and turned into a returned string, so a
        // caller can compare the text. `staged` belongs to this call, so nothing of it outlives
        // the return.
        return test::await([&]() -> QCoro::Task<QString> {
            try {
                co_await service()->restore(std::move(staged));
                co_return QString();
            } catch (const std::exception &error) {
                co_return QString::fromUtf8(error.what());
            }
        }());
    }

private slots:
    void restoreOfAVersionOneFileUpgradesIt()
    {
        QTemporaryDir old;
        const QString file = storeFileMadeBy(
            old.path(),
            [] {
                // Stored while the layout is still the current one; the downgrade then takes away
                // tables and columns around the data.
                storeQuotes(QStringLiteral("ANCIEN"), 3);
                Settings::instance().set(QStringLiteral("company_name"),
                                         QStringLiteral("Ancienne"));
                downgradeToVersion1();
            },
            store().folder());
        QSignalSpy restored(service(), &BackupService::restored);

        // Staging only looks into the file: the counts come from `file`, while the open store
        // still has its own quotes. A version-1 file has no site tables, which counts as zero
        // sites.
        StagedBackup staged = test::await(service()->stage(file));
        QCOMPARE(staged.contents().quotes, 3);
        QCOMPARE(staged.contents().sites, 0);
        test::await(service()->restore(std::move(staged)));

        // wait() needs a signal that arrives while it runs, so `restored` has to come from the
        // event loop after restore() has finished, not from within it.
        QVERIFY(restored.wait());
        QCOMPARE(quoteNumbers(), QStringList({"ANCIEN-1", "ANCIEN-2", "ANCIEN-3"}));
        // The upgrade runs from version 1 to 3 and adds the dropped columns again; quotes that
        // never had a labor_mode read "percent".
        QCOMPARE(TempStore::scalar("PRAGMA user_version").toInt(), 3);
        QCOMPARE(TempStore::scalar("SELECT labor_mode FROM quotes LIMIT 1").toString(),
                 QStringLiteral("percent"));
        QCOMPARE(count("sites"), 0);
        QCOMPARE(count("invoices"), 0);
        // The settings have to be read again from the restored file, otherwise the shared instance
        // would still give the values of the data before.
        QCOMPARE(Settings::instance().get("company_name"), QStringLiteral("Ancienne"));
        // The data it replaced is kept beside the copies.
        const QString before
            = QDir(BackupService::folder())
                  .filePath(QStringLiteral("avant-restauration-2026-03-05-103000.db"));
        QCOMPARE(quoteNumbersOf(before, store().folder()), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        // No staged file may stay beside the store once it has taken the store's place.
        QCOMPARE(stagedFiles(store().folder()), QStringList());
    }

    void restoreKeepsOrGainsTheInvoices_data()
    {
        QTest::addColumn<bool>("withInvoiceTables");

        QTest::newRow("a backup with its invoices") << true;
        QTest::newRow("a backup written before the invoices") << false;
    }

    // Both rows start from a store with one issued invoice and one payment. In the second row the
    // tables are dropped afterwards, so the restore has to create them empty.
    void restoreKeepsOrGainsTheInvoices()
    {
        QFETCH(bool, withInvoiceTables);
        QTemporaryDir other;
        const QString file = storeFileMadeBy(
            other.path(),
            [&] {
                storeQuotes(QStringLiteral("FACTURE"), 1);
                const Quote quote = *AppDb::instance().quote(
                    TempStore::scalar("SELECT id FROM quotes").toLongLong());
                const Invoice invoice
                    = issuedDraft(InvoiceDb::draftFrom(quote, InvoiceKind::whole));
                Payment payment;
                payment.invoiceId = *invoice.id;
                payment.date = pinnedNow.date();
                payment.amount = 1;
                InvoiceDb::instance().addPayment(payment);
                if (!withInvoiceTables) {
                    for (const QString &table :
                         {"invoice_lines", "credit_notes", "payments", "number_counters",
                          "invoices", "added_tables", "record_revisions"})
                        AppDb::instance().execute(QStringLiteral("DROP TABLE ") + table);
                }
            },
            store().folder());

        restoreFrom(file);

        QCOMPARE(quoteNumbers(), QStringList {"FACTURE-1"});
        QCOMPARE(count("invoices"), withInvoiceTables ? 1 : 0);
        QCOMPARE(count("payments"), withInvoiceTables ? 1 : 0);
        // Holds for both rows: a file that came without added_tables gets it, with the version the
        // program works with.
        QCOMPARE(TempStore::scalar("SELECT version FROM added_tables").toInt(),
                 AppDb::addedTablesVersion);
    }

    // ---- Numbers given

    // Monday's backup restored on Wednesday: what was issued on Tuesday goes
    // with the data it was in, and its numbers are not given again.
    void aRestoreNeverGivesANumberAgain()
    {
        // Invoices 1 and 2 and credit note 1 are in the backup. Invoices 3 and 4 and credit note 2
        // come after it and disappear with the restore, but their numbers stay used.
        issuedInvoice();
        issuedInvoice();
        issuedCreditNote();
        const QString monday = outside(QStringLiteral("lundi.db"));
        test::await(service()->saveCopy(monday));
        // Kept to show at the end that restoring did not write to the picked file.
        const QByteArray picked = readBytes(monday);
        issuedInvoice();
        issuedInvoice();
        issuedCreditNote();
        // Quote and report numbers too, whose counters the settings keep.
        QCOMPARE(Settings::instance().nextQuoteNumber(), QStringLiteral("DEV-2026-0001"));
        QCOMPARE(Settings::instance().nextYearlyNumber(QStringLiteral("counter_RJ_"), "RJ"),
                 QStringLiteral("RJ-2026-0001"));

        restoreFrom(monday);

        // Number 1 was given after the backup was saved, so the backup's settings do not know of
        // it. The restore has to carry the counter over for 2 to come next.
        QCOMPARE(Settings::instance().nextQuoteNumber(), QStringLiteral("DEV-2026-0002"));
        QCOMPARE(Settings::instance().nextYearlyNumber(QStringLiteral("counter_RJ_"), "RJ"),
                 QStringLiteral("RJ-2026-0002"));

        const IssuedNumbers restored = issuedNumbers(AppDb::instance());
        QCOMPARE(restored.invoices, QStringList({"FAC-2026-0001", "FAC-2026-0002"}));
        QCOMPARE(restored.creditNotes, QStringList {"AV-2026-0001"});
        // The restored invoices end at 0002, yet the next is 0005, because 0003 and 0004 were
        // given in the replaced data; in the same way credit notes go from 0001 to 0003.
        QCOMPARE(issuedInvoice().body.number, QStringLiteral("FAC-2026-0005"));
        QCOMPARE(issuedCreditNote().number, QStringLiteral("AV-2026-0003"));
        QCOMPARE(readBytes(monday), picked);
    }

    // Counters are written as "series=value", separated by spaces and in order of name. Each
    // expected value is the greater of the two sides, and a series that only one side has is kept.
    void eachSeriesGoesOnFromTheGreaterCounter_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("backup"); // "none": written before the invoices
        QTest::addColumn<QString>("expected");

        QTest::newRow("a backup older than the data")
            << "AV-2026=2 FAC-2026=4" << "AV-2026=1 FAC-2026=2" << "AV-2026=2 FAC-2026=4";
        QTest::newRow("a backup newer than the data")
            << "FAC-2026=2" << "AV-2026=1 FAC-2026=5" << "AV-2026=1 FAC-2026=5";
        QTest::newRow("a backup equal to the data")
            << "AV-2026=1 FAC-2026=3" << "AV-2026=1 FAC-2026=3" << "AV-2026=1 FAC-2026=3";
        // No side wins as a whole: AV takes 3 from the current data, where the backup has 1, and
        // FAC takes 5 from the backup, where the data has 2.
        QTest::newRow("each series on its own")
            << "AV-2026=3 FAC-2026=2" << "AV-2026=1 FAC-2026=5" << "AV-2026=3 FAC-2026=5";
        QTest::newRow("series only the data has are kept")
            << "FAC-2025=40 REC-2026=7" << "FAC-2026=1" << "FAC-2025=40 FAC-2026=1 REC-2026=7";
        QTest::newRow("a backup written before the invoices")
            << "AV-2026=1 FAC-2026=3" << "none" << "AV-2026=1 FAC-2026=3";
    }

    void eachSeriesGoesOnFromTheGreaterCounter()
    {
        QFETCH(QString, current);
        QFETCH(QString, backup);
        QFETCH(QString, expected);
        QTemporaryDir other;
        const QString file = storeFileMadeBy(
            other.path(),
            [&] {
                if (backup != "none") {
                    // An early return from the callback only: the tables stay and receive the
                    // row's counters.
                    setStoredCounters(backup);
                    return;
                }
                for (const QString &table :
                     {"invoice_lines", "credit_notes", "payments", "number_counters", "invoices",
                      "added_tables", "record_revisions"})
                    AppDb::instance().execute(QStringLiteral("DROP TABLE ") + table);
            },
            store().folder());
        // Has to follow storeFileMadeBy(): during that call another store is open, and the
        // counters would be written there.
        setStoredCounters(current);

        restoreFrom(file);

        QCOMPARE(storedCounters(), expected);
        QCOMPARE(stagedFiles(store().folder()), QStringList());
    }

    // A catalogue written meanwhile by a connection of its own would write
    // into the file put in the store's place.
    void noRestoreWhileTheCatalogueIsStored()
    {
        // Staged before the storing begins, so that the refusal below can only come from
        // restore().
        StagedBackup staged = test::await(service()->stage(backupOf(QStringLiteral("SAUVE"), 1)));
        QList<Product> articles;
        // Enough articles for the storing to be still unfinished when the restore is tried.
        for (int i = 0; i < 20'000; ++i)
            articles << Product {.name = QStringLiteral("Article %1").arg(i), .price = 1};
        // The task starts at the call and is held unawaited, which leaves the storing in progress
        // while restoreRefusal() runs.
        QCoro::Task<int> storing = saveArticles(articles, false);

        QCOMPARE(restoreRefusal(std::move(staged)),
                 QStringLiteral(
                     "Le catalogue est en cours d'enregistrement ; réessayez dans un instant."));
        // The refused restore must not disturb the storing: it is awaited to its end here and
        // still reports every article.
        QCOMPARE(test::await(std::move(storing)), 20'000);
        QVERIFY(!articlesBeingStored());
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(count("products"), 20'000);
        // The StagedBackup was moved into the refused restore and is gone by now, and its file has
        // to be gone with it.
        QCOMPARE(stagedFiles(store().folder()), QStringList());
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

    // Each kind makes one bad file, and staging has to turn all of them down with the same message
    // before anything of the store is touched.
    void refusedFilesChangeNothing()
    {
        QFETCH(QString, kind);
        const QString file = outside(QStringLiteral("refuse.db"));
        if (kind == "text") {
            writeBytes(file, "Désignation;Prix\nRobinet;12\n");
        } else if (kind == "truncated") {
            // The first half keeps a valid SQLite header, so looking at the start of the file is
            // not enough to find the damage.
            const QByteArray whole = readBytes(backupOf(QStringLiteral("COUPEE"), 400));
            writeBytes(file, whole.left(whole.size() / 2));
        } else if (kind == "version4") {
            QFile::copy(backupOf(QStringLiteral("FUTUR"), 2), file);
            // One above version 3, which the program brings files up to; everything else in the
            // file is in order.
            runOnFile(file, {"PRAGMA user_version = 4"});
        } else if (kind == "column") {
            QFile::copy(backupOf(QStringLiteral("COLONNE"), 2), file);
            runOnFile(file, {"ALTER TABLE clients DROP COLUMN phone"});
        } else if (kind == "settings") {
            QFile::copy(backupOf(QStringLiteral("REGLAGES"), 2), file);
            // The settings table is still there under its name, so a check for tables alone would
            // let this file through.
            runOnFile(file, {"ALTER TABLE settings RENAME COLUMN value TO valeur"});
        } else if (kind == "version1") {
            // This folder is deleted at the end of the branch, so the file has to be copied out to
            // `file` within it.
            QTemporaryDir old;
            QFile::copy(storeFileMadeBy(
                            old.path(),
                            [] {
                                storeQuotes(QStringLiteral("ANCIEN"), 2);
                                downgradeToVersion1();
                                // The file lacks a column on top of what version 1 lacks anyway.
                                // An old layout is accepted, but only when it is complete for its
                                // version.
                                AppDb::instance().execute("ALTER TABLE products DROP COLUMN unit");
                            },
                            store().folder()),
                        file);
        } else if (kind == "foreign") {
            // Uses a table name the program has too, and a version number within its range, so
            // neither of these can be enough to recognise a backup.
            runOnFile(file,
                      {"CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)",
                       "PRAGMA user_version = 2"});
        } else {
            runOnFile(file, {});
        }

        QCOMPARE(stageRefusal(file), refusal);

        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(stagedFiles(store().folder()), QStringList());
        // The copies folder does not exist either: the copy of the data before a restore is not
        // made for a file refused at staging.
        QVERIFY(!QFileInfo::exists(BackupService::folder()));
    }

    // ---- A restored file that cannot be opened

    void aRestoredFileThatCannotBeOpenedIsPutBack_data()
    {
        QTest::addColumn<bool>("putBackFails");

        QTest::newRow("put back") << false;
        QTest::newRow("putting back fails too") << true;
    }

    // The failure comes late, after staging has accepted the file and the store has been replaced.
    // The service then has to return to the data of before, or, if that fails too, open it from
    // the copy made just before the restore.
    void aRestoredFileThatCannotBeOpenedIsPutBack()
    {
        QFETCH(bool, putBackFails);
        // Read before the restore, because the open store may have another path afterwards.
        const QString storeFile = AppDb::instance().filePath();
        Settings::instance().set(QStringLiteral("company_name"), QStringLiteral("Actuelle"));
        StagedBackup staged = test::await(service()->stage(backupOf(QStringLiteral("ABIMEE"), 2)));
        // Damaged between its check and the restore.
        runOnFile(staged.path(), {"DROP TABLE settings"});
        if (putBackFails) {
            // Where the data of before is copied back, a folder that holds a file.
            QDir().mkpath(storeFile + ".part");
            // A folder with something in it can be neither overwritten by a file nor removed as an
            // empty folder, so copying back to this path fails.
            writeBytes(storeFile + ".part/occupe", "occupé");
        }
        QSignalSpy restored(service(), &BackupService::restored);
        const QString before
            = QDir(BackupService::folder())
                  .filePath(QStringLiteral("avant-restauration-2026-03-05-103000.db"));

        const QString refused = restoreRefusal(std::move(staged));
        // `restored` arrives through the event loop, so pending events are handled first;
        // otherwise a wrongly sent signal would go unseen by the check for zero.
        QCoreApplication::processEvents();

        if (putBackFails) {
            QCOMPARE(refused,
                     QStringLiteral("La restauration a échoué et les données d'avant n'ont pas "
                                    "pu être remises en place : elles sont ouvertes depuis leur "
                                    "copie « %1 ». Enregistrez une sauvegarde avant de fermer "
                                    "le programme.")
                         .arg(QDir::toNativeSeparators(before)));
            // The store now runs from the pre-restore copy itself, which is why the message asks
            // for a backup before closing.
            QCOMPARE(AppDb::instance().filePath(), before);
        } else {
            // Only the beginning and the end are compared; the reason in the brackets is the text
            // of the opening error.
            QVERIFY2(refused.startsWith("La sauvegarde n'a pas pu être ouverte (")
                         && refused.endsWith(") : les données d'avant ont été remises en place."),
                     qPrintable(refused));
            QCOMPARE(AppDb::instance().filePath(), storeFile);
        }
        // In both rows the program has to go on with an open store, the old quotes and the old
        // settings, whichever file they come from.
        QVERIFY(AppDb::instance().isOpen());
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(Settings::instance().get("company_name"), QStringLiteral("Actuelle"));
        QCOMPARE(restored.size(), 0);
        QCOMPARE(stagedFiles(store().folder()), QStringList());
    }

    // ---- The picked file

    void changesLeftInTheLogOfAPickedFileAreRestored()
    {
        const QString written = backupOf(QStringLiteral("PORTABLE"), 2);
        const QString picked = outside(QStringLiteral("cle/portable.db"));
        QDir().mkpath(QFileInfo(picked).path());
        {
            // The laptop's program, stopped before it folded its log into the file.
            QSqlDatabase laptop
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("laptop"));
            laptop.setDatabaseName(written);
            QVERIFY(laptop.open());
            // In WAL mode a commit goes to the "-wal" file first. With automatic checkpoints off,
            // the third quote stays there and is missing from the main file.
            for (const QString &sql :
                 {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                  "INSERT INTO quotes (number, client_name) VALUES ('PORTABLE-3', 'Client 3')"})
                QVERIFY2(QSqlQuery(laptop).exec(sql), qPrintable(sql));
            // Copied while the connection is open: closing the last connection would fold the log
            // into the file and delete it.
            QVERIFY(QFile::copy(written, picked));
            // SQLite finds the log by name, the database's name plus "-wal", so the two copies
            // have to keep matching names.
            QVERIFY(QFile::copy(written + "-wal", picked + "-wal"));
            laptop.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("laptop"));
        const QByteArray log = readBytes(picked + "-wal");
        // readBytes() also gives nothing for a missing file, so this makes sure there is a log to
        // restore from.
        QVERIFY(!log.isEmpty());

        StagedBackup staged = test::await(service()->stage(picked));
        // Two quotes from the file and one from its log; a count of 2 would mean that the log was
        // left behind.
        QCOMPARE(staged.contents().quotes, 3);
        test::await(service()->restore(std::move(staged)));

        QCOMPARE(quoteNumbers(), QStringList({"PORTABLE-1", "PORTABLE-2", "PORTABLE-3"}));
        // The picked folder keeps its two files with the log unchanged, so the log must be applied
        // to a copy and not where it lies.
        QCOMPARE(fileNames(QFileInfo(picked).path()),
                 QStringList({"portable.db", "portable.db-wal"}));
        QCOMPARE(readBytes(picked + "-wal"), log);
        QCOMPARE(stagedFiles(store().folder()), QStringList());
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
            // A cache of ten pages is too small for these updates, so SQLite writes changed pages
            // to the file before the commit and keeps their old content in the "-journal" file.
            for (const QString &sql : {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = 10",
                                       "BEGIN", "UPDATE quotes SET client_name = 'à moitié'",
                                       "UPDATE quote_items SET designation = 'à moitié'"})
                QVERIFY2(QSqlQuery(other).exec(sql), qPrintable(sql));
            // Both files are taken inside the open transaction; the ROLLBACK below undoes the
            // changes in `written` and removes its journal, but does not reach the copies.
            QVERIFY(QFile::copy(written, picked));
            QVERIFY(QFile::copy(written + "-journal", picked + "-journal"));
            QVERIFY(QSqlQuery(other).exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // A picked file equal to the finished backup would leave the journal nothing to undo, and
        // the test would prove nothing.
        QVERIFY(readBytes(picked) != whole);

        restoreFrom(picked);

        QCOMPARE(quoteNumbers().size(), 300);
        QCOMPARE(TempStore::scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        // Any half-made change would show here, as the cut transaction set this name on every
        // quote.
        QCOMPARE(
            TempStore::scalar("SELECT COUNT(*) FROM quotes WHERE client_name = 'à moitié'").toInt(),
            0);
        // SQLite deletes a journal once it has rolled it back, so finding it still here shows that
        // the rollback was done on a copy.
        QCOMPARE(fileNames(QFileInfo(picked).path()),
                 QStringList({"coupure.db", "coupure.db-journal"}));
        QCOMPARE(stagedFiles(store().folder()), QStringList());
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
            // A folder under the name of a database: it exists, but cannot be read as a file,
            // whatever rights the test runs with.
            picked = outside(QStringLiteral("dossier.db"));
            QDir().mkpath(picked);
        } else {
            // Where the copy beside the store goes, a folder that holds a file.
            const QString staging = AppDb::instance().filePath() + ".restauration";
            QDir().mkpath(staging);
            writeBytes(staging + "/occupe", "occupé");
        }

        const QString refused = stageRefusal(picked);

        // The text after the fixed beginning depends on the system, so it is only required to be
        // there.
        QVERIFY2(refused.startsWith(message) && refused.size() > message.size(),
                 qPrintable(refused));
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
    }
};

VELMOR_TEST_GUILESS_MAIN(TestBackupRestore)
#include "test_backup_restore.moc"
