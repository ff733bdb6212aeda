/*
 * Drives SitesController as a person at the sites page would, against a store that is new for each
 * test, and checks what the cards and the summary then say. Tests write sites, expenses and tasks
 * straight through SiteDb, have the controller read them, and compare the roles of its list model
 * and the figures of its dashboard. The list can be checked as soon as a call returns, but the
 * summary comes from a worker through the event loop, so a test waits for its signal first.
 * Dialogs and pages go to a scripted Ui that answers at once and records what was opened.
 */
#include "await.h"
#include "clock.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_fixtures.h"
#include "settings.h"
#include "site_dashboard.h"
#include "site_db.h"
#include "site_form.h"
#include "site_list_model.h"
#include "sites_screen.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// An end date is a day held as its midnight, so a site ending at this value still has the whole of
// 5 March before it is late.
const QDateTime fifthOfMarch(QDate(2026, 3, 5), QTime(0, 0));

// A site of the list as it is stored, with one expense worth `spent`.
struct StoredSite
{
    QString name;
    SiteStatus status = SiteStatus::inProgress;
    double budget = 0;
    // Stored as one expense of this amount; 0 stores no expense at all, and a negative amount is
    // stored as money coming back.
    double spent = 0;
    QString currency = "USD";
    // Left empty, the site has no end and so cannot be late.
    std::optional<QDateTime> end;
};

// Saves one site and returns it with the id the store gave it. A test can therefore change the
// returned site and save it again, which updates the same row instead of adding another.
Site store(const StoredSite &stored)
{
    Site site;
    site.name = stored.name;
    site.status = stored.status;
    site.budget = stored.budget;
    site.currency = stored.currency;
    site.endDate = stored.end;
    // Must come before the expense: saving is what fills site.id, and the expense dereferences it.
    SiteDb::instance().saveSite(site);
    if (stored.spent != 0) {
        Expense expense;
        expense.siteId = *site.id;
        expense.amount = stored.spent;
        SiteDb::instance().saveExpense(expense);
    }
    return site;
}

// Stores the sites in the order written, which matters because the list puts the newer of two
// sites with the same status first. Double braces, as in store({{...}}), choose this overload;
// single braces choose the one for a single site.
void store(const QList<StoredSite> &sites)
{
    for (const StoredSite &site : sites)
        store(site);
}

// Adds done + open tasks, the finished ones first: addTasks(id, 1, 2) saves three tasks of which
// only i = 0 is done, which a card shows as 1/3.
void addTasks(qint64 siteId, int done, int open)
{
    for (int i = 0; i < done + open; ++i) {
        SiteTask task;
        task.siteId = siteId;
        task.done = i < done;
        SiteDb::instance().saveTask(task);
    }
}

// A Ui whose site dialog is a real SiteForm on what the controller hands it:
// `typing` fills the fields as the person would, then "Enregistrer" is
// pressed; a refusal is kept and the dialog then cancelled. Without `typing`
// the dialog is cancelled. `whileOpen` runs while the detail page is shown.
class ScriptedUi : public FakeUi
{
public:
    std::function<void(SiteForm &)> typing;
    // Called before the page counts as closed, so whatever it writes is in the store when the
    // controller reads its list again.
    std::function<void(qint64 siteId)> whileOpen;
    // The texts SiteForm::accept() gave when it refused, in order; a dialog that was merely
    // cancelled adds nothing.
    QStringList refusals;
    QList<Site> given; // the sites the dialog was opened on

    // Stands in for showing a component and waiting for it to close. Nothing is awaited in the
    // body, so the task is finished when the call returns, and tests can check the outcome right
    // after a click. An invalid QVariant means closed without a result. Any component other than
    // SiteDetailScreen is handled as the site dialog.
    QCoro::Task<QVariant> open(const QString &component, const QVariantMap &properties) override
    {
        // Recorded before anything else, so cancelled and refused dialogs also appear in the list.
        opened << Opened {component, properties};
        if (component == "SiteDetailScreen") {
            if (whileOpen)
                whileOpen(properties.value("siteId").toLongLong());
            co_return QVariant();
        }
        SiteForm form;
        form.setSite(properties.value("site"));
        // Taken before typing runs, so it shows what the controller handed over and not what the
        // script entered.
        given << form.record();
        if (!typing)
            co_return QVariant();
        typing(form);
        // An empty text means the form accepted its fields; any other text is the reason to show.
        const QString refusal = form.accept();
        if (!refusal.isEmpty()) {
            refusals << refusal;
            co_return QVariant();
        }
        co_return form.site();
    }
};

// Reduces the openings to their component names, in order, so that one comparison checks both what
// was opened and that nothing else was.
QStringList components(const QList<FakeUi::Opened> &opened)
{
    QStringList names;
    for (const FakeUi::Opened &one : opened)
        names << one.component;
    return names;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each of its data rows, so
// a row does not see the sites stored by the row before it.
class TestSitesScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    // The controller gets only a raw pointer to this Ui, so it has to outlive m_list.
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<SitesController> m_list;

    QVariant card(int row, int role) const
    {
        SiteListModel *sites = m_list->sites();
        return sites->data(sites->index(row), role);
    }

    // Reads the list again and waits for its summary, read on a worker.
    void reload()
    {
        // The spy is made before the read starts so that it is connected in time. wait() counts
        // only a signal that arrives while it runs the event loop. A QVERIFY that fails here
        // leaves just this helper: the test is marked as failed, but its next lines still run.
        QSignalSpy summary(m_list->dashboard(), &SiteDashboard::changed);
        m_list->reload();
        QVERIFY(summary.wait());
    }

    // Changing the search makes the controller read both list and summary by itself, so no
    // reload() is needed; on return both belong to the new text.
    void search(const QString &text)
    {
        QSignalSpy summary(m_list->dashboard(), &SiteDashboard::changed);
        m_list->setSearch(text);
        QVERIFY(summary.wait());
    }

    // One role of every card as text, top to bottom. It covers the rows the model has read so far,
    // which in a long list are fewer than the sites found.
    QStringList column(int role) const
    {
        QStringList texts;
        for (int row = 0; row < m_list->sites()->rowCount(); ++row)
            texts << card(row, role).toString();
        return texts;
    }

    // The summary's lines for unfinished sites, one per currency. Each is a map; only its "text"
    // is taken here, while unfinishedBars() checks "progress" and "over".
    QStringList unfinishedLines() const
    {
        QStringList lines;
        for (const QVariant &line : m_list->dashboard()->unfinished())
            lines << line.toMap().value("text").toString();
        return lines;
    }

private slots:
    // The store is replaced first so that the controller is built on it, and the Ui is handed over
    // before a test can click anything.
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<ScriptedUi>();
        m_list = std::make_unique<SitesController>();
        m_list->setUi(m_ui.get());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), so the controller goes before the Ui it
        // points to and the store it reads.
        m_list.reset();
        m_ui.reset();
        m_store.reset();
    }

    void lateness_data()
    {
        QTest::addColumn<SiteStatus>("status");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("late");
        // The two moments lie two seconds apart, on either side of midnight, so the rows fix the
        // exact point where a site becomes late.
        const QDateTime lastSecond(QDate(2026, 3, 5), QTime(23, 59, 59));
        const QDateTime nextDay(QDate(2026, 3, 6), QTime(0, 0, 1));
        QTest::newRow("the end day itself") << SiteStatus::inProgress << lastSecond << false;
        QTest::newRow("the day after") << SiteStatus::inProgress << nextDay << true;
        QTest::newRow("suspended, the day after") << SiteStatus::suspended << nextDay << true;
        QTest::newRow("planned, the day after") << SiteStatus::planned << nextDay << true;
        // Almost three months past the end, to show that the status decides here and not the
        // distance in time.
        QTest::newRow("done, long after")
            << SiteStatus::done << QDateTime(QDate(2026, 6, 1), QTime(12, 0)) << false;
    }

    // A site whose end day (stored at midnight) is today is not late; from
    // the first moment of the next day it is, unless it is done: the card's
    // end turns orange and the summary counts it.
    void lateness()
    {
        QFETCH(SiteStatus, status);
        QFETCH(QDateTime, now);
        QFETCH(bool, late);
        store({{"Villa Tembaro", status, 0, 0, "USD", fifthOfMarch},
               {"Sans fin", SiteStatus::inProgress}});
        // Set before the read, because the summary's count of late sites is worked out from the
        // current time during that read.
        Clock::setNowForTesting(now);
        reload();
        // The site without an end comes first: in progress, and newer.
        QCOMPARE(column(SiteListModel::NameRole), QStringList({"Sans fin", "Villa Tembaro"}));
        QCOMPARE(column(SiteListModel::EndRole), QStringList({"", "Fin : 05/03/2026"}));
        QCOMPARE(card(0, SiteListModel::LateRole).toBool(), false);
        QCOMPARE(card(1, SiteListModel::LateRole).toBool(), late);
        QCOMPARE(m_list->dashboard()->late(), late ? 1 : 0);
    }

    void dashboard_data()
    {
        QTest::addColumn<QList<StoredSite>>("sites");
        QTest::addColumn<QList<int>>("figures"); // in progress, over budget, late
        QTest::addColumn<QStringList>("unfinished");
        QTest::addColumn<QStringList>("overruns");

        QTest::newRow("no site") << QList<StoredSite>() << QList<int> {0, 0, 0} << QStringList()
                                 << QStringList();
        // Villa is done, so it is not in progress and its 1 000 and 1 250 stay out of the totals,
        // which hold Dépôt alone. It still counts as over budget: 1 250 for 1 000 is 25 % too
        // much.
        QTest::newRow("a finished site over budget counts, its amounts are not unfinished")
            << QList<StoredSite> {{"Villa", SiteStatus::done, 1000, 1250},
                                  {"Dépôt", SiteStatus::planned, 500, 100}}
            << QList<int> {0, 1, 0} << QStringList {"Budget 500,00 USD  ·  Dépensé 100,00 USD"}
            << QStringList {"Villa : 1 250,00 USD dépensés pour 1 000,00 USD prévus (+25 %)"};
        // A site without a budget is not over it, whatever it spent, and spending exactly the
        // budget is not over either. One cent more is, even though the overrun rounds to +0 %. The
        // totals take in all three: 0 + 800 + 800 budgeted, 300 + 800 + 800,01 spent.
        QTest::newRow("budget 0, equal, over")
            << QList<StoredSite> {{"Sans budget", SiteStatus::inProgress, 0, 300},
                                  {"Pile", SiteStatus::inProgress, 800, 800},
                                  {"Au-delà", SiteStatus::inProgress, 800, 800.01}}
            << QList<int> {3, 1, 0} << QStringList {"Budget 1 600,00 USD  ·  Dépensé 1 900,01 USD"}
            << QStringList {"Au-delà : 800,01 USD dépensés pour 800,00 USD prévus (+0 %)"};
        // Sites in progress come first, newest first, so the list starts with C, then B. USD is
        // therefore met before CDF although B was stored earlier. A and C give 3 000 USD, B and D
        // give 2 500 100 CDF, and E is done, so EUR has no line.
        QTest::newRow("currencies in the order the list meets them")
            << QList<StoredSite> {{"A", SiteStatus::planned, 1000, 10},
                                  {"B", SiteStatus::inProgress, 2500000, 1500000, "CDF"},
                                  {"C", SiteStatus::inProgress, 2000, 500},
                                  {"D", SiteStatus::suspended, 100, 0, "CDF"},
                                  {"E", SiteStatus::done, 9, 1, "EUR"}}
            << QList<int> {2, 0, 0}
            << QStringList {"Budget 3 000,00 USD  ·  Dépensé 510,00 USD",
                            "Budget 2 500 100 CDF  ·  Dépensé 1 500 000 CDF"}
            << QStringList();
        // 1 125 for 1 000 is 12,5 % too much and is written as 13 %. The empty name stays empty in
        // front of the colon, unlike on a card, which puts a text in its place. Triple comes first
        // because it is in progress and the other is suspended.
        QTest::newRow("overrun rounded half up, nameless site as stored")
            << QList<StoredSite> {{"", SiteStatus::suspended, 1000, 1125, "EUR"},
                                  {"Triple", SiteStatus::inProgress, 100, 350, "CDF"}}
            << QList<int> {1, 2, 0}
            << QStringList {"Budget 100 CDF  ·  Dépensé 350 CDF",
                            "Budget 1 000,00 EUR  ·  Dépensé 1 125,00 EUR"}
            << QStringList {"Triple : 350 CDF dépensés pour 100 CDF prévus (+250 %)",
                            " : 1 125,00 EUR dépensés pour 1 000,00 EUR prévus (+13 %)"};
        // Retard ends on 3 March and has to be late, while the planned site ends on 5 March and
        // must not be. The figures thus hold only with a current day of 4 or 5 March, which
        // dashboard() does not set itself.
        QTest::newRow("late ones, done ones are never late")
            << QList<StoredSite> {{"Retard", SiteStatus::inProgress, 0, 0, "USD",
                                   fifthOfMarch.addDays(-2)},
                                  {"Fini", SiteStatus::done, 0, 0, "USD", fifthOfMarch.addDays(-9)},
                                  {"À l'heure", SiteStatus::planned, 0, 0, "USD", fifthOfMarch}}
            << QList<int> {1, 0, 1} << QStringList {"Budget 0,00 USD  ·  Dépensé 0,00 USD"}
            << QStringList();
    }

    // The summary: its three figures, the unfinished totals per currency and
    // the sites that cost too much, as the page writes them.
    void dashboard()
    {
        QFETCH(QList<StoredSite>, sites);
        QFETCH(QList<int>, figures);
        QFETCH(QStringList, unfinished);
        QFETCH(QStringList, overruns);
        store(sites);
        reload();
        const SiteDashboard *dashboard = m_list->dashboard();
        // The extra parentheses keep the commas inside the braces from being taken as further
        // arguments of the macro.
        QCOMPARE((QList<int> {dashboard->inProgress(), dashboard->overBudget(), dashboard->late()}),
                 figures);
        QCOMPARE(unfinishedLines(), unfinished);
        QCOMPARE(dashboard->overruns(), overruns);
    }

    void unfinishedBars_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("spent");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("over");
        // Any spending is beyond a budget of 0, so the line is red with an empty bar. A card
        // without a budget differs: its over flag stays false.
        QTest::newRow("no budget") << 0.0 << 50.0 << 0.0 << true;
        // Nothing spent is still more than -100, hence over; the bar stays at 0 instead of
        // following the sign of the division.
        QTest::newRow("a negative budget") << -100.0 << 0.0 << 0.0 << true;
        QTest::newRow("half") << 200.0 << 100.0 << 0.5 << false;
        QTest::newRow("equal") << 200.0 << 200.0 << 1.0 << false;
        // 250 ÷ 200 is 1,25, held at 1 so that the bar does not run past its end.
        QTest::newRow("over") << 200.0 << 250.0 << 1.0 << true;
    }

    // The bar under a currency's totals: spent ÷ budget within 0..1 (0 when
    // nothing is planned), red once the spending is beyond the budget.
    void unfinishedBars()
    {
        QFETCH(double, budget);
        QFETCH(double, spent);
        QFETCH(double, progress);
        QFETCH(bool, over);
        store({{"Villa", SiteStatus::planned, budget, spent}});
        reload();
        // With one site there is one currency and so one line. If it were absent, value(0) would
        // lead to an empty map that reads as 0 and false, a pair no row expects.
        const QVariantMap line = m_list->dashboard()->unfinished().value(0).toMap();
        QCOMPARE(line.value("progress").toDouble(), progress);
        QCOMPARE(line.value("over").toBool(), over);
    }

    // The summary counts every site the search lists, also those whose
    // cards are not read yet, and nothing else.
    void dashboardFollowsTheSearch()
    {
        // One transaction around all 132 sites spares a separate commit for each save.
        AppDb::instance().transaction([] {
            for (int i = 0; i < 130; ++i)
                store({QString("Villa %1").arg(i), SiteStatus::inProgress, 100, 150});
            store({{"Dépôt Goma", SiteStatus::inProgress, 100, 50, "CDF"},
                   {"Dépôt Bukavu", SiteStatus::done, 100, 500}});
        });
        // Checks the model's signals and indexes during the resets that follow, so it has to be
        // created before them and stay alive to the end of the test.
        QAbstractItemModelTester tester(m_list->sites());
        reload();
        // The model holds only the first 100 of the 132 sites, yet the summary must cover them
        // all. In progress are the 130 villas and Goma; over budget are the 130 villas and Bukavu,
        // which is done but spent 500 of 100.
        QCOMPARE(m_list->sites()->rowCount(), 100);
        QCOMPARE(m_list->dashboard()->inProgress(), 131);
        QCOMPARE(m_list->dashboard()->overBudget(), 131);
        QCOMPARE(m_list->dashboard()->overruns().size(), 131);

        // Typed in small letters to show that case does not matter, even for the accented ones.
        // Goma stands above the newer Bukavu because sites in progress come before done ones.
        search("dépôt");
        QCOMPARE(column(SiteListModel::NameRole), QStringList({"Dépôt Goma", "Dépôt Bukavu"}));
        QCOMPARE(m_list->dashboard()->inProgress(), 1);
        QCOMPARE(m_list->dashboard()->overBudget(), 1);
        QCOMPARE(unfinishedLines(), QStringList {"Budget 100 CDF  ·  Dépensé 50 CDF"});

        search("Kinshasa");
        QCOMPARE(m_list->sites()->rowCount(), 0);
        QCOMPARE(m_list->dashboard()->inProgress(), 0);
        QCOMPARE(m_list->dashboard()->overBudget(), 0);
        QVERIFY(m_list->dashboard()->unfinished().isEmpty());
        QVERIFY(m_list->dashboard()->overruns().isEmpty());
    }

    void cards_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("spent");
        QTest::addColumn<bool>("hasBudget");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("over");
        QTest::addColumn<QString>("spending");
        // Without a budget there is nothing to be over, so the flag is false despite 250 spent,
        // and the text leaves out the part after the slash.
        QTest::newRow("budget 0") << 0.0 << 250.0 << false << 0.0 << false
                                  << "Dépensé : 250,00 USD";
        QTest::newRow("nothing spent")
            << 1000.0 << 0.0 << true << 0.0 << false << "Dépensé : 0,00 USD / 1 000,00 USD";
        QTest::newRow("under") << 1000.0 << 250.0 << true << 0.25 << false
                               << "Dépensé : 250,00 USD / 1 000,00 USD";
        QTest::newRow("equal") << 1000.0 << 1000.0 << true << 1.0 << false
                               << "Dépensé : 1 000,00 USD / 1 000,00 USD";
        QTest::newRow("over") << 1000.0 << 1250.0 << true << 1.0 << true
                              << "Dépensé : 1 250,00 USD / 1 000,00 USD";
        // Expenses can add up to less than zero. The bar then stays at 0 instead of -0,05, while
        // the text keeps the minus sign.
        QTest::newRow("money back")
            << 1000.0 << -50.0 << true << 0.0 << false << "Dépensé : -50,00 USD / 1 000,00 USD";
    }

    // A card's budget bar and spending: no bar and no budget without one; the
    // bar full and the spending red once it is exceeded.
    void cards()
    {
        QFETCH(double, budget);
        QFETCH(double, spent);
        QFETCH(bool, hasBudget);
        QFETCH(double, progress);
        QFETCH(bool, over);
        QFETCH(QString, spending);
        store({"Villa", SiteStatus::inProgress, budget, spent});
        reload();
        QCOMPARE(card(0, SiteListModel::HasBudgetRole).toBool(), hasBudget);
        QCOMPARE(card(0, SiteListModel::ProgressRole).toDouble(), progress);
        QCOMPARE(card(0, SiteListModel::OverBudgetRole).toBool(), over);
        QCOMPARE(card(0, SiteListModel::SpendingRole).toString(), spending);
    }

    // The rest of a card: the name or "Chantier sans nom", the status, the
    // client and address without an empty one, the tasks when there are.
    void cardTexts()
    {
        // The sites are saved twice, first by store() and then with their client or address; since
        // the returned site carries its id, the list ends up with four cards and not seven.
        Site full = store({"Villa Tembaro", SiteStatus::suspended});
        full.clientName = "Awa Traoré";
        full.address = "Goma";
        SiteDb::instance().saveSite(full);
        addTasks(*full.id, 1, 2);
        Site addressOnly = store({"", SiteStatus::planned});
        addressOnly.address = "12, avenue du Lac";
        SiteDb::instance().saveSite(addressOnly);
        Site clientOnly = store({"Dépôt", SiteStatus::done});
        clientOnly.clientName = "SNEL";
        SiteDb::instance().saveSite(clientOnly);
        store({"Sans rien", SiteStatus::inProgress});
        reload();
        // The expected order follows the status, not the order of storing: in progress, planned,
        // suspended, done.
        QCOMPARE(column(SiteListModel::NameRole),
                 QStringList({"Sans rien", "Chantier sans nom", "Villa Tembaro", "Dépôt"}));
        QCOMPARE(column(SiteListModel::StatusRole),
                 QStringList({"inProgress", "planned", "suspended", "done"}));
        QCOMPARE(column(SiteListModel::StatusLabelRole),
                 QStringList({"En cours", "À venir", "Suspendu", "Terminé"}));
        QCOMPARE(column(SiteListModel::PlaceRole),
                 QStringList({"", "12, avenue du Lac", "Awa Traoré · Goma", "SNEL"}));
        QCOMPARE(column(SiteListModel::TasksRole), QStringList({"", "", "Tâches : 1/3", ""}));
    }

    void newSite_data()
    {
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("storedBudget");
        QTest::addColumn<QString>("storedCurrency");
        // Spaces group the thousands and the comma marks the decimals; the currency is trimmed and
        // put in capitals.
        QTest::newRow("as typed") << "1 234,5"
                                  << " eur " << 1234.5 << "EUR";
        // An empty budget is read as 0. A blank currency becomes USD, not the XAF that newSite()
        // sets as the default for the dialog.
        QTest::newRow("blank currency") << ""
                                        << "  " << 0.0 << "USD";
        // A point followed later by a comma groups thousands; in the next row the point stands
        // alone and marks the decimals.
        QTest::newRow("points group thousands") << "1.234,50"
                                                << "cdf" << 1234.5 << "CDF";
        QTest::newRow("point for decimals") << " 99.95 "
                                            << "ABC" << 99.95 << "ABC";
    }

    // A new site: the dialog opens on an empty planned site in the default
    // currency; what it closes with is stored, trimmed, and opened at once,
    // and the list is read again once its page closes.
    void newSite()
    {
        QFETCH(QString, budget);
        QFETCH(QString, currency);
        QFETCH(double, storedBudget);
        QFETCH(QString, storedCurrency);
        Settings::instance().set("default_currency", "XAF");
        reload();
        // A value the form would not show, so that the later comparison with an empty text also
        // proves that the script ran.
        QString shownBudget = "?";
        // A comparison that fails in here leaves only the lambda: the remaining fields stay
        // untyped and the form is still accepted, so later checks may fail as a consequence.
        m_ui->typing = [&](SiteForm &form) {
            QCOMPARE(form.title(), "Nouveau chantier");
            shownBudget = form.property("budget").toString();
            QCOMPARE(form.property("currency").toString(), "XAF");
            QCOMPARE(form.property("statusIndex").toInt(), 0);
            form.setProperty("name", "  Villa Tembaro – installation ");
            form.setProperty("client", " Awa Traoré ");
            form.setProperty("phone", " +243 81 000 ");
            form.setProperty("address", "\tGoma ");
            form.setProperty("notes", " Accès par le portail nord.\n");
            form.setProperty("budget", budget);
            form.setProperty("currency", currency);
            // The index follows the order of SiteForm::statusLabels(): 0 is "À venir" and 1 is "En
            // cours", stored as inProgress.
            form.setProperty("statusIndex", 1);
            form.setStart(fifthOfMarch);
            form.setEnd(fifthOfMarch.addDays(30));
        };
        m_list->newSiteClicked();

        QCOMPARE(shownBudget, "");
        // Equal to a default Site in all but the currency, which shows that the controller fills
        // in nothing else before the dialog opens.
        Site expected;
        expected.currency = "XAF";
        QCOMPARE(m_ui->given, QList<Site> {expected});
        const QList<Site> stored = SiteDb::instance().sites();
        QCOMPARE(stored.size(), 1);
        const Site &site = stored.first();
        QCOMPARE(site.name, "Villa Tembaro – installation");
        QCOMPARE(site.clientName, "Awa Traoré");
        QCOMPARE(site.clientPhone, "+243 81 000");
        QCOMPARE(site.address, "Goma");
        QCOMPARE(site.notes, "Accès par le portail nord.");
        QCOMPARE(site.budget, storedBudget);
        QCOMPARE(site.currency, storedCurrency);
        QCOMPARE(site.status, SiteStatus::inProgress);
        QCOMPARE(site.startDate, fifthOfMarch);
        QCOMPARE(site.endDate, fifthOfMarch.addDays(30));
        QCOMPARE(components(m_ui->opened), QStringList({"SiteDialog", "SiteDetailScreen"}));
        QCOMPARE(m_ui->opened[1].properties.value("siteId").toLongLong(), *site.id);
        QCOMPARE(column(SiteListModel::NameRole), QStringList {site.name});
        // The cards above are already up to date, but the summary read after the page closed may
        // still be on the worker, so this comparison is tried again until it holds.
        QTRY_COMPARE(m_list->dashboard()->inProgress(), 1);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void newSiteNotSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("budget");
        QTest::addColumn<QStringList>("refusals");
        // The name is a null QString, not just an empty one; newSiteNotSaved() takes that as the
        // sign to set no script, which makes the dialog cancel.
        QTest::newRow("cancelled") << QString() << QString() << QStringList();
        QTest::newRow("blank name") << " \t "
                                    << "" << QStringList {"Donnez un nom au chantier."};
        QTest::newRow("unreadable budget")
            << "Villa Tembaro"
            << "1 234,50 $"
            << QStringList {"Le budget n’est pas un nombre lisible (ex. 1 234,50)."};
    }

    // Cancelled, or refused for a blank name or a budget that cannot be read
    // (the dialog then stays until it is cancelled): nothing stored, nothing
    // opened, the list as it was.
    void newSiteNotSaved()
    {
        QFETCH(QString, name);
        QFETCH(QString, budget);
        QFETCH(QStringList, refusals);
        store({"Villa", SiteStatus::planned});
        reload();
        if (!name.isNull()) {
            m_ui->typing = [&](SiteForm &form) {
                form.setProperty("name", name);
                form.setProperty("budget", budget);
                // The budget field has its own short error, available before accept() is called;
                // an empty budget is no error.
                QCOMPARE(form.budgetError(), budget.endsWith("$") ? "Nombre illisible" : "");
            };
        }
        int reloads = 0;
        // Connected after the first reload(), so the count starts at 0 and any reset means the
        // list was read again.
        connect(m_list->sites(), &QAbstractItemModel::modelReset, this, [&] { ++reloads; });
        m_list->newSiteClicked();
        QCOMPARE(m_ui->refusals, refusals);
        QCOMPARE(components(m_ui->opened), QStringList {"SiteDialog"});
        QCOMPARE(SiteDb::instance().sites().size(), 1);
        QCOMPARE(reloads, 0);
    }

    // What the dialog shows of a stored site, and that "Enregistrer" keeps
    // what the person did not touch (its id, its quote, its status).
    void dialogOnAStoredSite()
    {
        // Works on SiteForm alone, without the controller or the scripted dialog.
        Site site;
        site.name = "Villa";
        site.budget = 1234567.891;
        site.currency = "CDF";
        site.status = SiteStatus::done;
        site.quoteId = 12;
        site.startDate = fifthOfMarch;
        SiteDb::instance().saveSite(site);
        SiteForm form;
        form.setRecord(site);
        QCOMPARE(form.title(), "Modifier le chantier");
        // The field shows two decimals, a comma and no grouping, for CDF too, although the summary
        // writes CDF amounts without decimals.
        QCOMPARE(form.property("budget").toString(), "1234567,89");
        QCOMPARE(form.property("statusIndex").toInt(), 3);
        QCOMPARE(form.start().toDateTime(), fifthOfMarch);
        QVERIFY(!form.end().isValid());
        QCOMPARE(SiteForm::statusLabels(),
                 QStringList({"À venir", "En cours", "Suspendu", "Terminé"}));
        // An invalid QVariant clears the date, so the record ends up without a start.
        form.setStart(QVariant());
        QCOMPARE(form.accept(), QString());
        Site expected = site;
        // accept() reads the budget back from its text, so the third decimal of 1234567.891 is
        // lost even though nobody touched the field.
        expected.budget = 1234567.89;
        expected.startDate.reset();
        QCOMPARE(form.record(), expected);
    }

    // A card opens its site; the list and summary are read again when the
    // site's page closes, with what was done there.
    void openingACard()
    {
        const Site villa = store({"Villa", SiteStatus::inProgress, 1000, 500});
        store({"Dépôt", SiteStatus::planned});
        reload();
        m_ui->whileOpen = [](qint64 siteId) {
            Expense expense;
            expense.siteId = siteId;
            expense.amount = 700;
            SiteDb::instance().saveExpense(expense);
        };
        // Row 0 is Villa, although Dépôt is newer, because a site in progress comes before a
        // planned one.
        m_list->cardClicked(0);
        QCOMPARE(components(m_ui->opened), QStringList {"SiteDetailScreen"});
        QCOMPARE(m_ui->opened[0].properties.value("siteId").toLongLong(), *villa.id);
        // 500 stored at first and 700 added while the page was open. The card is compared at once,
        // the summary below with retries, since only the latter is read on the worker.
        QCOMPARE(card(0, SiteListModel::SpendingRole).toString(),
                 "Dépensé : 1 200,00 USD / 1 000,00 USD");
        QTRY_COMPARE(m_list->dashboard()->overBudget(), 1);
    }

    // A store that refuses the new site: its reason in a message, nothing
    // opened, and nothing reaches the event loop.
    void storeRefusal()
    {
        // SQLite ends the insert with the text given to RAISE as its error message, so the toast
        // can be compared with exactly that text. The trigger affects inserts into sites only, and
        // reading goes on as usual.
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE INSERT ON sites BEGIN "
                                  "SELECT RAISE(ABORT, 'le disque est plein'); END");
        reload();
        m_ui->typing = [](SiteForm &form) { form.setProperty("name", "Villa"); };
        // Waits for the task itself instead of clicking, so the checks run once newSite() has
        // ended.
        test::await(m_list->newSite());
        QCOMPARE(m_ui->toasts, QStringList {"le disque est plein"});
        QCOMPARE(components(m_ui->opened), QStringList {"SiteDialog"});
        QCOMPARE(m_list->sites()->rowCount(), 0);
    }

    // A list that cannot be read keeps its cards; a summary that cannot be
    // read keeps the placeholder of its search, or the figures of the same
    // search read before.
    void aFailedQuery()
    {
        store({"Villa", SiteStatus::inProgress});
        reload();
        QVERIFY(m_list->isReady());
        // Renaming the table makes every query that reads expenses fail, which covers the list's
        // spending as well as the summary's totals.
        AppDb::instance().execute("ALTER TABLE site_expenses RENAME TO hidden");
        // Called on the controller and not through the helper, which would fail while waiting for
        // a summary that does not arrive.
        m_list->reload();
        QTest::qWait(200); // the summary's read on the worker fails meanwhile
        QVERIFY(m_list->dashboard()->isReady());
        QCOMPARE(m_list->dashboard()->inProgress(), 1);

        // The failed read leaves Villa's card in place even though it does not match the new text.
        // The summary does change: its figures belonged to the earlier search, so it goes back to
        // not ready and 0.
        m_list->setSearch("Dépôt");
        QVERIFY(m_list->isReady());
        QCOMPARE(m_list->sites()->rowCount(), 1);
        QTest::qWait(200);
        QVERIFY(!m_list->dashboard()->isReady());
        QCOMPARE(m_list->dashboard()->inProgress(), 0);
    }

    // From a new search until its figures arrive, the summary is the
    // placeholder, never the figures of the search before.
    void summaryPlaceholderUntilTheSearchFigures()
    {
        store({"Villa", SiteStatus::inProgress});
        store({"Dépôt", SiteStatus::inProgress});
        reload();
        QVERIFY(m_list->dashboard()->isReady());
        QCOMPARE(m_list->dashboard()->inProgress(), 2);
        QSignalSpy summary(m_list->dashboard(), &SiteDashboard::changed);
        // Not done through search(), which returns only after the figures have come. The event
        // loop does not run between this call and wait(), so the worker's result cannot slip in
        // before the two checks of the placeholder.
        m_list->setSearch("Dépôt");
        QVERIFY(!m_list->dashboard()->isReady());
        QCOMPARE(m_list->dashboard()->inProgress(), 0);
        QVERIFY(summary.wait());
        QVERIFY(m_list->dashboard()->isReady());
        QCOMPARE(m_list->dashboard()->inProgress(), 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the declaration.
VELMOR_TEST_MAIN(TestSitesScreen)
#include "test_sites_screen.moc"
