/*
 * Drives SiteDetailController, the page of one building site, against a fresh store and a FakeUi
 * that plays scripted answers, and checks what the page shows, what the tables hold and what the
 * user was asked. A test stores its records, calls open() so that the page reads them, queues the
 * answers the coming dialogs will need, then acts. Calls that return something to wait on go
 * through test::await; clicks, holds and menu choices return nothing, so their effects are polled
 * with QTRY_. The row functions and the two dialog forms are also tested on their own, without
 * opening the page.
 */
#include "await.h"
#include "clock.h"
#include "db.h"
#include "expense_form.h"
#include "fake_ui.h"
#include "format.h"
#include "invoice_db.h"
#include "invoice_list_fixtures.h"
#include "pdf_text.h"
#include "quote_fixtures.h"
#include "site_db.h"
#include "site_detail_screen.h"
#include "task_form.h"
#include "temp_store.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// FreshStore pins the clock to 5 March 2026, 10:00.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// Midnight of a day in 2026, the year of the pinned clock. day(3, 4) is thus yesterday and day(3,
// 5) is today, even though that midnight is already ten hours before kNow: the lateness tests rely
// on this difference.
QDateTime day(int month, int dayOfMonth)
{
    return QDateTime(QDate(2026, month, dayOfMonth), QTime(0, 0));
}

// Saves a site and returns it with its id: the tests dereference site.id at once, so saveSite()
// has to fill it in on the object it is given. A budget of 0 means no budget. The currency and the
// default name are quoted in expected texts further down.
Site storedSite(double budget = 0, const QString &name = "Villa Tembaro")
{
    Site site;
    site.name = name;
    site.clientName = "Jean Dupont";
    site.budget = budget;
    site.currency = "USD";
    site.status = SiteStatus::inProgress;
    SiteDb::instance().saveSite(site);
    return site;
}

// The date matters to the callers because the page lists expenses newest first. Without a
// description, the row's title falls back to the category.
Expense storedExpense(qint64 siteId, const QString &category, double amount, const QDateTime &date,
                      const QString &description = {})
{
    Expense expense;
    expense.siteId = siteId;
    expense.category = category;
    expense.amount = amount;
    expense.date = date;
    expense.description = description;
    SiteDb::instance().saveExpense(expense);
    return expense;
}

// An end left out makes a task that can never be late. The start has no default, so each caller
// states it; it decides the task's place in the list.
SiteTask storedTask(qint64 siteId, const QString &title, std::optional<QDateTime> start,
                    std::optional<QDateTime> end = {}, bool done = false)
{
    SiteTask task;
    task.siteId = siteId;
    task.title = title;
    task.startDate = start;
    task.endDate = end;
    task.done = done;
    SiteDb::instance().saveTask(task);
    return task;
}

// Leaves number, title, photos and signature unset, so the returned report can be compared whole
// with the page's own entry, which holds no pictures.
SiteReport storedReport(qint64 siteId, ReportType type)
{
    SiteReport report;
    report.siteId = siteId;
    report.type = type;
    report.date = kNow;
    SiteDb::instance().saveReport(report);
    return report;
}

// The titles in display order, so one comparison checks both which rows are there and how they are
// sorted.
QStringList titles(const SiteDetailRows *rows)
{
    QStringList texts;
    for (const SiteDetailRow &row : rows->rows())
        texts << row.title;
    return texts;
}

// Reads the table directly, past the controller, and so tells what is stored and not what is
// shown. The name is pasted into the SQL as it stands: pass table names written in the test.
qint64 countOf(const QString &table)
{
    return TempStore::scalar("SELECT COUNT(*) FROM " + table).toLongLong();
}

// Filler that is no real image. The form keeps it unchanged all the same, so the receipt test
// measures size and nothing else.
QByteArray bytesOfSize(qsizetype size)
{
    return QByteArray(size, 'x');
}

} // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the _data slots that
// supply rows. init() and cleanup() surround every single data row, so no row sees what another
// one stored. The helpers above the slots are plain methods and are not run as tests.
class TestSiteDetail : public QObject
{
    Q_OBJECT

private:
    // Declared in order of dependence: members are destroyed in reverse, so the controller goes
    // before the UI it points to, and the store goes last.
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<SiteDetailController> m_detail;

    // Shows a site as the page does on opening. Records saved after this call appear once
    // something reloads the page. missingSite() expects exactly one message and one close request
    // from this pair of calls, so a failed load must not be reported by both.
    void open(qint64 siteId)
    {
        m_detail->setSiteId(siteId);
        m_detail->reload();
    }

    // One entry of the controller's summary. An unknown key gives an invalid QVariant, which reads
    // as an empty string, 0 or false, so the key must be spelled exactly as the summary has it.
    QVariant fact(const char *key) const { return m_detail->summary().value(key); }

    // Flattens the category block into "label = value" lines, so that order, names and formatted
    // sums are compared in one go. A category ending in a blank shows up as two blanks before the
    // equals sign.
    QStringList categoryLines() const
    {
        QStringList lines;
        for (const QVariant &entry : fact("categories").toList())
            lines << entry.toMap().value("label").toString() + " = "
                    + entry.toMap().value("value").toString();
        return lines;
    }

private slots:
    void init()
    {
        // Pinning the clock here gives "now" and "late" one fixed answer, also for the tests that
        // call taskRow() without opening the page.
        m_store = std::make_unique<FreshStore>(kNow);
        m_ui = std::make_unique<FakeUi>();
        m_detail = std::make_unique<SiteDetailController>();
        // The controller gets a plain pointer and does not own the UI, so m_ui has to outlive it.
        m_detail->setUi(m_ui.get());
        // The testers follow the three models through every later change and fail the running test
        // when a model breaks its contract, for example by announcing the wrong rows in a move or
        // reset. Their parent is the test object, so they are freed with it and not in cleanup().
        new QAbstractItemModelTester(m_detail->expenseRows(), this);
        new QAbstractItemModelTester(m_detail->taskRows(), this);
        new QAbstractItemModelTester(m_detail->reportRows(), this);
    }

    // Runs after a failed test too. The page goes first because it points to the UI; the store
    // goes last so that nothing is left that could still use it.
    void cleanup()
    {
        m_detail.reset();
        m_ui.reset();
        m_store.reset();
    }

    // The balance is budget minus spent, shown without its sign; the label carries the direction.
    // It turns to "Dépassement" strictly below zero: 100 - 100 stays "Reste 0,00 USD", while 0 -
    // 50 gives "Dépassement 50,00 USD".
    void budget_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("spent");
        QTest::addColumn<QString>("balanceLabel");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("balanceOver");
        // Not the same as balanceOver: "overspent" also needs a budget. With no budget and 50
        // spent, the balance is over but the site is not overspent.
        QTest::addColumn<bool>("overspent");
        QTest::addColumn<QString>("budgetUse"); // empty: no bar, no percentage
        // The filled share of the bar, capped at 1: spending 150 of 100 still gives 1.0, while the
        // text beside it says 150 %.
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
        // 1000 / 3000 is 33.33 %, shown as "33 %"; the ratio itself stays unrounded at one third.
        QTest::newRow("under the budget, percentage rounded")
            << 3000.0 << 1000.0 << "Reste"
            << "2 000,00 USD" << false << false << "33 % du budget utilisé" << 1.0 / 3;
        // 123.45 / 10 is 1234.5 %, rounded up to 1235 and written without the blank that amounts
        // have between thousands.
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
        // With nothing spent no expense is stored at all, so the total of an empty list has to
        // come out as 0.
        if (spent > 0)
            storedExpense(*site.id, "Matériel", spent, kNow);
        open(*site.id);

        // The expected budget and spent texts come from money() itself; it is the literal balance
        // texts of the data rows that pin the format.
        QCOMPARE(fact("budget").toString(), money(budget, "USD"));
        QCOMPARE(fact("spent").toString(), money(spent, "USD"));
        QCOMPARE(fact("balanceLabel").toString(), balanceLabel);
        QCOMPARE(fact("balance").toString(), balance);
        QCOMPARE(fact("balanceOver").toBool(), balanceOver);
        QCOMPARE(fact("overspent").toBool(), overspent);
        // An empty budgetUse in the data row stands for a hidden bar, so the flag and the text are
        // held to agree.
        QCOMPARE(fact("hasBudget").toBool(), !budgetUse.isEmpty());
        QCOMPARE(fact("budgetUse").toString(), budgetUse);
        // QCOMPARE compares doubles with a relative tolerance, which suits one third; an expected
        // 0.0 is met by an exact zero alone.
        QCOMPARE(fact("budgetRatio").toDouble(), ratio);
    }

    // "Par catégorie" follows the expense list (newest first): a category
    // appears where it is first met and sums all its expenses; categories
    // that differ by a blank stay apart.
    void categoriesInOrderOfFirstAppearance()
    {
        const Site site = storedSite(1000);
        // Saved so that neither storing order nor alphabet gives the expected result. Read newest
        // first: "Matériel" of 4 March, "Transport" of 2 and 1 March (20 + 30 = 50), then
        // "Matériel " of 1 February. The total is 400 + 50 + 5 = 455.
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
        // Built by hand because storedSite() would set the client, currency and status whose
        // absence is checked here.
        Site site;
        site.name = "Entrepôt";
        SiteDb::instance().saveSite(site);
        open(*site.id);
        QVERIFY(m_detail->isLoaded());
        QCOMPARE(m_detail->name(), "Entrepôt");
        QCOMPARE(m_detail->expenseRows()->rowCount(), 0);
        QCOMPARE(m_detail->taskRows()->rowCount(), 0);
        QCOMPARE(m_detail->reportRows()->rowCount(), 0);
        QCOMPARE(fact("tasksDone").toString(), "0 / 0");
        QCOMPARE(fact("hasTasks").toBool(), false);
        QCOMPARE(fact("lateTasks").toInt(), 0);
        QCOMPARE(fact("reportCount").toInt(), 0);
        QVERIFY(fact("categories").toList().isEmpty());
        // Client, phone and address are left out when unset, while the two dates below keep their
        // place and show a dash.
        QVERIFY(fact("facts").toList().isEmpty());
        QCOMPARE(fact("start").toString(), "—");
        QCOMPARE(fact("end").toString(), "—");
        // The status was never set, so this also fixes the default of a new Site.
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
        // A site without a quote: its billing line has to stay empty whatever is invoiced
        // elsewhere.
        Site unrelated;
        unrelated.name = "Entrepôt";
        SiteDb::instance().saveSite(unrelated);

        // Two invoices that must not count: a draft for the right quote and an issued deposit for
        // the wrong one. If either were added in, the line checked below would not be empty.
        Invoice draft = InvoiceDb::draftFrom(quote, InvoiceKind::whole);
        InvoiceDb::instance().saveDraft(draft);
        issuedDeposit(other, 300);
        open(*site.id);
        QCOMPARE(fact("billing").toString(), QString());

        // The draft is still stored at this point, so the 200,00 expected below also proves that
        // it stays out of the sum once an issued invoice brings the line up.
        const Invoice deposit = issuedDeposit(quote, 200);
        Payment payment;
        payment.invoiceId = *deposit.id;
        payment.amount = 150;
        payment.date = kNow.date();
        InvoiceDb::instance().addPayment(payment);
        m_detail->reload();
        QCOMPARE(fact("billing").toString(), "Facturé : 200,00 USD · Encaissé : 150,00 USD");

        // The same controller moves on to another site: the line of the previous one must be
        // replaced and not linger.
        open(*unrelated.id);
        QCOMPARE(fact("billing").toString(), QString());
    }

    // The identity and progress cards of a site under way and late.
    void identityAndProgress()
    {
        // storedSite() has already given the site its id, so saving it again below updates that
        // row. The end date of 3 March lies before the pinned 5 March and the work is still in
        // progress, which makes the site late.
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
        // The facts come as a list of label and value pairs, so their order on the card is part of
        // what is compared.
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
        // One task of three is done. The ratio is a fraction for the bar, next to the "1 / 3"
        // text.
        QCOMPARE(fact("taskRatio").toDouble(), 1.0 / 3);
        // Ended on 1 March: late; ends today: not yet; done: never.
        QCOMPARE(fact("lateTasks").toInt(), 1);
        QCOMPARE(fact("reportCount").toInt(), 1);
        QCOMPARE(fact("notes").toString(), "Clés chez le gardien.");
    }

    // Whole rows are compared, so a change to any field of SiteDetailRow shows up here. With an
    // empty description the category serves as title and still stands in the subtitle, so
    // "Transport" appears twice.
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
        // The time of day is there to be dropped: the subtitle shows the date alone.
        expense.date = QDateTime(QDate(2026, 3, 2), QTime(15, 20));
        expense.category = "Transport";
        expense.description = description;
        expense.amount = 1250.5;
        expense.photo = photo;
        QCOMPARE(expenseRow(expense, !photo.isEmpty(), "USD"), expected);
    }

    // Each case copies an earlier task and changes as little as possible, so a failure points to
    // one rule. Lateness goes by whole days: an end on 4 March is late on 5 March, an end on 5
    // March is not, although its midnight has passed.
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
        // Copied from the late task and not from the one ending today, so the done flag alone is
        // what removes "EN RETARD".
        SiteTask done = late;
        done.done = true;
        QTest::newRow("done") << done << "01/03/2026 → 04/03/2026 · Équipe Paul" << false;
        SiteTask undated;
        QTest::newRow("no dates") << undated << "— → —" << false;
    }

    // taskRow() is given no date: "today" comes from the clock pinned in init().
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
        // Without a title, the row shows the name of the report's type; the title set further down
        // replaces it.
        SiteReport report;
        report.type = ReportType::intervention;
        report.number = "BI-2026-0004";
        report.date = day(3, 2);
        report.faultType = "Court-circuit";
        // The photo count and the signature flag are arguments and are not read from the report,
        // which here has neither photos nor signature. That lets the page build rows from reports
        // loaded without their pictures.
        SiteDetailRow row = reportRow(report, 2, true);
        QCOMPARE(row.icon, "build");
        QCOMPARE(row.title, "Bon d'intervention");
        QCOMPARE(row.subtitle, "BI-2026-0004 · 02/03/2026 · Court-circuit · 2 photos");
        QVERIFY(row.signedByClient);

        // The subtitle joins the parts that exist. With the fault cleared and 0 photos, both
        // vanish together with their separators.
        report.title = "Tableau divisionnaire";
        report.faultType.clear();
        row = reportRow(report, 0, false);
        QCOMPARE(row.title, "Tableau divisionnaire");
        QCOMPARE(row.subtitle, "BI-2026-0004 · 02/03/2026");
        QVERIFY(!row.signedByClient);

        QCOMPARE(reportRow(report, 1, false).subtitle, "BI-2026-0004 · 02/03/2026 · 1 photo");
    }

    // An empty "broken" means the site is deleted instead. The second case drops a table the page
    // reads, and the expected message is SQLite's own text.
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
        // The spy has to exist before open(), because the request to close is emitted during that
        // call.
        QSignalSpy closing(m_detail.get(), &SiteDetailController::closeRequested);
        open(*site.id);
        QCOMPARE(closing.size(), 1);
        QVERIFY(!m_detail->isLoaded());
        QCOMPARE(m_ui->toasts.size(), 1);
        // Looks for the message inside the toast, so wording around the reason is allowed. The
        // toast is printed when the check fails.
        QVERIFY2(m_ui->toasts.first().contains(message), qPrintable(m_ui->toasts.first()));
    }

    // A site deleted elsewhere closes the page at the next reload; a reload
    // that fails keeps what the page shows.
    void reloads()
    {
        const Site site = storedSite();
        storedTask(*site.id, "Tranchée", day(3, 1));
        QSignalSpy closing(m_detail.get(), &SiteDetailController::closeRequested);
        open(*site.id);
        // Renaming the table makes the next read fail while its rows survive, so the state can be
        // restored below.
        AppDb::instance().execute("ALTER TABLE site_tasks RENAME TO hidden_tasks");
        m_detail->reload();
        QCOMPARE(closing.size(), 0);
        QVERIFY(m_detail->isLoaded());
        // The task is still listed although its table cannot be read: the failed reload must not
        // empty or half replace what was loaded before.
        QCOMPARE(titles(m_detail->taskRows()), QStringList {"Tranchée"});
        QCOMPARE(m_ui->toasts.size(), 1);

        // The table has to be back before the deletion. Otherwise the next reload would fail on
        // the read again and never get to find the site gone.
        AppDb::instance().execute("ALTER TABLE hidden_tasks RENAME TO site_tasks");
        SiteDb::instance().deleteSite(*site.id);
        m_detail->reload();
        QCOMPARE(closing.size(), 1);
        QCOMPARE(m_ui->toasts.last(), "Ce chantier n'existe plus.");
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
        // Checked without waiting, unlike the photo count on the next line, which arrives later
        // and changes the row's subtitle.
        QVERIFY(m_detail->reportRows()->rows().first().signedByClient);
        QTRY_VERIFY(m_detail->reportRows()->rows().first().subtitle.endsWith(" · 2 photos"));
        // The report was saved with two photos and a signature, yet the page's copy has neither.
        // An entry of reports() is therefore not the full record.
        QVERIFY(m_detail->reports().first().photos.isEmpty());
        QVERIFY(m_detail->reports().first().clientSignature.isEmpty());
        QCOMPARE(fact("reportCount").toLongLong(), 1);
    }

    // A new expense: this site's, dated now, "Matériel", in the site's
    // currency; what the dialog closes with is stored and listed.
    void newExpense()
    {
        const Site site = storedSite(100);
        open(*site.id);
        ExpenseForm form;
        // An invalid QVariant is the answer of a dismissed dialog.
        m_ui->openAnswers["ExpenseDialog"] << QVariant();
        test::await(m_detail->editExpense());
        QCOMPARE(m_ui->opened.size(), 1);
        const QVariantMap asked = m_ui->opened.first().properties;
        QCOMPARE(asked.value("currency").toString(), "USD");
        const Expense fresh = asked.value("expense").value<Expense>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.date, kNow);
        QCOMPARE(fresh.category, "Matériel");
        QCOMPARE(fresh.amount, 0.0);
        // The absent id is what marks the expense as new.
        QVERIFY(!fresh.id);
        QCOMPARE(countOf("site_expenses"), 0); // dismissed: nothing stored

        // The dialog's own rules make what it closes with.
        form.setRecord(fresh);
        // The description is trimmed on accept. The amount takes a blank between thousands and a
        // comma for decimals, so "1 234,5" is read as 1234.5. Index 2 of the category list is
        // "Transport".
        form.setProperty("description", "  Ciment 50 kg  ");
        form.setProperty("amount", "1 234,5");
        form.setProperty("categoryIndex", 2);
        QVERIFY(form.accept());
        m_ui->openAnswers["ExpenseDialog"] << form.expense();
        test::await(m_detail->editExpense());
        QCOMPARE(titles(m_detail->expenseRows()), QStringList {"Ciment 50 kg"});
        QCOMPARE(m_detail->expenses().first().amount, 1234.5);
        QCOMPARE(m_detail->expenses().first().category, "Transport");
        QCOMPARE(fact("spent").toString(), "1 234,50 USD");

        // Edited in place: still one expense.
        Expense edited = m_detail->expenses().first();
        // The copy keeps its id, so saving it updates the row instead of adding one.
        edited.amount = 10;
        m_ui->openAnswers["ExpenseDialog"] << QVariant::fromValue(edited);
        // The click returns before the dialog's answer is handled, hence the polling on the next
        // line.
        m_detail->expenseClicked(0);
        QTRY_COMPARE(fact("spent").toString(), "10,00 USD");
        QCOMPARE(countOf("site_expenses"), 1);
    }

    // There are seven categories, and index 6 is "Divers", the fallback. The match is exact, so a
    // straight apostrophe in place of the typographic one also lands there, and accepting then
    // replaces the original category. An amount of 0 opens as an empty field, which is read back
    // as 0; 1234.5 opens as "1234,50" without grouping.
    void expenseForm_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("categoryIndex");
        QTest::addColumn<QString>("amountText");
        QTest::addColumn<QString>("savedCategory");
        QTest::newRow("one of the seven") << "Location d’engins" << 1234.5 << 3 << "1234,50"
                                          << "Location d’engins";
        QTest::newRow("another list's category") << "Électricité" << 0.0 << 6 << ""
                                                 << "Divers";
        QTest::newRow("typed apostrophe differs") << "Location d'engins" << 7.0 << 6 << "7,00"
                                                  << "Divers";
    }

    // The expense dialog opens on the expense's category (else "Divers") and
    // amount, and "Enregistrer" keeps them; an amount that cannot be read is
    // marked and refused, the expense as it was.
    void expenseForm()
    {
        QFETCH(QString, category);
        QFETCH(double, amount);
        QFETCH(int, categoryIndex);
        QFETCH(QString, amountText);
        QFETCH(QString, savedCategory);
        Expense expense;
        // The id makes the heading say "Modifier la dépense".
        expense.id = 4;
        expense.category = category;
        expense.amount = amount;
        ExpenseForm form;
        form.setRecord(expense);
        QCOMPARE(form.title(), "Modifier la dépense");
        QCOMPARE(form.property("categoryIndex").toInt(), categoryIndex);
        QCOMPARE(form.property("amount").toString(), amountText);
        QVERIFY(form.accept());
        QCOMPARE(form.record().category, savedCategory);
        QCOMPARE(form.record().amount, amount);
        // The error appears as soon as the text changes, before any attempt to accept. The refused
        // accept then leaves the earlier amount in the record.
        form.setProperty("amount", "douze");
        QCOMPARE(form.amountError(), "Nombre illisible");
        QVERIFY(!form.accept());
        QCOMPARE(form.record().amount, amount);
        // A dot is taken as the thousands separator when a comma marks the decimals: "1.234,50"
        // gives 1234.5. A readable text also clears the error.
        form.setProperty("amount", "1.234,50");
        QCOMPARE(form.amountError(), QString());
        QVERIFY(form.accept());
        QCOMPARE(form.record().amount, 1234.5);
    }

    // The limit is inclusive and counts the bytes of the file, not its Base64 text, which for 4
    // 000 000 bytes is 5 333 336 characters long.
    void receiptPhoto_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("at the limit") << qsizetype(4'000'000) << true;
        QTest::newRow("one byte over") << qsizetype(4'000'001) << false;
    }

    // A receipt photo up to 4 000 000 bytes is kept as it is, as Base64; a
    // larger one is refused and the previous photo stays.
    void receiptPhoto()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, kept);
        Expense expense;
        expense.photo = "cHJldmlvdXM=";
        ExpenseForm form;
        form.setUi(m_ui.get());
        form.setRecord(expense);
        const QByteArray bytes = bytesOfSize(size);
        // One answer for one request. The second pickPhoto() below finds the queue empty, which
        // plays the part of a cancelled dialog.
        m_ui->fileAnswers << QList<PickedFile> {{"recu.jpg", bytes}};
        test::await(form.pickPhoto());
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QVERIFY(m_ui->fileRequests.first().images);
        if (kept) {
            QCOMPARE(form.photo(), QString::fromLatin1(bytes.toBase64()));
            QVERIFY(m_ui->toasts.isEmpty());
        } else {
            QCOMPARE(form.photo(), "cHJldmlvdXM=");
            QCOMPARE(m_ui->toasts, QStringList {"Photo trop lourde (4 Mo maximum)."});
        }
        // Cancelling the file dialog changes nothing either.
        const QString before = form.photo();
        test::await(form.pickPhoto());
        QCOMPARE(form.photo(), before);
        // Clearing has to reach the record on accept: an empty photo replaces both the old receipt
        // and the newly picked one.
        form.clearPhoto();
        QVERIFY(form.accept());
        QCOMPARE(form.record().photo, QString());
    }

    // Ticking a task stores it and sends it below the open ones; unticking
    // brings it back above them.
    void tickMovesTheTask()
    {
        const Site site = storedSite();
        storedTask(*site.id, "Tranchée", day(3, 1));
        storedTask(*site.id, "Câblage", day(3, 2));
        // Already done, yet with the earliest start of the three: it shows that open tasks come
        // before done ones whatever their dates.
        storedTask(*site.id, "Réception", day(2, 1), {}, true);
        open(*site.id);
        QCOMPARE(titles(m_detail->taskRows()), QStringList({"Tranchée", "Câblage", "Réception"}));
        // The list is sorted again at once: "Câblage" alone is open, then the done ones follow by
        // start date, "Réception" (1 February) before "Tranchée" (1 March).
        m_detail->taskTicked(0, true);
        QCOMPARE(titles(m_detail->taskRows()), QStringList({"Câblage", "Réception", "Tranchée"}));
        QCOMPARE(fact("tasksDone").toString(), "2 / 3");
        // Index 1 is now "Réception", because the first tick moved the rows. Unticked, it goes
        // above "Câblage" since it starts earlier.
        m_detail->taskTicked(1, false);
        QCOMPARE(titles(m_detail->taskRows()), QStringList({"Réception", "Câblage", "Tranchée"}));
        QCOMPARE(fact("tasksDone").toString(), "1 / 3");
    }

    // A new task starts now, with nothing else; the dialog refuses a blank
    // title and trims what it keeps.
    void newTask()
    {
        const Site site = storedSite();
        open(*site.id);
        // No answer is queued, so the dialog closes without a result, but FakeUi has recorded what
        // it was opened with.
        test::await(m_detail->editTask());
        const SiteTask fresh = m_ui->opened.first().properties.value("task").value<SiteTask>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.startDate, std::optional(kNow));
        QVERIFY(!fresh.endDate);
        QVERIFY(!fresh.done && fresh.title.isEmpty() && !fresh.id);

        TaskForm form;
        form.setRecord(fresh);
        QCOMPARE(form.title(), "Nouvelle tâche");
        // The task's title is edited through the property "name"; title() on the form is the
        // dialog's heading.
        form.setProperty("name", "   ");
        QVERIFY(!form.accept());
        form.setProperty("name", " Tirage des câbles RDC ");
        form.setProperty("assignee", " Équipe Paul ");
        // An invalid QVariant clears the date: the start proposed by the page must be stored as
        // absent and not come back as now.
        form.setProperty("start", QVariant());
        form.setProperty("end", QVariant(day(3, 9)));
        form.setProperty("done", true);
        QVERIFY(form.accept());
        m_ui->openAnswers["TaskDialog"] << form.task();
        test::await(m_detail->editTask());
        const SiteTask stored = m_detail->tasks().first();
        QCOMPARE(stored.title, "Tirage des câbles RDC");
        QCOMPARE(stored.assignee, "Équipe Paul");
        QVERIFY(!stored.startDate);
        QCOMPARE(stored.endDate, std::optional(day(3, 9)));
        QVERIFY(stored.done);
    }

    // Deleting an expense or a task asks first; "Annuler" keeps it.
    void deletions()
    {
        const Site site = storedSite();
        storedExpense(*site.id, "Transport", 12, kNow, "Taxi");
        storedTask(*site.id, "Tranchée", day(3, 1));
        open(*site.id);
        // The answers are used up in the order of the questions: expense and task refused in the
        // first pass, then both accepted in the second. Row 0 is still valid in the second pass
        // because the refusals removed nothing.
        m_ui->confirmAnswers << false << false << true << true;
        for (int pass = 0; pass < 2; ++pass) {
            m_detail->expenseHeld(0);
            m_detail->taskHeld(0);
        }
        QTRY_COMPARE(m_ui->confirmations.size(), 4);
        QCOMPARE(m_ui->confirmations.mid(0, 2),
                 QStringList({"Supprimer cette dépense ?", "Supprimer la tâche « Tranchée » ?"}));
        QCOMPARE(m_ui->confirmButtons, QStringList(4, "Supprimer"));
        QCOMPARE(m_detail->expenseRows()->rowCount(), 0);
        QCOMPARE(m_detail->taskRows()->rowCount(), 0);
        // Counts cannot be negative, so a sum of 0 means both tables are empty.
        QCOMPARE(countOf("site_expenses") + countOf("site_tasks"), 0);
    }

    // Every run of characters other than unaccented letters and digits becomes a single
    // underscore. In "Rénovation École" the "é" gives one, and the blank together with "É" gives
    // one more: "R_novation_cole". A run at the end leaves its underscore too, as in "Tembaro_2_".
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withReceipts");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("accents") << "Rénovation École" << false << "Depenses_R_novation_cole.pdf";
        QTest::newRow("empty name") << "" << false << "Depenses_.pdf";
        QTest::newRow("punctuation run")
            << "Villa – Tembaro (2)" << false << "Depenses_Villa_Tembaro_2_.pdf";
        QTest::newRow("with the receipts")
            << "Rénovation École" << true << "Depenses_justificatifs_R_novation_cole.pdf";
    }

    // The menu's two documents go to the share facility under their names.
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, withReceipts);
        QFETCH(QString, fileName);
        const Site site = storedSite(100, name);
        storedExpense(*site.id, "Transport", 12, kNow, "Taxi");
        open(*site.id);
        m_detail->menuChosen(withReceipts ? "receipts" : "pdf");
        QTRY_COMPARE(m_ui->shares.size(), 1);
        QCOMPARE(m_ui->shares.first().fileName, fileName);
        const PdfText document = readPdf(m_ui->shares.first().bytes);
        // The name is altered for the file name alone; inside the document the title keeps its
        // accents and punctuation.
        QCOMPARE(document.title, "Dépenses " + name);
        QVERIFY(document.all().contains("Taxi"));
    }

    // A share the platform refuses ends in a message with its reason.
    void shareRefused()
    {
        // The site has no expense and the share is still attempted, so the one message expected is
        // the reason given by the share itself.
        const Site site = storedSite();
        open(*site.id);
        m_ui->shareError = "Aucune application de partage";
        test::await(m_detail->shareExpenses(false));
        QCOMPARE(m_ui->toasts, QStringList {"Aucune application de partage"});
    }

    // Deleting the site asks first, then removes it with its expenses, tasks
    // and reports (not the other sites'), and the page leaves.
    void deleteSite()
    {
        // The other site's single expense is what must remain: it accounts for the count of 1
        // after the deletion.
        const Site other = storedSite(0, "Autre chantier");
        storedExpense(*other.id, "Transport", 1, kNow);
        const Site site = storedSite(0, "Rénovation École");
        storedExpense(*site.id, "Transport", 12, kNow);
        storedTask(*site.id, "Tranchée", day(3, 1));
        storedReport(*site.id, ReportType::observation);
        open(*site.id);
        QSignalSpy closing(m_detail.get(), &SiteDetailController::closeRequested);

        // The refusal goes through the method and the acceptance through the menu, so both ways in
        // are covered.
        m_ui->confirmAnswers << false;
        test::await(m_detail->deleteSite());
        QCOMPARE(m_ui->confirmations,
                 QStringList {"Supprimer le chantier « Rénovation École » avec toutes ses "
                              "dépenses, tâches et bons ?"});
        QCOMPARE(closing.size(), 0);
        QCOMPARE(countOf("sites"), 2);

        m_ui->confirmAnswers << true;
        m_detail->menuChosen("del");
        // The tables are read right after the request to close, so the deletion has to be complete
        // before that signal is emitted.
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
        // The trigger refuses the row in "sites", not the expenses, tasks or reports. Any of those
        // already deleted in the same operation must come back when it is rolled back, hence the 3
        // rows (1 + 1 + 1) expected at the end.
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE DELETE ON sites BEGIN "
                                  "SELECT RAISE(ABORT, 'le fichier est en lecture seule'); END");
        open(*site.id);
        QSignalSpy closing(m_detail.get(), &SiteDetailController::closeRequested);
        m_ui->confirmAnswers << true;
        test::await(m_detail->deleteSite());
        QCOMPARE(m_ui->toasts, QStringList {"le fichier est en lecture seule"});
        QCOMPARE(closing.size(), 0);
        QCOMPARE(countOf("site_expenses") + countOf("site_tasks") + countOf("site_reports"), 3);
    }

    // Table and event serve twice: they build the trigger that refuses the change, and they select
    // the action that runs into it.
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
        // Created after the records are stored: with the INSERT case in place earlier, the setup
        // itself would be refused.
        AppDb::instance().execute(QString("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN "
                                          "SELECT RAISE(ABORT, 'disque plein'); END")
                                      .arg(event, table));
        open(*site.id);
        Expense expense;
        expense.siteId = *site.id;
        // Answers for all the cases are queued up front; each case uses the one its action asks
        // for and leaves the rest.
        m_ui->openAnswers["ExpenseDialog"] << QVariant::fromValue(expense);
        Site renamed = *m_detail->site();
        renamed.name = "Villa Kivu";
        m_ui->openAnswers["SiteDialog"] << QVariant::fromValue(renamed);
        m_ui->confirmAnswers << true;
        if (table == "sites")
            test::await(m_detail->editSite());
        else if (event == "INSERT")
            test::await(m_detail->editExpense());
        else if (event == "DELETE")
            test::await(m_detail->deleteExpense(m_detail->expenses().first()));
        else
            m_detail->taskTicked(0, true);

        // Exactly one message, with the trigger's text and nothing around it.
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QCOMPARE(titles(m_detail->expenseRows()), QStringList {"Taxi"});
        // For the tick case this means the row shows the stored state again and not the state the
        // user clicked.
        QCOMPARE(m_detail->taskRows()->rows().first().done, false);
        QCOMPARE(m_detail->name(), "Villa Tembaro");
    }

    // The site dialog's answer is stored and shown; a dismissed dialog
    // changes nothing.
    void editSite()
    {
        const Site site = storedSite(100);
        open(*site.id);
        // Nothing is queued, so the dialog is dismissed; its opening is recorded all the same and
        // checked below.
        test::await(m_detail->editSite());
        QCOMPARE(m_ui->opened.first().component, "SiteDialog");
        QCOMPARE(m_ui->opened.first().properties.value("site").value<Site>().name, "Villa Tembaro");
        // Starts from the page's own copy, which carries the id, so the answer updates the stored
        // site.
        Site edited = *m_detail->site();
        edited.name = "Villa Kivu";
        edited.budget = 2000;
        m_ui->openAnswers["SiteDialog"] << QVariant::fromValue(edited);
        m_detail->editClicked();
        QTRY_COMPARE(m_detail->name(), "Villa Kivu");
        QCOMPARE(fact("budget").toString(), "2 000,00 USD");
        // Read from the store as well, so that a page changed without saving would be noticed.
        QCOMPARE(SiteDb::instance().site(*site.id)->name, "Villa Kivu");
    }

    // The choice is what the type sheet closes with: an index from 0, in the order work,
    // intervention, observation.
    void newReport_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<ReportType>("type");
        QTest::newRow("work") << 0 << ReportType::work;
        QTest::newRow("intervention") << 1 << ReportType::intervention;
        QTest::newRow("observation") << 2 << ReportType::observation;
    }

    // The chosen type opens the report editor on a new report of this site,
    // dated now, without id or number; leaving it unchanged stores nothing.
    void newReport()
    {
        QFETCH(int, choice);
        QFETCH(ReportType, type);
        const Site site = storedSite();
        // Stored beforehand so that the list has something to lose: the last check would catch an
        // unchanged new report being added as well as the old one being altered.
        const SiteReport older = storedReport(*site.id, ReportType::work);
        open(*site.id);
        // The sheet gets an answer but the editor does not, so the editor closes without storing
        // anything.
        m_ui->openAnswers["ReportTypeSheet"] << choice;
        m_detail->newReportClicked();
        // Both windows count: the sheet is the first one opened, the editor the second.
        QTRY_COMPARE(m_ui->opened.size(), 2);
        QCOMPARE(m_ui->opened.at(1).component, "ReportEditScreen");
        const QVariantMap asked = m_ui->opened.at(1).properties;
        QCOMPARE(asked.value("site").value<Site>(), *m_detail->site());
        const SiteReport fresh = asked.value("report").value<SiteReport>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.type, type);
        QCOMPARE(fresh.date, kNow);
        QVERIFY(!fresh.id);
        QVERIFY(fresh.number.isEmpty());
        QCOMPARE(m_detail->reports(), QList<SiteReport> {older});
    }

    // Dismissing the chooser opens nothing; a stored report opens as it is,
    // and what the editor stored shows once it closes.
    void openReport()
    {
        const Site site = storedSite();
        SiteReport report = storedReport(*site.id, ReportType::work);
        open(*site.id);
        // No answer is queued for the sheet, so it is dismissed and remains the one window opened.
        test::await(m_detail->newReport());
        QCOMPARE(m_ui->opened.size(), 1);

        // The editor stands in: it stores a title before it closes.
        report.title = "Reprise du tableau";
        // Saved behind the page's back after open(), so the new title can show only if the page
        // reads the reports again once the editor has closed.
        SiteDb::instance().saveReport(report);
        m_detail->reportClicked(0);
        QTRY_COMPARE(m_ui->opened.size(), 2);
        // The editor is the second window after the dismissed sheet. The id is compared to show
        // that it was opened on the stored report and not on a new one.
        QCOMPARE(m_ui->opened.at(1).properties.value("report").value<SiteReport>().id, report.id);
        QTRY_COMPARE(titles(m_detail->reportRows()), QStringList {"Reprise du tableau"});
    }
};

// Supplies main() and the application object. The class is declared in a .cpp file, so the code
// moc generates for Q_OBJECT has to be included at the end, after the class it refers to.
QTEST_MAIN(TestSiteDetail)
#include "test_site_detail.moc"
