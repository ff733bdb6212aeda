/*
 * Drives the settings page's backup controller with a scripted Ui: each test queues the answers
 * the dialogs will give, connects a section to the Ui and the service, runs one action and
 * compares what the Ui recorded with what is on disk. The section asks the questions while the
 * service carries the state of the work, so two sections share one busy state and a copy outlives
 * the section that began it. Answers must be queued before the action starts, since the action
 * takes them as it goes. The texts about removed documents are also checked directly, without a
 * store.
 */
#include "await.h"
#include "backup_fixture.h"
#include "backup_section.h"
#include "backup_service.h"
#include "fake_ui.h"
#include "issued_documents.h"
#include "test_main.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// "FAC-2026-0001" to "FAC-2026-00NN" for `prefix` "FAC".
QStringList numbered(const QString &prefix, int count)
{
    // Counts from 1 and pads to four digits, so ("AV", 2) gives AV-2026-0001 and AV-2026-0002. A
    // count of 0 gives an empty list.
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QStringLiteral("%1-2026-%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
    return numbers;
}

// `invoices` invoices issued, then `notes` credit notes.
void issue(int invoices, int notes)
{
    // The documents go into whichever store is open at the time of the call, so the same helper
    // fills both the backup and the current data.
    for (int i = 0; i < invoices; ++i)
        issuedInvoice();
    for (int i = 0; i < notes; ++i)
        issuedCreditNote();
}

} // namespace

// The backup section of the settings page: a copy saved where the person
// says, a backup restored after a question that names the invoices and
// credit notes it removes, one copy or restore at a time whether the page
// stays or not, the last copy and the folder of the copies.
class TestBackupSection : public BackupTestCase
{
    Q_OBJECT

private slots:
    void sectionSavesACopyWhereThePersonSays_data()
    {
        // A bare file name that the test places in the outside folder. The empty one makes the
        // dialog answer as if cancelled.
        QTest::addColumn<QString>("answer"); // the save dialog's
        QTest::addColumn<QStringList>("toasts");

        QTest::newRow("saved") << "cle-usb.db" << QStringList {"Sauvegarde enregistrée."};
        QTest::newRow("cancelled") << "" << QStringList();
    }

    void sectionSavesACopyWhereThePersonSays()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, toasts);
        // An empty answer must stay an empty path and not go through outside(), because the empty
        // path is what tells a cancelled dialog.
        const QString target = answer.isEmpty() ? QString() : outside(answer);
        ui()->savePathAnswers << target;
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());

        test::await(section.saveNow());

        // Checked in both rows: the name is suggested before the person answers, so cancelling
        // makes no difference to it.
        QCOMPARE(ui()->suggestedNames, QStringList {"Velmor-sauvegarde-2026-03-05.db"});
        QCOMPARE(ui()->toasts, toasts);
        // Reads the saved file back. Its 2 quotes are ACTUEL-1 and ACTUEL-2, the data the store
        // holds in these tests.
        if (!target.isEmpty())
            QCOMPARE(BackupService::inspect(target).quotes, 2);
        // The whole folder is compared, so a leftover working file beside the copy, or a file made
        // by a cancelled save, fails the test.
        QCOMPARE(fileNames(outsideFolder()),
                 answer.isEmpty() ? QStringList() : QStringList {answer});
        QVERIFY(!section.isBusy());
    }

    void sectionRestores_data()
    {
        // A kind of file and not a path: the test makes the file for "backup" and "text" itself.
        QTest::addColumn<QString>("picked"); // "" for a cancelled dialog
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("quotesAfter");

        // The %1 stays in the text until the test puts in the date of the backup it has made.
        const QString question = "Sauvegarde du %1 : 3 devis, 1 client, 1 chantier.\n\n"
                                 "Remplacer les données actuelles par cette sauvegarde ?";
        const QStringList current = {"ACTUEL-1", "ACTUEL-2"};
        const QStringList restored = {"SAUVE-1", "SAUVE-2", "SAUVE-3"};
        QTest::newRow("confirmed") << "backup" << true << QStringList {question}
                                   << QStringList {"Sauvegarde restaurée."} << restored;
        QTest::newRow("cancelled at the question")
            << "backup" << false << QStringList {question} << QStringList() << current;
        // A "yes" is queued although no question is expected, so a restore that went on without a
        // file would not be stopped by the answer.
        QTest::newRow("no file picked") << "" << true << QStringList() << QStringList() << current;
        // The refusal comes before the question: a file that cannot be read as a backup leads to a
        // toast and to no confirmation.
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
            // The question dates the backup by the file's modification time. Setting it to 14
            // February 2026 makes the expected "14/02/2026" independent of the day the test runs.
            setModified(file, QDateTime(QDate(2026, 2, 14), QTime(18, 0)));
        } else if (picked == "text") {
            // The name ends in .db like a real backup, so the refusal has to come from the content
            // and not from the extension.
            file = outside(QStringLiteral("notes.db"));
            writeBytes(file, "des notes");
        }
        ui()->pathAnswers << file;
        ui()->confirmAnswers << confirmed;
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());

        test::await(section.restoreBackup());

        // replaceInStrings changes the fetched list in place and returns it. On the empty list of
        // the rows without a question it does nothing.
        QCOMPARE(ui()->confirmations, questions.replaceInStrings("%1", "14/02/2026"));
        if (!questions.isEmpty())
            QCOMPARE(ui()->confirmButtons, QStringList {"Restaurer"});
        QCOMPARE(ui()->toasts, toasts);
        QCOMPARE(quoteNumbers(), quotesAfter);
        // Holds for each outcome, whether restored, cancelled or refused: no staged file may stay
        // behind in the store's folder.
        QCOMPARE(stagedFiles(store().folder()), QStringList());
        QVERIFY(!section.isBusy());
    }

    // Each store gives its numbers from the first on: the invoices and credit
    // notes of the data beyond those of the backup were issued since it.
    void theQuestionNamesWhatTheRestoreRemoves_data()
    {
        QTest::addColumn<int>("dataInvoices");
        QTest::addColumn<int>("dataNotes");
        QTest::addColumn<int>("backupInvoices");
        QTest::addColumn<int>("backupNotes");
        QTest::addColumn<QString>("removed"); // the paragraph; none when empty

        // The data has invoices 1 to 3 and credit note 1, the backup only invoice 1. What is left
        // over is 0002, 0003 and AV-2026-0001.
        QTest::newRow("invoices and a credit note issued since")
            << 3 << 1 << 1 << 0
            << "Les factures FAC-2026-0002, FAC-2026-0003 et l'avoir AV-2026-0001 émis depuis "
               "cette sauvegarde seront retirés ; leurs numéros ne seront pas redonnés.";
        QTest::newRow("one invoice issued since")
            << 2 << 1 << 1 << 1
            << "La facture FAC-2026-0002 émise depuis cette sauvegarde sera retirée ; son numéro "
               "ne sera pas redonné.";
        // The counts are equal, so the only extra document is the draft the test adds, and a draft
        // must not bring up the paragraph.
        QTest::newRow("nothing issued since, a draft aside") << 2 << 1 << 2 << 1 << "";
        // With 1 invoice against 3 there is nothing beyond the backup, and the surplus on the
        // backup's side must not be reported as removed.
        QTest::newRow("a backup newer than the data") << 1 << 0 << 3 << 1 << "";
    }

    void theQuestionNamesWhatTheRestoreRemoves()
    {
        QFETCH(int, dataInvoices);
        QFETCH(int, dataNotes);
        QFETCH(int, backupInvoices);
        QFETCH(int, backupNotes);
        QFETCH(QString, removed);
        // Holds the backup file and deletes it when it goes out of scope, so it has to live until
        // the restore has been awaited.
        QTemporaryDir other;
        const QString file = storeFileMadeBy(
            other.path(), [&] { issue(backupInvoices, backupNotes); }, store().folder());
        issue(dataInvoices, dataNotes);
        // Added in each row, so no expected paragraph may mention it: only issued documents are
        // named.
        storedDraftInvoice();
        ui()->pathAnswers << file;
        // The answer is no: only the wording of the question matters here, and the data stays as
        // it is.
        ui()->confirmAnswers << false;
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());

        test::await(section.restoreBackup());

        QCOMPARE(ui()->confirmations.size(), 1);
        // What the backup holds, then what the restore removes, then the question.
        QStringList paragraphs = ui()->confirmations.first().split("\n\n");
        // Takes the summary off the list, so that the comparison below deals only with the
        // paragraphs after it.
        QVERIFY(paragraphs.takeFirst().startsWith("Sauvegarde du "));
        QStringList expected {"Remplacer les données actuelles par cette sauvegarde ?"};
        if (!removed.isEmpty())
            expected.prepend(removed);
        // Comparing the full list also proves that an empty `removed` leaves no blank paragraph
        // between the summary and the question.
        QCOMPARE(paragraphs, expected);
        QCOMPARE(stagedFiles(store().folder()), QStringList());
    }

    void theRemovedDocumentsAreNamedTenOfEachKindAtMost_data()
    {
        QTest::addColumn<int>("invoices");
        QTest::addColumn<int>("notes");
        // %1: the first ten invoices, %2: the first ten credit notes, between commas
        QTest::addColumn<QString>("text");

        // The %1 here is the participle, filled in row by row because it agrees in gender and
        // number with the documents.
        const QString one = " depuis cette sauvegarde sera %1 ; son numéro ne sera pas redonné.";
        const QString several
            = " depuis cette sauvegarde seront %1 ; leurs numéros ne seront pas redonnés.";
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("an invoice")
            << 1 << 0 << "La facture FAC-2026-0001 émise" + one.arg("retirée");
        QTest::newRow("a credit note")
            << 0 << 1 << "L'avoir AV-2026-0001 émis" + one.arg("retiré");
        QTest::newRow("invoices")
            << 3 << 0
            << "Les factures FAC-2026-0001, FAC-2026-0002 et FAC-2026-0003 émises"
                + several.arg("retirées");
        QTest::newRow("credit notes")
            << 0 << 2 << "Les avoirs AV-2026-0001 et AV-2026-0002 émis" + several.arg("retirés");
        // As soon as a credit note is among them the participles turn masculine plural, even with
        // more invoices than credit notes.
        QTest::newRow("invoices and a credit note")
            << 2 << 1
            << "Les factures FAC-2026-0001, FAC-2026-0002 et l'avoir AV-2026-0001 émis"
                + several.arg("retirés");
        QTest::newRow("an invoice and credit notes")
            << 1 << 2
            << "La facture FAC-2026-0001 et les avoirs AV-2026-0001 et AV-2026-0002 émis"
                + several.arg("retirés");
        // Ten is still within the limit: all are written out, nine between commas and the tenth
        // after "et", with no "autre".
        QTest::newRow("ten invoices")
            << 10 << 0
            << "Les factures " + numbered("FAC", 9).join(", ") + " et FAC-2026-0010 émises"
                + several.arg("retirées");
        // arg() binds tighter than +, so it fills only the ending. The %1 for the ten invoices
        // survives until the test replaces it. Of 11 invoices, 11 - 10 = 1 is left for "1 autre".
        QTest::newRow("one invoice more than ten")
            << 11 << 0 << "Les factures %1 et 1 autre émises" + several.arg("retirées");
        // 13 - 10 gives "3 autres". Since "et" is already used inside the invoices, a comma
        // separates them from the credit note.
        QTest::newRow("invoices beyond ten and a credit note")
            << 13 << 1
            << "Les factures %1 et 3 autres, et l'avoir AV-2026-0001 émis" + several.arg("retirés");
        // The limit counts for each kind on its own: the single invoice is named and the credit
        // notes are cut to ten, leaving 12 - 10 = 2.
        QTest::newRow("credit notes beyond ten")
            << 1 << 12
            << "La facture FAC-2026-0001 et les avoirs %2 et 2 autres émis"
                + several.arg("retirés");
    }

    void theRemovedDocumentsAreNamedTenOfEachKindAtMost()
    {
        QFETCH(int, invoices);
        QFETCH(int, notes);
        QFETCH(QString, text);
        const QString tenInvoices = numbered("FAC", 10).join(", ");
        const QString tenNotes = numbered("AV", 10).join(", ");

        // The invoices go first and the credit notes second. Rows without a marker pass through
        // both replacements unchanged.
        QCOMPARE(removedDocumentsText({numbered("FAC", invoices), numbered("AV", notes)}),
                 text.replace("%1", tenInvoices).replace("%2", tenNotes));
    }

    // A copy started on the settings page goes on when the page is left, and
    // its outcome is told through the program's Ui all the same.
    void theOutcomeIsToldAfterThePageIsLeft()
    {
        const QString target = outside(QStringLiteral("cle-usb.db"));
        ui()->savePathAnswers << target;
        // On the heap, so that the test can destroy it in the middle of the copy.
        auto section = std::make_unique<BackupSectionController>();
        section->setUi(ui());
        section->setService(service());
        section->saveNowClicked();
        // Makes sure the copy really is under way before the section goes. Otherwise the test
        // would prove nothing about leaving the page.
        QCOMPARE(service()->work(), BackupWork::copy);
        section.reset(); // the page is left while the copy runs

        // Runs the event loop until the service is idle again, as the copy can only finish there
        // once nobody awaits it.
        QTRY_COMPARE(service()->work(), BackupWork::none);
        QCOMPARE(ui()->toasts, QStringList {"Sauvegarde enregistrée."});
        QCOMPARE(BackupService::inspect(target).quotes, 2);
    }

    // One copy or restore at a time for the whole program: a section opened
    // while one runs shows it, and refuses to start another one.
    void aSecondWorkWaitsForTheFirst()
    {
        ui()->savePathAnswers << outside(QStringLiteral("cle-usb.db"));
        BackupSectionController first;
        first.setUi(ui());
        first.setService(service());
        // Not awaited, so the copy is still running when the second section is connected.
        first.saveNowClicked();

        BackupSectionController reopened;
        reopened.setUi(ui());
        reopened.setService(service());
        // This section did not start the copy and was connected after it began, so its state must
        // come from the service.
        QVERIFY(reopened.isBusy());
        QCOMPARE(reopened.workText(), "Copie en cours…");
        // Queued only as a probe: a restore that got as far as the file dialog would take it from
        // the list.
        ui()->pathAnswers << backupOf(QStringLiteral("SAUVE"), 3);
        test::await(reopened.restoreBackup());
        QCOMPARE(ui()->pathAnswers.size(), 1); // no file was even asked for
        // The refusal is the only toast so far, so it was shown without waiting for the copy to
        // end.
        QCOMPARE(ui()->toasts,
                 QStringList {"Copie en cours… Attendez la fin avant d’en lancer une autre."});

        // The section that was refused becomes free again when the other one's work ends.
        QTRY_VERIFY(!reopened.isBusy());
        QCOMPARE(ui()->toasts.last(), "Sauvegarde enregistrée.");
        QCOMPARE(quoteNumbers(), QStringList({"ACTUEL-1", "ACTUEL-2"}));
    }

    // From the person's "Restaurer" until the restored data is in place the
    // program is restoring (the shell then closes the window to input); the
    // check before the question is not: the person can still answer it.
    void restoringSpansTheRestoreOnly()
    {
        ui()->pathAnswers << backupOf(QStringLiteral("SAUVE"), 3);
        ui()->confirmAnswers << true;
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());
        QList<BackupWork> steps;
        // Notes the service's state at each change, so the list starts with the first change and
        // not with the idle state before it.
        connect(service(), &BackupService::workChanged, this, [&] { steps << service()->work(); });

        test::await(section.restoreBackup());

        // No `none` between the check and the restore: the service does not pass through idle
        // while the question is open.
        QCOMPARE(steps,
                 QList<BackupWork>({BackupWork::check, BackupWork::restore, BackupWork::none}));
        QCOMPARE(quoteNumbers(), QStringList({"SAUVE-1", "SAUVE-2", "SAUVE-3"}));
    }

    void sectionShowsTheLastCopyAndOpensItsFolder()
    {
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());
        QCOMPARE(section.lastCopyText(),
                 QStringLiteral("Aucune copie automatique pour l’instant."));

        // Created after the section is connected, so that it counts only what the daily copy
        // brings about.
        QSignalSpy changed(&section, &BackupSectionController::copiesChanged);
        test::await(service()->makeDailyCopyIfDue());
        QCOMPARE(changed.size(), 1);
        // The file name carries the day, but the text shows when the file was written. The
        // expected date and time are therefore read from the file itself.
        const QDateTime written
            = QFileInfo(QDir(BackupService::folder()).filePath("velmor-2026-03-05.db"))
                  .lastModified();
        QCOMPARE(section.lastCopyText(),
                 QStringLiteral("Dernière copie automatique : %1 à %2")
                     .arg(written.toString("dd/MM/yyyy"), written.toString("HH:mm")));
        // Shown with the platform's separators, while the link opened below is built from the
        // plain path.
        QCOMPARE(section.folderText(), QDir::toNativeSeparators(store().folder() + "/sauvegardes"));

        section.openFolderClicked();
        QCOMPARE(ui()->links, QList<QUrl> {QUrl::fromLocalFile(BackupService::folder())});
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
        // The message shows the folder with native separators, so the placeholder is filled the
        // same way.
        toasts.replaceInStrings("%1", QDir::toNativeSeparators(BackupService::folder()));
        // What the Ui will report back when asked to open the link.
        ui()->linkAnswer = opened;
        BackupSectionController section;
        section.setUi(ui());
        section.setService(service());

        section.openFolderClicked();

        // The link is asked for in both rows. Only the answer decides whether a toast follows.
        QCOMPARE(ui()->links, QList<QUrl> {QUrl::fromLocalFile(BackupService::folder())});
        QCOMPARE(ui()->toasts, toasts);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it. Without it
// the meta-object would be missing at link time.
VELMOR_TEST_GUILESS_MAIN(TestBackupSection)
#include "test_backup_section.moc"
