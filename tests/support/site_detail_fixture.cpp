/*
 * Stores sites with their expenses, tasks and reports, and drives the controller of a site's page
 * over them. A test first saves a site, uses its id for the records that belong to it, then calls
 * open() and reads the result through fact() or titles(). The controller, the Ui and the store are
 * made anew by init() for each test.
 */
#include "site_detail_fixture.h"

#include "fake_ui.h"
#include "quote_fixtures.h"
#include "site_db.h"
#include "site_detail_screen.h"
#include "temp_store.h"

#include <QAbstractItemModelTester>

namespace velmor::test {

SiteDetailTestCase::SiteDetailTestCase() = default;

// Defined here, where the headers above complete the types that the unique_ptr members have to
// destroy.
SiteDetailTestCase::~SiteDetailTestCase() = default;

QDateTime SiteDetailTestCase::day(int month, int dayOfMonth)
{
    // day(3, 5) is the start of the pinned day, ten hours before `kNow`, and day(3, 4) is the day
    // before. A day the month does not have, such as day(2, 30), gives an invalid date.
    return QDateTime(QDate(2026, month, dayOfMonth), QTime(0, 0));
}

Site SiteDetailTestCase::storedSite(double budget, const QString &name)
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

Expense SiteDetailTestCase::storedExpense(qint64 siteId, const QString &category, double amount,
                                          const QDateTime &date, const QString &description)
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

SiteTask SiteDetailTestCase::storedTask(qint64 siteId, const QString &title,
                                        std::optional<QDateTime> start,
                                        std::optional<QDateTime> end, bool done)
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

SiteReport SiteDetailTestCase::storedReport(qint64 siteId, ReportType type)
{
    SiteReport report;
    report.siteId = siteId;
    report.type = type;
    // The same moment that init() pins the clock to.
    report.date = kNow;
    SiteDb::instance().saveReport(report);
    return report;
}

QStringList SiteDetailTestCase::titles(const SiteDetailRows *rows)
{
    QStringList texts;
    for (const SiteDetailRow &row : rows->rows())
        texts << row.title;
    return texts;
}

qint64 SiteDetailTestCase::countOf(const QString &table)
{
    // The table name is joined into the SQL because a bound parameter can stand only for a value,
    // not for a table.
    return TempStore::scalar("SELECT COUNT(*) FROM " + table).toLongLong();
}

void SiteDetailTestCase::open(qint64 siteId)
{
    // The id is set first, since reload() takes no argument and has to find it in the controller.
    m_detail->setSiteId(siteId);
    m_detail->reload();
}

QVariant SiteDetailTestCase::fact(const char *key) const
{
    return m_detail->summary().value(key);
}

void SiteDetailTestCase::init()
{
    m_store = std::make_unique<FreshStore>(kNow);
    m_ui = std::make_unique<FakeUi>();
    m_detail = std::make_unique<SiteDetailController>();
    m_detail->setUi(m_ui.get());
    // The testers follow the signals of their models and fail the running test when a model breaks
    // the rules of QAbstractItemModel. They are children of the test case and are freed with it,
    // not with the controller.
    new QAbstractItemModelTester(m_detail->expenseRows(), this);
    new QAbstractItemModelTester(m_detail->taskRows(), this);
    new QAbstractItemModelTester(m_detail->reportRows(), this);
}

void SiteDetailTestCase::cleanup()
{
    // The controller holds a pointer to the Ui, so it is dropped before it.
    m_detail.reset();
    m_ui.reset();
    m_store.reset();
}

} // namespace velmor::test
