#include "await.h"
#include "fake_ui.h"
#include "site_db.h"
#include "site_detail_fixture.h"
#include "site_detail_screen.h"
#include "task_form.h"
#include "test_main.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;

// A site's tasks and reports from its page: a task ticked or added through
// its dialog, and a report of the chosen type written, or a stored one
// opened, in the report editor.
class TestSiteDetailTasksReports : public SiteDetailTestCase
{
    Q_OBJECT

private slots:
    // Ticking a task stores it and sends it below the open ones; unticking
    // brings it back above them.
    void tickMovesTheTask()
    {
        const Site site = storedSite();
        storedTask(*site.id, "Tranchée", day(3, 1));
        storedTask(*site.id, "Câblage", day(3, 2));
        storedTask(*site.id, "Réception", day(2, 1), {}, true);
        open(*site.id);
        QCOMPARE(titles(detail()->taskRows()), QStringList({"Tranchée", "Câblage", "Réception"}));
        detail()->taskTicked(0, true);
        QCOMPARE(titles(detail()->taskRows()), QStringList({"Câblage", "Réception", "Tranchée"}));
        QCOMPARE(fact("tasksDone").toString(), "2 / 3");
        detail()->taskTicked(1, false);
        QCOMPARE(titles(detail()->taskRows()), QStringList({"Réception", "Câblage", "Tranchée"}));
        QCOMPARE(fact("tasksDone").toString(), "1 / 3");
    }

    // A tick on a task another workstation renamed since the page was read
    // keeps the new name: only the tick is stored.
    void tickKeepsAChangeMadeElsewhere()
    {
        const Site site = storedSite();
        SiteTask task = storedTask(*site.id, "Tranchée", day(3, 1));
        open(*site.id);
        task.title = "Tranchée et fourreaux";
        SiteDb::instance().saveTask(task);
        detail()->taskTicked(0, true);
        const SiteTask stored = SiteDb::instance().tasks(*site.id).first();
        QCOMPARE(stored.title, "Tranchée et fourreaux");
        QVERIFY(stored.done);
        QVERIFY(ui()->toasts.isEmpty());
    }

    // A new task starts now, with nothing else; the dialog refuses a blank
    // title and trims what it keeps.
    void newTask()
    {
        const Site site = storedSite();
        open(*site.id);
        test::await(detail()->editTask());
        const SiteTask fresh = ui()->opened.first().properties.value("task").value<SiteTask>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.startDate, std::optional(kNow));
        QVERIFY(!fresh.endDate);
        QVERIFY(!fresh.done && fresh.title.isEmpty() && !fresh.id);

        TaskForm form;
        form.setRecord(fresh);
        QCOMPARE(form.title(), "Nouvelle tâche");
        form.setProperty("name", "   ");
        QVERIFY(!form.accept());
        form.setProperty("name", " Tirage des câbles RDC ");
        form.setProperty("assignee", " Équipe Paul ");
        form.setProperty("start", QVariant());
        form.setProperty("end", QVariant(day(3, 9)));
        form.setProperty("done", true);
        QVERIFY(form.accept());
        ui()->openAnswers["TaskDialog"] << form.task();
        test::await(detail()->editTask());
        const SiteTask stored = detail()->tasks().first();
        QCOMPARE(stored.title, "Tirage des câbles RDC");
        QCOMPARE(stored.assignee, "Équipe Paul");
        QVERIFY(!stored.startDate);
        QCOMPARE(stored.endDate, std::optional(day(3, 9)));
        QVERIFY(stored.done);
    }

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
        const SiteReport older = storedReport(*site.id, ReportType::work);
        open(*site.id);
        ui()->openAnswers["ReportTypeSheet"] << choice;
        detail()->newReportClicked();
        QTRY_COMPARE(ui()->opened.size(), 2);
        QCOMPARE(ui()->opened.at(1).component, "ReportEditScreen");
        const QVariantMap asked = ui()->opened.at(1).properties;
        QCOMPARE(asked.value("site").value<Site>(), *detail()->site());
        const SiteReport fresh = asked.value("report").value<SiteReport>();
        QCOMPARE(fresh.siteId, *site.id);
        QCOMPARE(fresh.type, type);
        QCOMPARE(fresh.date, kNow);
        QVERIFY(!fresh.id);
        QVERIFY(fresh.number.isEmpty());
        QCOMPARE(detail()->reports(), QList<SiteReport> {older});
    }

    // Dismissing the chooser opens nothing; a stored report opens as it is,
    // and what the editor stored shows once it closes.
    void openReport()
    {
        const Site site = storedSite();
        SiteReport report = storedReport(*site.id, ReportType::work);
        open(*site.id);
        test::await(detail()->newReport());
        QCOMPARE(ui()->opened.size(), 1);

        // The editor stands in: it stores a title before it closes.
        report.title = "Reprise du tableau";
        SiteDb::instance().saveReport(report);
        detail()->reportClicked(0);
        QTRY_COMPARE(ui()->opened.size(), 2);
        QCOMPARE(ui()->opened.at(1).properties.value("report").value<SiteReport>().id, report.id);
        QTRY_COMPARE(titles(detail()->reportRows()), QStringList {"Reprise du tableau"});
    }
};

VELMOR_TEST_MAIN(TestSiteDetailTasksReports)
#include "test_site_detail_tasks_reports.moc"
