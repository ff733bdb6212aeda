/*
 * Runs BackupService on real store files and checks exactly which files the copies folder holds
 * afterwards. The rotation tests seed that folder with small dated files made by touch(), start a
 * daily copy or a restore, and compare the whole listing. The names of new copies are known in
 * advance because the clock is pinned at 2026-03-05 10:30:00, and the store starts with the quotes
 * ACTUEL-1 and ACTUEL-2. The service's work is made of coroutines: test::await runs them to their
 * end, except in the first test, which turns the event loop itself so that it can write during the
 * copy.
 */
#include "await.h"
#include "backup_fixture.h"
#include "backup_section.h"
#include "backup_service.h"
#include "clock.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

using namespace velmor;
using namespace velmor::test;

// Copies of the store in real files: taken while the window writes, the daily
// copy when it is due, and the rotation that keeps the newest copies by the
// moment in their names and removes what interrupted copies left.
class TestBackupCopies : public BackupTestCase
{
    Q_OBJECT

private:
    // A file in the place of a copy, written at `modified`.
    static void touch(const QString &path, const QDateTime &modified)
    {
        // These bytes are not a database, so such a file can stand for a copy only where its name
        // and time matter, not its content.
        writeBytes(path, "copie");
        // Set after the write, which would otherwise move the time back to the present.
        setModified(path, modified);
    }

    QStringList copiesFolderFiles() const { return fileNames(BackupService::folder()); }

private slots:
    // The copy and the writes take turns: each pass of the loop stores one quote, then lets the
    // event loop carry the copy further.
    void copyWhileAnotherConnectionWrites()
    {
        // Large enough that the copy takes a while, so that writes land during it.
        storeQuotes(QStringLiteral("AVANT"), 3000, 10);
        // Read before the copy starts, so all of these numbers have to be in it.
        const QStringList committed = quoteNumbers();
        const QString target = outside(QStringLiteral("copie.db"));

        bool done = false;
        // The lambda needs a name that lives on: the coroutine reads its captures after each
        // suspension, when a temporary lambda would already be destroyed.
        auto copy = [&]() -> QCoro::Task<> {
            co_await service()->saveCopy(target);
            done = true;
        };
        // A QCoro task starts at the call and runs to its first suspension, so the copy is under
        // way before the loop begins.
        auto running = copy();
        int written = 0;
        while (!done) {
            storeQuotes(QStringLiteral("PENDANT-%1").arg(++written), 1);
            // The suspended copy resumes from the event loop; without this call `done` would stay
            // false and the loop would not end.
            QCoreApplication::processEvents();
        }
        // With fewer than two writes the copy would hardly have overlapped with any, and the
        // checks below would show little.
        QVERIFY(written > 1);

        const QStringList copied = quoteNumbersOf(target, store().folder());
        // The quotes stored beforehand come first and complete. Between none and `written` of the
        // later ones may follow, since timing decides which of them the copy catches.
        QCOMPARE(copied.mid(0, committed.size()), committed);
        QVERIFY(copied.size() <= committed.size() + written);
        // A quote is in the copy with all of its lines or not at all.
        const auto [integrity, partial] = readStoreFile(target, store().folder(), [] {
            return std::pair(TempStore::scalar("PRAGMA integrity_check").toString(),
                             TempStore::scalar("SELECT COUNT(*) FROM quotes q WHERE (SELECT "
                                               "COUNT(*) FROM quote_items i WHERE i.quote_id = "
                                               "q.id) NOT IN (3, 10)")
                                 .toInt());
        });
        QCOMPARE(integrity, QStringLiteral("ok"));
        QCOMPARE(partial, 0);
        // The exact listing also rules out a leftover ".part" file or an SQLite side file next to
        // the copy.
        QCOMPARE(fileNames(outsideFolder()), QStringList {"copie.db"});
    }

    void dailyCopyWhenDue_data()
    {
        QTest::addColumn<QList<int>>("ageInHours"); // of the copies already there
        QTest::addColumn<bool>("written");

        QTest::newRow("first run") << QList<int>() << true;
        // This row and the next both name their newest file velmor-2026-03-04.db, so only the
        // modification time tells them apart: 11:30 that day is too recent, 10:30 is exactly 24
        // hours and due.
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
            // For example, 47 hours before the pinned moment is 2026-03-03 at 11:30, which gives
            // velmor-2026-03-03.db with that time.
            const QDateTime when = pinnedNow.addSecs(-3600 * hours);
            touch(QDir(folder).filePath(BackupService::automaticName(when.date())), when);
        }
        const QString today = QDir(folder).filePath(QStringLiteral("velmor-2026-03-05.db"));

        // Connected before the call so that no signal is missed; a run that is not due must not
        // emit one.
        QSignalSpy copies(service(), &BackupService::copiesChanged);
        test::await(service()->makeDailyCopyIfDue());

        QCOMPARE(QFile::exists(today), written);
        QCOMPARE(copies.size(), written ? 1 : 0);
        if (written)
            QCOMPARE(BackupService::inspect(today).quotes, 2);
        // Having nothing to do is not a failure, so this holds for the skipped runs too.
        QCOMPARE(service()->lastFailure(), QString());
    }

    // Twelve daily copies and the new one make thirteen; keeping ten drops 1, 2 and 3 February and
    // leaves nine old ones plus today's.
    void rotationKeepsTheTenNewest()
    {
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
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

        test::await(service()->makeDailyCopyIfDue());

        // In the order of the listing, which is by character code: "V" comes before "a", and "a"
        // before "v".
        QStringList expected
            = {"Velmor-sauvegarde-2026-01-03.db", "avant-restauration-2026-01-02-0930.db"};
        for (int day = 4; day <= 12; ++day)
            expected << BackupService::automaticName(QDate(2026, 2, day));
        expected << "velmor-2026-03-05.db";
        QCOMPARE(copiesFolderFiles(), expected);
    }

    void failedDailyCopyIsKeptNotThrown()
    {
        // A file where the folder should be: the copy cannot be written.
        writeBytes(BackupService::folder(), "pas un dossier");
        QSignalSpy failures(service(), &BackupService::lastFailureChanged);

        // The error has to end inside the service: an exception leaving this call would fail the
        // test before the checks below.
        test::await(service()->makeDailyCopyIfDue());

        QCOMPARE(failures.size(), 1);
        QVERIFY2(service()->lastFailure().contains("sauvegardes"),
                 qPrintable(service()->lastFailure()));
        // The section is created after the failure, so it has to take the text from the service's
        // stored state and cannot count on the signal.
        BackupSectionController section;
        section.setService(service());
        QCOMPARE(section.failureText(),
                 QStringLiteral("La dernière copie automatique a échoué : ")
                     + service()->lastFailure());
    }

    // ---- Rotation and leftovers: the names' moments say which copies are newest

    void leftoversOfInterruptedCopiesAreRemoved_data()
    {
        QTest::addColumn<bool>("restore"); // else the daily copy

        QTest::newRow("daily copy") << false;
        QTest::newRow("restore") << true;
    }

    // One leftover of each kind is present in both rows, so a daily copy must also remove what a
    // restore left, and the other way round.
    void leftoversOfInterruptedCopiesAreRemoved()
    {
        QFETCH(bool, restore);
        const QString backup = backupOf(QStringLiteral("SAUVE"), 1);
        const QString folder = BackupService::folder();
        QDir().mkpath(folder);
        for (const QString &name :
             {"velmor-2026-02-13.db.part", "avant-restauration-2026-02-13-093000.db.part"})
            touch(QDir(folder).filePath(name), pinnedNow.addDays(-20));

        if (restore)
            restoreFrom(backup);
        else
            test::await(service()->makeDailyCopyIfDue());

        QCOMPARE(copiesFolderFiles(),
                 QStringList {restore ? "avant-restauration-2026-03-05-103000.db"
                                      : "velmor-2026-03-05.db"});
    }

    void rotationGoesByTheMomentInTheNames_data()
    {
        QTest::addColumn<bool>("restore"); // else the daily copy
        QTest::addColumn<QStringList>("existing"); // written at the moment in their names
        QTest::addColumn<QStringList>("kept");

        // Both bounds are included: daily(1, 10) gives ten names.
        const auto daily = [](int from, int to) {
            QStringList names;
            for (int day = from; day <= to; ++day)
                names << BackupService::automaticName(QDate(2026, 2, day));
            return names;
        };
        // The seconds are in these names: day 4 gives avant-restauration-2026-02-04-093015.db.
        const auto beforeRestore = [](int from, int to) {
            QStringList names;
            for (int day = from; day <= to; ++day)
                names << BackupService::beforeRestoreName(
                    QDateTime(QDate(2026, 2, day), QTime(9, 30, 15)));
            return names;
        };
        const QString today = "velmor-2026-03-05.db";
        const QString restored = "avant-restauration-2026-03-05-103000.db";

        QTest::newRow("twelve pre-restore copies")
            << true << beforeRestore(1, 12) << beforeRestore(4, 12) + QStringList {restored};
        // Eleven files and the new one make twelve, so two go. The one of 1 February is the
        // oldest; the two of 2 February share the moment 09:30, and the one with the counter 2
        // counts as newer and stays.
        QTest::newRow("pre-restore copies named to the minute or with a counter")
            << true
            << QStringList {"avant-restauration-2026-02-01-0930.db",
                            "avant-restauration-2026-02-02-0930.db",
                            "avant-restauration-2026-02-02-093000-2.db"}
                + beforeRestore(4, 11)
            << QStringList {"avant-restauration-2026-02-02-093000-2.db"} + beforeRestore(4, 11)
                + QStringList {restored};
        // A name later than the pinned day must neither hold a place among the ten nor stop
        // today's copy. It goes, and so does 1 February: nine old copies and today's remain.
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
        // Takes the date and, if present, the first four digits of the time: "2026-02-04-093015"
        // gives 2026-02-04 and 0930. A daily name has no time and gets 09:00 below.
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
            test::await(service()->makeDailyCopyIfDue());

        // The rows list names by meaning; the folder listing is sorted.
        kept.sort();
        QCOMPARE(copiesFolderFiles(), kept);
    }

    // Each restore first saves the data it replaces: ACTUEL, then PREMIERE, then SECONDE. The
    // second falls on the same second as the first and gets the suffix "-2" instead of overwriting
    // it.
    void restoresInTheSameMinuteKeepEveryCopyOfTheData()
    {
        const QString first = backupOf(QStringLiteral("PREMIERE"), 1);
        const QString second = backupOf(QStringLiteral("SECONDE"), 1);

        restoreFrom(first);
        restoreFrom(second);
        Clock::setNowForTesting(pinnedNow.addSecs(20));
        restoreFrom(first);

        // Sorted order, not order of creation: "-" comes before ".", so the "-2" copy is listed
        // first although it was made second.
        const QStringList names = {"avant-restauration-2026-03-05-103000-2.db",
                                   "avant-restauration-2026-03-05-103000.db",
                                   "avant-restauration-2026-03-05-103020.db"};
        QCOMPARE(copiesFolderFiles(), names);
        const QDir folder(BackupService::folder());
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(1)), store().folder()),
                 QStringList({"ACTUEL-1", "ACTUEL-2"}));
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(0)), store().folder()),
                 QStringList {"PREMIERE-1"});
        QCOMPARE(quoteNumbersOf(folder.filePath(names.at(2)), store().folder()),
                 QStringList {"SECONDE-1"});
    }
};

VELMOR_TEST_GUILESS_MAIN(TestBackupCopies)
#include "test_backup_copies.moc"
