/*
 * Drives the site page's controller against a real store and a fake UI, whose dialog and
 * confirmation answers are queued before the action that uses them. Tests store their rows first,
 * open the page, act, then compare the page's values, the recorded questions or toasts and the
 * table counts. Refusals come from SQLite triggers, so the error arises inside the store itself.
 * Actions that can be awaited are awaited; those started by a click, a hold or the menu are mostly
 * polled with QTRY_COMPARE.
 */
#include "await.h"
#include "db.h"
#include "fake_ui.h"
#include "site_db.h"
#include "site_detail_fixture.h"
#include "site_detail_screen.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

// Changes made from a site's page: the site edited, an expense, a task or the
// whole site deleted once the person says so, and changes the store refuses,
// which leave the page as stored.
class TestSiteDetailChanges : public SiteDetailTestCase
{
    Q_OBJECT

private slots:
    // The site dialog's answer is stored and shown; a dismissed dialog
    // changes nothing.
    void editSite()
    {
        const Site site = storedSite(100);
        open(*site.id);
        // No answer is queued for SiteDialog yet, so this first call covers the dismissed dialog
        // and lets the test inspect what the dialog was given.
        test::await(detail()->editSite());
        QCOMPARE(ui()->opened.first().component, "SiteDialog");
        QCOMPARE(ui()->opened.first().properties.value("site").value<Site>().name, "Villa Tembaro");
        // Starting from a copy of the loaded site keeps its id, so saving changes the same stored
        // site.
        Site edited = *detail()->site();
        edited.name = "Villa Kivu";
        edited.budget = 2000;
        ui()->openAnswers["SiteDialog"] << QVariant::fromValue(edited);
        detail()->editClicked();
        QTRY_COMPARE(detail()->name(), "Villa Kivu");
        QCOMPARE(fact("budget").toString(), "2 000,00 USD");
        // Read back through SiteDb, because the page's name alone would not prove that the edit
        // was stored.
        QCOMPARE(SiteDb::instance().site(*site.id)->name, "Villa Kivu");
    }

    // Deleting an expense or a task asks first; "Annuler" keeps it.
    void deletions()
    {
        const Site site = storedSite();
        storedExpense(*site.id, "Transport", 12, kNow, "Taxi");
        storedTask(*site.id, "Tranchée", day(3, 1));
        open(*site.id);
        // Answers are used in the order the questions come: the first pass refuses both the
        // expense and the task, the second accepts both.
        ui()->confirmAnswers << false << false << true << true;
        for (int pass = 0; pass < 2; ++pass) {
            detail()->expenseHeld(0);
            detail()->taskHeld(0);
        }
        QTRY_COMPARE(ui()->confirmations.size(), 4);
        QCOMPARE(ui()->confirmations.mid(0, 2),
                 QStringList({"Supprimer cette dépense ?", "Supprimer la tâche « Tranchée » ?"}));
        QCOMPARE(ui()->confirmButtons, QStringList(4, "Supprimer"));
        QCOMPARE(detail()->expenseRows()->rowCount(), 0);
        QCOMPARE(detail()->taskRows()->rowCount(), 0);
        // Counts cannot be negative, so a sum of 0 means both tables are empty.
        QCOMPARE(countOf("site_expenses") + countOf("site_tasks"), 0);
    }

    // Deleting the site asks first, then removes it with its expenses, tasks
    // and reports (not the other sites'), and the page leaves.
    void deleteSite()
    {
        // The second site and its expense show that the deletion is limited to one site: sites go
        // from 2 to 1 and expenses from 2 to 1, not to 0.
        const Site other = storedSite(0, "Autre chantier");
        storedExpense(*other.id, "Transport", 1, kNow);
        const Site site = storedSite(0, "Rénovation École");
        storedExpense(*site.id, "Transport", 12, kNow);
        storedTask(*site.id, "Tranchée", day(3, 1));
        storedReport(*site.id, ReportType::observation);
        open(*site.id);
        QSignalSpy closing(detail(), &SiteDetailController::closeRequested);

        ui()->confirmAnswers << false;
        test::await(detail()->deleteSite());
        QCOMPARE(ui()->confirmations,
                 QStringList {"Supprimer le chantier « Rénovation École » avec toutes ses "
                              "dépenses, tâches et bons ?"});
        QCOMPARE(closing.size(), 0);
        QCOMPARE(countOf("sites"), 2);

        ui()->confirmAnswers << true;
        detail()->menuChosen("del");
        // The counts below are read without waiting, so the deletion must be stored before
        // closeRequested is emitted.
        QTRY_COMPARE(closing.size(), 1);
        QCOMPARE(countOf("sites"), 1);
        QCOMPARE(countOf("site_expenses"), 1);
        QCOMPARE(countOf("site_tasks"), 0);
        QCOMPARE(countOf("site_reports"), 0);
    }

    // A refused step of the site's deletion keeps everything: one
    // transaction. The reason is shown and the page stays.
    void deleteSiteRefused()
    {
        const Site site = storedSite();
        storedExpense(*site.id, "Transport", 12, kNow);
        storedTask(*site.id, "Tranchée", day(3, 1));
        storedReport(*site.id, ReportType::work);
        // RAISE(ABORT) undoes only the failing statement. Expenses, tasks or reports deleted
        // earlier in the same transaction come back only if the store rolls it back.
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE DELETE ON sites BEGIN "
                                  "SELECT RAISE(ABORT, 'le fichier est en lecture seule'); END");
        open(*site.id);
        QSignalSpy closing(detail(), &SiteDetailController::closeRequested);
        ui()->confirmAnswers << true;
        test::await(detail()->deleteSite());
        QCOMPARE(ui()->toasts, QStringList {"le fichier est en lecture seule"});
        QCOMPARE(closing.size(), 0);
        // One expense, one task and one report were stored, so 3 means none was lost.
        QCOMPARE(countOf("site_expenses") + countOf("site_tasks") + countOf("site_reports"), 3);
    }

    void storeRefusals_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::newRow("expense saved") << "site_expenses"
                                       << "INSERT";
        QTest::newRow("expense deleted") << "site_expenses"
                                         << "DELETE";
        QTest::newRow("task ticked") << "site_tasks"
                                     << "UPDATE";
        QTest::newRow("site edited") << "sites"
                                     << "UPDATE";
    }

    // A change the store refuses shows its reason; the lists stay as stored.
    void storeRefusals()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        const Site site = storedSite();
        storedExpense(*site.id, "Transport", 12, kNow, "Taxi");
        storedTask(*site.id, "Tranchée", day(3, 1));
        // Created after the fixtures are stored; otherwise the INSERT case would refuse the
        // fixture's own expense. For "task ticked" the SQL reads BEFORE UPDATE ON site_tasks.
        AppDb::instance().execute(QString("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN "
                                          "SELECT RAISE(ABORT, 'disque plein'); END")
                                      .arg(event, table));
        open(*site.id);
        // Without an id this is a new expense, so saving it fires the INSERT trigger.
        Expense expense;
        expense.siteId = *site.id;
        ui()->openAnswers["ExpenseDialog"] << QVariant::fromValue(expense);
        Site renamed = *detail()->site();
        renamed.name = "Villa Kivu";
        ui()->openAnswers["SiteDialog"] << QVariant::fromValue(renamed);
        ui()->confirmAnswers << true;
        // The table is tested first because "site edited" and "task ticked" share the UPDATE
        // event; the last branch is then reached only by the task case.
        if (table == "sites")
            test::await(detail()->editSite());
        else if (event == "INSERT")
            test::await(detail()->editExpense());
        else if (event == "DELETE")
            test::await(detail()->deleteExpense(detail()->expenses().first()));
        else
            detail()->taskTicked(0, true);

        QCOMPARE(ui()->toasts, QStringList {"disque plein"});
        QCOMPARE(titles(detail()->expenseRows()), QStringList {"Taxi"});
        QCOMPARE(detail()->taskRows()->rows().first().done, false);
        // The new name was set on a copy, so the page would show it only if it took the dialog's
        // answer despite the refusal.
        QCOMPARE(detail()->name(), "Villa Tembaro");
    }
};

VELMOR_TEST_MAIN(TestSiteDetailChanges)
#include "test_site_detail_changes.moc"
