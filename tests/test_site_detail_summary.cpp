#include "db.h"
#include "fake_ui.h"
#include "format.h"
#include "invoice_db.h"
#include "invoice_list_fixtures.h"
#include "quote_fixtures.h"
#include "site_db.h"
#include "site_detail_fixture.h"
#include "site_detail_screen.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

// What a site's page shows: the identity, progress and budget cards, the
// billing of its quote, the rows of its three lists, and a site that cannot be
// shown when the page opens or is reloaded.
class TestSiteDetailSummary : public SiteDetailTestCase
{
    Q_OBJECT

private:
    QStringList categoryLines() const
    {
        QStringList lines;
        for (const QVariant &entry : fact("categories").toList())
            lines << entry.toMap().value("label").toString() + " = "
                    + entry.toMap().value("value").toString();
        return lines;
    }

private slots:
    void budget_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("spent");
        QTest::addColumn<QString>("balanceLabel");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("balanceOver");
        QTest::addColumn<bool>("overspent");
        QTest::addColumn<QString>("budgetUse"); // empty: no bar, no percentage
        QTest::addColumn<double>("ratio");
        QTest::newRow("no budget, something spent") << 0.0 << 50.0 << "Dépassement"
                                                    << "50,00 USD" << true << false << "" << 0.0;
        QTest::newRow("no budget, nothing spent") << 0.0 << 0.0 << "Reste"
                                                  << "0,00 USD" << false << false << "" << 0.0;
        QTest::newRow("spent equals the budget")
            << 100.0 << 100.0 << "Reste"
            << "0,00 USD" << false << false << "100 % du budget utilisé" << 1.0;
        QTest::newRow("over the budget")
            << 100.0 << 150.0 << "Dépassement"
            << "50,00 USD" << true << true << "150 % du budget utilisé" << 1.0;
        QTest::newRow("under the budget, percentage rounded")
            << 3000.0 << 1000.0 << "Reste"
            << "2 000,00 USD" << false << false << "33 % du budget utilisé" << 1.0 / 3;
        QTest::newRow("a large overrun is not grouped")
            << 10.0 << 123.45 << "Dépassement"
            << "113,45 USD" << true << true << "1235 % du budget utilisé" << 1.0;
    }

    // The budget card: the balance's label, amount and colour, and the bar
    // with its percentage only for a budget above 0.
    void budget()
    {
        QFETCH(double, budget);
        QFETCH(double, spent);
        QFETCH(QString, balanceLabel);
        QFETCH(QString, balance);
        QFETCH(bool, balanceOver);
        QFETCH(bool, overspent);
        QFETCH(QString, budgetUse);
        QFETCH(double, ratio);
        const Site site = storedSite(budget);
        if (spent > 0)
            storedExpense(*site.id, "Matériel", spent, kNow);
        open(*site.id);

        QCOMPARE(fact("budget").toString(), money(budget, "USD"));
        QCOMPARE(fact("spent").toString(), money(spent, "USD"));
        QCOMPARE(fact("balanceLabel").toString(), balanceLabel);
        QCOMPARE(fact("balance").toString(), balance);
        QCOMPARE(fact("balanceOver").toBool(), balanceOver);
        QCOMPARE(fact("overspent").toBool(), overspent);
        QCOMPARE(fact("hasBudget").toBool(), !budgetUse.isEmpty());
        QCOMPARE(fact("budgetUse").toString(), budgetUse);
        QCOMPARE(fact("budgetRatio").toDouble(), ratio);
    }

    // "Par catégorie" follows the expense list (newest first): a category
    // appears where it is first met and sums all its expenses; categories
    // that differ by a blank stay apart.
    void categoriesInOrderOfFirstAppearance()
    {
        const Site site = storedSite(1000);
        storedExpense(*site.id, "Transport", 30, day(3, 1));
        storedExpense(*site.id, "Transport", 20, day(3, 2));
        storedExpense(*site.id, "Matériel", 400, day(3, 4));
        storedExpense(*site.id, "Matériel ", 5, day(2, 1));
        open(*site.id);
        QCOMPARE(categoryLines(),
                 QStringList(
                     {"Matériel = 400,00 USD", "Transport = 50,00 USD", "Matériel  = 5,00 USD"}));
        QCOMPARE(fact("spent").toString(), "455,00 USD");
    }

    // A bare site: the three lists empty, 0 / 0 tasks without a bar, no
    // category block, the identity without the unset facts.
    void bareSite()
    {
        Site site;
        site.name = "Entrepôt";
        SiteDb::instance().saveSite(site);
        open(*site.id);
        QVERIFY(detail()->isLoaded());
        QCOMPARE(detail()->name(), "Entrepôt");
        QCOMPARE(detail()->expenseRows()->rowCount(), 0);
        QCOMPARE(detail()->taskRows()->rowCount(), 0);
        QCOMPARE(detail()->reportRows()->rowCount(), 0);
        QCOMPARE(fact("tasksDone").toString(), "0 / 0");
        QCOMPARE(fact("hasTasks").toBool(), false);
        QCOMPARE(fact("lateTasks").toInt(), 0);
        QCOMPARE(fact("reportCount").toInt(), 0);
        QVERIFY(fact("categories").toList().isEmpty());
        QVERIFY(fact("facts").toList().isEmpty());
        QCOMPARE(fact("start").toString(), "—");
        QCOMPARE(fact("end").toString(), "—");
        QCOMPARE(fact("status").toString(), "À venir");
    }

    // A site made from a quote says what was invoiced and received for that
    // quote once an invoice is issued; drafts and other quotes' invoices do
    // not count, and the line is read again with the site.
    void invoicedAndReceivedForItsQuote()
    {
        const Quote quote = storedQuote("DEV-2026-0007", {line("Câble", 4, 125)}, "Kasongo");
        const Quote other = storedQuote("DEV-2026-0008", {line("Étude", 1, 900)}, "Traoré");
        Site site;
        site.name = "Villa Kasongo";
        site.quoteId = quote.id;
        SiteDb::instance().saveSite(site);
        Site unrelated;
        unrelated.name = "Entrepôt";
        SiteDb::instance().saveSite(unrelated);

        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        issuedDeposit(other, 300);
        open(*site.id);
        QCOMPARE(fact("billing").toString(), QString());

        const Invoice deposit = issuedDeposit(quote, 200);
        Payment payment;
        payment.invoiceId = *deposit.id;
        payment.amount = 150;
        payment.date = kNow.date();
        InvoiceDb::instance().addPayment(payment);
        detail()->reload();
        QCOMPARE(fact("billing").toString(), "Facturé : 200,00 USD · Encaissé : 150,00 USD");

        open(*unrelated.id);
        QCOMPARE(fact("billing").toString(), QString());
    }

    // The identity and progress cards of a site under way and late.
    void identityAndProgress()
    {
        Site site = storedSite(500);
        site.clientPhone = "+243 811 111 111";
        site.address = "Himbi, Goma";
        site.startDate = day(2, 1);
        site.endDate = day(3, 3);
        site.notes = "Clés chez le gardien.";
        SiteDb::instance().saveSite(site);
        storedTask(*site.id, "Tirage des câbles", day(2, 2), day(3, 1));
        storedTask(*site.id, "Pose des tableaux", day(3, 2), day(3, 5));
        storedTask(*site.id, "Réception", day(2, 2), day(2, 3), true);
        storedReport(*site.id, ReportType::work);
        open(*site.id);

        QCOMPARE(fact("status").toString(), "En cours");
        QStringList facts;
        for (const QVariant &entry : fact("facts").toList())
            facts << entry.toMap().value("label").toString() + ": "
                    + entry.toMap().value("value").toString();
        QCOMPARE(facts,
                 QStringList(
                     {"Client: Jean Dupont", "Téléphone: +243 811 111 111", "Lieu: Himbi, Goma"}));
        QCOMPARE(fact("start").toString(), "01/02/2026");
        QCOMPARE(fact("end").toString(), "03/03/2026");
        QVERIFY(fact("late").toBool());
        QCOMPARE(fact("tasksDone").toString(), "1 / 3");
        QVERIFY(fact("hasTasks").toBool());
        QCOMPARE(fact("taskRatio").toDouble(), 1.0 / 3);
        // Ended on 1 March: late; ends today: not yet; done: never.
        QCOMPARE(fact("lateTasks").toInt(), 1);
        QCOMPARE(fact("reportCount").toInt(), 1);
        QCOMPARE(fact("notes").toString(), "Clés chez le gardien.");
    }

    void rows_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("description");
        QTest::addColumn<SiteDetailRow>("expected");
        QTest::newRow("with its receipt")
            << "aGVsbG8="
            << "10 rouleaux câble 2,5 mm²"
            << SiteDetailRow {"image", true, "10 rouleaux câble 2,5 mm²", "02/03/2026 · Transport",
                              "1 250,50 USD"};
        QTest::newRow("no description: the category")
            << ""
            << ""
            << SiteDetailRow {"receipt", false, "Transport", "02/03/2026 · Transport",
                              "1 250,50 USD"};
    }

    // An expense's row: the icon tells whether its receipt is there.
    void rows()
    {
        QFETCH(QString, photo);
        QFETCH(QString, description);
        QFETCH(SiteDetailRow, expected);
        Expense expense;
        expense.date = QDateTime(QDate(2026, 3, 2), QTime(15, 20));
        expense.category = "Transport";
        expense.description = description;
        expense.amount = 1250.5;
        expense.photo = photo;
        QCOMPARE(expenseRow(expense, !photo.isEmpty(), "USD"), expected);
    }

    void taskRows_data()
    {
        QTest::addColumn<SiteTask>("task");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("late");
        SiteTask plain;
        plain.title = "Tirage";
        plain.startDate = day(3, 1);
        QTest::newRow("no end date: never late") << plain << "01/03/2026 → —" << false;
        SiteTask late = plain;
        late.endDate = day(3, 4);
        late.assignee = "Équipe Paul";
        QTest::newRow("ended yesterday")
            << late << "01/03/2026 → 04/03/2026 · Équipe Paul · EN RETARD" << true;
        SiteTask today = late;
        today.endDate = day(3, 5);
        QTest::newRow("ends today") << today << "01/03/2026 → 05/03/2026 · Équipe Paul" << false;
        SiteTask done = late;
        done.done = true;
        QTest::newRow("done") << done << "01/03/2026 → 04/03/2026 · Équipe Paul" << false;
        SiteTask undated;
        QTest::newRow("no dates") << undated << "— → —" << false;
    }

    void taskRows()
    {
        QFETCH(SiteTask, task);
        QFETCH(QString, subtitle);
        QFETCH(bool, late);
        const SiteDetailRow row = taskRow(task);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.late, late);
        QCOMPARE(row.done, task.done);
    }

    // A report's row: its title or its type, number, date, fault, photos,
    // and the badge of a signed report.
    void reportRows()
    {
        SiteReport report;
        report.type = ReportType::intervention;
        report.number = "BI-2026-0004";
        report.date = day(3, 2);
        report.faultType = "Court-circuit";
        SiteDetailRow row = reportRow(report, 2, true);
        QCOMPARE(row.icon, "build");
        QCOMPARE(row.title, "Bon d'intervention");
        QCOMPARE(row.subtitle, "BI-2026-0004 · 02/03/2026 · Court-circuit · 2 photos");
        QVERIFY(row.signedByClient);

        report.title = "Tableau divisionnaire";
        report.faultType.clear();
        row = reportRow(report, 0, false);
        QCOMPARE(row.title, "Tableau divisionnaire");
        QCOMPARE(row.subtitle, "BI-2026-0004 · 02/03/2026");
        QVERIFY(!row.signedByClient);

        QCOMPARE(reportRow(report, 1, false).subtitle, "BI-2026-0004 · 02/03/2026 · 1 photo");
    }

    // The reports are listed with their signature badge at once and their
    // photo count once a worker has counted them, but the page holds neither
    // the photos nor the signature.
    void reportsWithoutTheirPictures()
    {
        const Site site = storedSite();
        SiteReport report;
        report.siteId = *site.id;
        report.date = kNow;
        report.photos = QStringList {"cGhvdG8x", "cGhvdG8y"};
        report.clientSignature = "c2lnbmF0dXJl";
        SiteDb::instance().saveReport(report);
        open(*site.id);
        QVERIFY(detail()->reportRows()->rows().first().signedByClient);
        QTRY_VERIFY(detail()->reportRows()->rows().first().subtitle.endsWith(" · 2 photos"));
        QVERIFY(detail()->reports().first().photos.isEmpty());
        QVERIFY(detail()->reports().first().clientSignature.isEmpty());
        QCOMPARE(fact("reportCount").toLongLong(), 1);
    }

    void missingSite_data()
    {
        QTest::addColumn<QString>("broken"); // SQL run before the page opens
        QTest::addColumn<QString>("message");
        QTest::newRow("no such site") << ""
                                      << "Ce chantier n'existe plus.";
        QTest::newRow("unreadable") << "DROP TABLE site_tasks"
                                    << "no such table: site_tasks";
    }

    // A page whose site cannot be shown when it opens says why and leaves.
    void missingSite()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        const Site site = storedSite();
        if (broken.isEmpty())
            SiteDb::instance().deleteSite(*site.id);
        else
            AppDb::instance().execute(broken);
        QSignalSpy closing(detail(), &SiteDetailController::closeRequested);
        open(*site.id);
        QCOMPARE(closing.size(), 1);
        QVERIFY(!detail()->isLoaded());
        QCOMPARE(ui()->toasts.size(), 1);
        QVERIFY2(ui()->toasts.first().contains(message), qPrintable(ui()->toasts.first()));
    }

    // A site deleted elsewhere closes the page at the next reload; a reload
    // that fails keeps what the page shows.
    void reloads()
    {
        const Site site = storedSite();
        storedTask(*site.id, "Tranchée", day(3, 1));
        QSignalSpy closing(detail(), &SiteDetailController::closeRequested);
        open(*site.id);
        AppDb::instance().execute("ALTER TABLE site_tasks RENAME TO hidden_tasks");
        detail()->reload();
        QCOMPARE(closing.size(), 0);
        QVERIFY(detail()->isLoaded());
        QCOMPARE(titles(detail()->taskRows()), QStringList {"Tranchée"});
        QCOMPARE(ui()->toasts.size(), 1);

        AppDb::instance().execute("ALTER TABLE hidden_tasks RENAME TO site_tasks");
        SiteDb::instance().deleteSite(*site.id);
        detail()->reload();
        QCOMPARE(closing.size(), 1);
        QCOMPARE(ui()->toasts.last(), "Ce chantier n'existe plus.");
    }
};

VELMOR_TEST_MAIN(TestSiteDetailSummary)
#include "test_site_detail_summary.moc"
