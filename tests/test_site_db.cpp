/*
 * Checks the storage of building sites with their tasks, expenses and reports: list order, paging,
 * search, computed totals, report numbering and deletion. Most tests write records through small
 * helpers, which save at once and return the record with the id the save gave it, then read back
 * through the same singleton and compare. Raw SQL goes in where a row must hold what the records
 * cannot express, and refusals make a chosen statement fail to test rollback. Row counts and
 * numbers starting at 0001 hold only because each test begins with an empty store.
 */
#include "clock.h"
#include "db.h"
#include "settings.h"
#include "site_db.h"
#include "store_test_case.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using velmor::test::addRefusal;
using velmor::test::dropRefusal;
using velmor::test::TempStore;

namespace {

SiteDb &sites()
{
    return SiteDb::instance();
}

// Saves a site and returns it with its id set, so that tests can write `*site.id` straight away.
// Sites made one after another get rising ids, which the tests of newest-first order rely on.
Site newSite(const QString &name, SiteStatus status = SiteStatus::planned)
{
    Site site;
    site.name = name;
    site.status = status;
    sites().saveSite(site);
    return site;
}

// Without a `start` the task's date stays null, which is a case of its own in the sort order, not
// the same as some early date. A given day is stored as its midnight.
SiteTask newTask(qint64 siteId, const QString &title, std::optional<QDate> start, bool done = false)
{
    SiteTask task;
    task.siteId = siteId;
    task.title = title;
    if (start)
        task.startDate = QDateTime(*start, QTime(0, 0));
    task.done = done;
    sites().saveTask(task);
    return task;
}

Expense newExpense(qint64 siteId, const QString &description, QDate date, double amount)
{
    Expense expense;
    expense.siteId = siteId;
    expense.description = description;
    expense.date = QDateTime(date, QTime(0, 0));
    expense.amount = amount;
    sites().saveExpense(expense);
    return expense;
}

// The number is left empty, so the save issues one and the returned record carries it. Its year
// comes from the clock: tests that check numbers set the clock first, whatever `date` they pass.
SiteReport newReport(qint64 siteId, ReportType type, QDate date = QDate(2026, 3, 1))
{
    SiteReport report;
    report.siteId = siteId;
    report.type = type;
    report.date = QDateTime(date, QTime(9, 0));
    sites().saveReport(report);
    return report;
}

// Takes one text member out of each record, in list order, so that a whole ordering can be
// compared in a single check that prints readable names when it fails.
template<typename Record> QStringList field(const QList<Record> &records, QString Record::*member)
{
    QStringList result;
    for (const Record &record : records)
        result << record.*member;
    return result;
}

} // namespace

class TestSiteDb : public velmor::test::StoreTestCase
{
    Q_OBJECT

private slots:
    // Status ranks first: in progress, planned, suspended, then done. Within a status the site
    // saved last comes first, hence "Prévu récent" before "Prévu ancien".
    void listOrderByStatusThenNewest()
    {
        newSite("Fini", SiteStatus::done);
        newSite("Prévu ancien", SiteStatus::planned);
        newSite("En cours", SiteStatus::inProgress);
        newSite("Suspendu", SiteStatus::suspended);
        newSite("Prévu récent", SiteStatus::planned);
        // Written by SQL since no `SiteStatus` value stands for this text. It shares the rank of
        // the done sites and, being the newest row, comes before "Fini".
        AppDb::instance().execute(
            "INSERT INTO sites (name, status) VALUES ('Inconnu', 'archived')");
        QCOMPARE(field(sites().sites(), &Site::name),
                 (QStringList {"En cours", "Prévu récent", "Prévu ancien", "Suspendu", "Inconnu",
                               "Fini"}));
    }

    // The list a page at a time: each page starts after the last site of the
    // one before, also where a page ends between two statuses or on a site
    // whose stored status the record does not know (it sorts with the done
    // ones), and on a site deleted since it was read.
    void listPages()
    {
        // Dealt out in turn, the statuses interleave with the ids: 5 sites each are done, planned
        // and in progress, 4 each archived and suspended. The list then starts 22, 17, 12, 7, 2
        // (in progress), 21, 16, 11, 6, 1 (planned).
        const QStringList statuses {"done", "planned", "inProgress", "archived", "suspended"};
        AppDb::instance().transaction([&] {
            for (int i = 0; i < 23; ++i)
                AppDb::instance().execute(
                    "INSERT INTO sites (name, status, budget) VALUES (?, ?, ?)",
                    {QString("Site %1").arg(i), statuses[i % 5], i});
        });
        // Gives one site, "Site 4" with id 5, a spent amount, so that the pages must also carry
        // the computed columns to equal the full list.
        newExpense(5, "x", QDate(2026, 3, 1), 40);
        const QList<Site> all = sites().sites();
        QCOMPARE(all.size(), 23);
        // Size 5 ends its first two pages exactly between two statuses; size 4 ends its fourth
        // page on "Site 18", an archived one; size 22 leaves a single site for the second page;
        // size 1 resumes after every site.
        for (int size : {1, 4, 5, 22}) {
            QList<Site> read;
            QList<Site> page = sites().sitesPage({}, nullptr, size);
            // An empty page marks the end. The last site read serves as the starting point of the
            // next page, so a query that ignored it would return the first page for ever.
            while (!page.isEmpty()) {
                read << page;
                page = sites().sitesPage({}, &read.constLast(), size);
            }
            QCOMPARE(read, all);
        }
        QCOMPARE(field(sites().sitesPage("Site 1", nullptr, 3), &Site::name),
                 (QStringList {"Site 17", "Site 12", "Site 16"}));

        // Deleted meanwhile: the page goes on after its place by its record.
        const Site planned = all.at(6);
        // Index 6 is "Site 16", second of the planned ones. With its row gone, the next two must
        // still be "Site 11" and "Site 6", which works only if the place is found from the
        // record's own values and not by looking its id up.
        QCOMPARE(planned.status, SiteStatus::planned);
        sites().deleteSite(*planned.id);
        QCOMPARE(sites().sitesPage({}, &planned, 2), all.mid(7, 2));
    }

    // The summary's reading of the list: the same sites in the same order,
    // with what the summary needs and nothing more.
    void listFigures()
    {
        Site villa = newSite("Villa Kintambo", SiteStatus::suspended);
        villa.budget = 1000;
        villa.currency = "CDF";
        villa.endDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
        villa.clientName = "Mbala SA";
        sites().saveSite(villa);
        newExpense(*villa.id, "x", QDate(2026, 3, 1), 250);
        newTask(*villa.id, "a", {}, true);
        newSite("Entrepôt", SiteStatus::inProgress);
        newSite("Bureau", SiteStatus::done);

        // The search "n" matches "Entrepôt" and "Villa Kintambo" but not "Bureau", so the filter
        // is tested along with the figures.
        QList<Site> expected = sites().sites("n");
        QCOMPARE(field(expected, &Site::name), (QStringList {"Entrepôt", "Villa Kintambo"}));
        // Resets what the figures leave out. All other fields must match the full list's, among
        // them budget, currency, end date and the 250 spent.
        for (Site &site : expected) {
            site.id.reset();
            site.clientName.clear();
            site.tasksDone = site.tasksTotal = 0;
        }
        QCOMPARE(SiteDb::siteFigures(AppDb::instance(), "n"), expected);
        QCOMPARE(SiteDb::siteFigures(AppDb::instance()).size(), 3);
    }

    // Lower-case searches must find capitalised text, in the name, the client or the address.
    // Where both sites match, "Entrepôt" comes first because it is saved last with the same
    // status.
    void listSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name") << "villa" << QStringList {"Villa Kintambo"};
        QTest::newRow("client") << "mbala" << QStringList {"Entrepôt"};
        QTest::newRow("address") << "Gombe" << QStringList {"Entrepôt", "Villa Kintambo"};
        QTest::newRow("none") << "zzz" << QStringList {};
    }
    void listSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        Site villa;
        villa.name = "Villa Kintambo";
        villa.address = "Av. de la Gombe";
        sites().saveSite(villa);
        Site depot;
        depot.name = "Entrepôt";
        depot.clientName = "Mbala SA";
        depot.address = "Gombe";
        sites().saveSite(depot);
        QCOMPARE(field(sites().sites(search), &Site::name), names);
    }

    // Spent and task counts are worked out from the child rows: 10.5 + 20 = 30.5, and 1 task done
    // of 3. A site without children must give zeros and still be listed, and reading one site by
    // id must give the same values as the list.
    void computedColumns()
    {
        const Site bare = newSite("Nu");
        const Site busy = newSite("Occupé");
        newTask(*busy.id, "a", {}, true);
        newTask(*busy.id, "b", {});
        newTask(*busy.id, "c", {});
        newExpense(*busy.id, "x", QDate(2026, 3, 1), 10.5);
        newExpense(*busy.id, "y", QDate(2026, 3, 2), 20);
        // Another site's, gone since, as a file of an older version may hold.
        AppDb::instance().execute("INSERT INTO site_tasks (site_id, title, done) VALUES (?, ?, 1)",
                                  {*bare.id + 100, "ailleurs"});

        const QList<Site> list = sites().sites();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).name, QStringLiteral("Occupé"));
        QCOMPARE(list.at(0).spent, 30.5);
        QCOMPARE(list.at(0).tasksDone, 1);
        QCOMPARE(list.at(0).tasksTotal, 3);
        QCOMPARE(list.at(1).spent, 0.0);
        QCOMPARE(list.at(1).tasksDone, 0);
        QCOMPARE(list.at(1).tasksTotal, 0);

        const std::optional<Site> one = sites().site(*busy.id);
        QVERIFY(one);
        QCOMPARE(*one, list.at(0));
        QVERIFY(!sites().site(*busy.id + 1000));
    }

    // A record that already has its id is updated in place: the row count stays at 1, and the
    // lists hold just the changed task and expense.
    void saveUpdatesExistingRows()
    {
        Site site = newSite("Avant");
        site.name = "Après";
        site.budget = 1500;
        site.endDate = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
        sites().saveSite(site);
        QCOMPARE(TempStore::rowCount("sites"), 1);
        QCOMPARE(sites().site(*site.id)->name, QStringLiteral("Après"));
        QCOMPARE(sites().site(*site.id)->endDate, site.endDate);

        SiteTask task = newTask(*site.id, "Tranchée", {});
        task.done = true;
        sites().saveTask(task);
        QCOMPARE(sites().tasks(*site.id), QList<SiteTask> {task});

        Expense expense = newExpense(*site.id, "Ciment", QDate(2026, 3, 1), 12);
        expense.amount = 14;
        sites().saveExpense(expense);
        QCOMPARE(sites().expenses(*site.id), QList<Expense> {expense});
    }

    // Open tasks come before done ones; in each group those without a date lead, then the earliest
    // start. Two tasks starting on the same day keep the order they were saved in, unlike expenses
    // and reports, where the later one leads.
    void tasksOpenFirstThenStartDate()
    {
        const qint64 id = *newSite("Site").id;
        newTask(id, "fait sans date", {}, true);
        newTask(id, "1er mars", QDate(2026, 3, 1));
        newTask(id, "sans date", {});
        newTask(id, "fait 1er février", QDate(2026, 2, 1), true);
        newTask(id, "15 février", QDate(2026, 2, 15));
        newTask(id, "autre 1er mars", QDate(2026, 3, 1));
        QCOMPARE(field(sites().tasks(id), &SiteTask::title),
                 (QStringList {"sans date", "15 février", "1er mars", "autre 1er mars",
                               "fait sans date", "fait 1er février"}));
    }

    // On equal dates the row saved last comes first: "mars bis" before "mars". The other site's
    // rows have the latest dates, so they would top the lists if the site filter failed.
    void expensesAndReportsNewestFirst()
    {
        const qint64 id = *newSite("Site").id;
        const qint64 other = *newSite("Autre").id;
        newExpense(id, "mars", QDate(2026, 3, 1), 1);
        newExpense(id, "avril", QDate(2026, 4, 1), 1);
        newExpense(id, "mars bis", QDate(2026, 3, 1), 1);
        newExpense(other, "ailleurs", QDate(2026, 5, 1), 1);
        QCOMPARE(field(sites().expenses(id), &Expense::description),
                 (QStringList {"avril", "mars bis", "mars"}));

        // Fixes the year in the numbers compared below. Numbers follow the order of saving, so
        // 0002, dated April, leads, then 0003 and 0001, both of 1 March.
        Clock::setNowForTesting(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
        newReport(id, ReportType::work, QDate(2026, 3, 1));
        newReport(id, ReportType::work, QDate(2026, 4, 1));
        newReport(id, ReportType::work, QDate(2026, 3, 1));
        newReport(other, ReportType::work, QDate(2026, 5, 1));
        QCOMPARE(field(sites().reports(id), &SiteReport::number),
                 (QStringList {"BT-2026-0002", "BT-2026-0003", "BT-2026-0001"}));
    }

    // The site page's list of reports: in the list's order, each with its
    // texts and whether it is signed, but neither the photos nor the
    // signature; the photo counts apart, by id; one report is read whole by
    // its id.
    void reportEntriesLeaveThePicturesInTheFile()
    {
        const qint64 id = *newSite("Site").id;
        const struct
        {
            int photos;
            QString signature;
        } stored[] = {{0, ""}, {3, "c2lnbmF0dXJl"}, {1, ""}};
        QList<SiteReport> written;
        for (int i = 0; i < 3; ++i) {
            SiteReport report;
            report.siteId = id;
            report.date = QDateTime(QDate(2026, 3, 1 + i), QTime(9, 0));
            report.title = QStringLiteral("Bon %1").arg(i);
            report.description = QStringLiteral("Constat %1").arg(i);
            report.hours = 1.5 * i;
            report.clientName = QStringLiteral("M. Ilunga");
            for (int photo = 0; photo < stored[i].photos; ++photo)
                report.photos << QStringLiteral("cGhvdG8%1").arg(photo);
            report.clientSignature = stored[i].signature;
            sites().saveReport(report);
            // Dates rise with `i` while the list is newest first, so prepending puts `written` in
            // the order the entries come back in.
            written.prepend(report);
        }
        // Photos that are no JSON array count none, as the record reads them.
        newReport(id, ReportType::observation, QDate(2026, 2, 1));
        AppDb::instance().execute(
            QStringLiteral("UPDATE site_reports SET photos = 'abîmé' WHERE type = 'observation'"));

        const QList<ReportEntry> entries = sites().reportEntries(id);
        QCOMPARE(entries.size(), 4);
        // In list order: the report of 3 March with one photo, that of 2 March with three photos
        // and a signature, that of 1 March with none, and last the observation of February, whose
        // photos are unreadable.
        const QList<int> counts {1, 3, 0, 0};
        const QList<bool> signatures {false, true, false, false};
        for (int i = 0; i < 3; ++i) {
            SiteReport listed = written.at(i);
            listed.photos.clear();
            listed.clientSignature.clear();
            QCOMPARE(entries.at(i).report, listed);
        }
        const QHash<qint64, int> photoCounts = SiteDb::reportPhotoCounts(AppDb::instance(), id);
        // The size needs its own check, since `value()` below gives 0 for a missing id too:
        // reports without photos must have an entry as well.
        QCOMPARE(photoCounts.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(photoCounts.value(*entries.at(i).report.id), counts.at(i));
            QCOMPARE(entries.at(i).signedByClient, signatures.at(i));
        }
        QCOMPARE(sites().report(*written.at(1).id), written.at(1));
        QVERIFY(!sites().report(999));
    }

    void reportNumbers()
    {
        const qint64 id = *newSite("Site").id;
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        // The year of the save counts, not the report's date.
        SiteReport first = newReport(id, ReportType::work, QDate(2025, 12, 30));
        QCOMPARE(first.number, QStringLiteral("BT-2026-0001"));
        QCOMPARE(newReport(id, ReportType::intervention).number, QStringLiteral("BI-2026-0001"));
        QCOMPARE(newReport(id, ReportType::work).number, QStringLiteral("BT-2026-0002"));
        QCOMPARE(newReport(id, ReportType::observation).number, QStringLiteral("OB-2026-0001"));

        // Saved again: keeps its number; emptied: gets a new one.
        first.title = "Repris";
        sites().saveReport(first);
        QCOMPARE(first.number, QStringLiteral("BT-2026-0001"));
        first.number.clear();
        sites().saveReport(first);
        QCOMPARE(first.number, QStringLiteral("BT-2026-0003"));
        QCOMPARE(sites().reports(id).size(), 4);

        // A deleted report's number is not given back; a new year restarts.
        sites().deleteReport(*first.id);
        // The deleted report held 0003, the highest number so far. Taking the highest remaining
        // number plus one would issue 0003 again; the stored counter goes on to 0004.
        QCOMPARE(newReport(id, ReportType::work).number, QStringLiteral("BT-2026-0004"));
        Clock::setNowForTesting(QDateTime(QDate(2027, 1, 2), QTime(10, 0)));
        QCOMPARE(newReport(id, ReportType::work).number, QStringLiteral("BT-2027-0001"));
        // Each year has its own counter key, so the save in 2027 leaves the one of 2026 at its
        // last value.
        QCOMPARE(Settings::instance().get("counter_BT_2026"), QStringLiteral("4"));
    }

    // The report counter every workstation needs is taken last in a save,
    // once the row and its photos are written, so that it is held for an
    // instant; a save that fails after it leaves neither row nor number.
    void aReportsNumberIsTakenOnceItsPhotosAreWritten()
    {
        const qint64 id = *newSite("Site").id;
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        // Refuses the insert if the year's counter already exists. This must be the first work
        // report saved in the test: an earlier one would have created the counter, and a correct
        // save would be refused too.
        addRefusal(QStringLiteral("BEFORE INSERT ON site_reports"),
                   QStringLiteral("EXISTS (SELECT 1 FROM settings WHERE key = 'counter_BT_2026')"),
                   QStringLiteral("Compteur pris avant les photos"));
        SiteReport report;
        report.siteId = id;
        report.type = ReportType::work;
        report.photos << QStringLiteral("cGhvdG8=");
        sites().saveReport(report);
        QCOMPARE(report.number, QStringLiteral("BT-2026-0001"));
        dropRefusal();

        // Now the insert passes and the later update of the row is refused, after the counter has
        // moved. The first refusal has to be gone by then, since the counter exists and it would
        // stop the save at the insert.
        addRefusal(QStringLiteral("BEFORE UPDATE ON site_reports"), QStringLiteral("1 = 1"),
                   QStringLiteral("Refusé"));
        SiteReport refused = report;
        refused.id.reset();
        refused.number.clear();
        QVERIFY_THROWS_EXCEPTION(DbError, sites().saveReport(refused));
        QVERIFY(!refused.id);
        QVERIFY(refused.number.isEmpty());
        dropRefusal();
        QCOMPARE(TempStore::rowCount(QStringLiteral("site_reports")), 1);
        QCOMPARE(TempStore::scalar("SELECT value FROM settings WHERE key = 'counter_BT_2026'")
                     .toString(),
                 QStringLiteral("1"));
    }

    // Both sites get one row in each child table, so that a delete reaching too far shows as well
    // as one that leaves rows behind. The quote the site refers to is not its child and must
    // survive.
    void deleteSiteRemovesChildrenOnly()
    {
        Quote quote;
        quote.number = "DEV-2026-0001";
        AppDb::instance().saveQuote(quote);
        Site site = newSite("Supprimé");
        site.quoteId = quote.id;
        sites().saveSite(site);
        const qint64 keptId = *newSite("Gardé").id;
        for (const qint64 id : {*site.id, keptId}) {
            newExpense(id, "e", QDate(2026, 3, 1), 5);
            newTask(id, "t", {});
            newReport(id, ReportType::observation);
        }

        sites().deleteSite(*site.id);
        QVERIFY(!sites().site(*site.id));
        // Counts whole tables instead of reading by site, so that rows left behind by the deleted
        // site are seen.
        for (const char *table : {"site_expenses", "site_tasks", "site_reports"})
            QCOMPARE(TempStore::rowCount(table), 1);
        QCOMPARE(sites().expenses(keptId).size(), 1);
        QVERIFY(AppDb::instance().quote(*quote.id));
    }

    // Removing a site and its children is all or nothing: when the site's own row cannot be
    // deleted, its expenses, tasks and reports must still be there.
    void failedDeleteSiteLeavesEverything()
    {
        const qint64 id = *newSite("Site").id;
        newExpense(id, "e", QDate(2026, 3, 1), 5);
        newTask(id, "t", {});
        newReport(id, ReportType::work);
        addRefusal(QStringLiteral("BEFORE DELETE ON sites"), QStringLiteral("1 = 1"),
                   QStringLiteral("non"));
        QVERIFY_THROWS_EXCEPTION(DbError, sites().deleteSite(id));
        QVERIFY(sites().site(id));
        QCOMPARE(sites().expenses(id).size(), 1);
        QCOMPARE(sites().tasks(id).size(), 1);
        QCOMPARE(sites().reports(id).size(), 1);
    }

    void deleteSingleRows()
    {
        const qint64 id = *newSite("Site").id;
        const Expense expense = newExpense(id, "e", QDate(2026, 3, 1), 5);
        const SiteTask task = newTask(id, "t", {});
        newExpense(id, "reste", QDate(2026, 3, 2), 5);
        sites().deleteExpense(*expense.id);
        sites().deleteTask(*task.id);
        QCOMPARE(field(sites().expenses(id), &Expense::description), QStringList {"reste"});
        QVERIFY(sites().tasks(id).isEmpty());
    }
};

VELMOR_TEST_GUILESS_MAIN(TestSiteDb)
#include "test_site_db.moc"
