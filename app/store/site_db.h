#pragma once

#include "main.h"
#include "models_site.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace velmor {

class AppDb;
class RowReader;

// Creates the four site tables and their indexes where they are missing; used
// when the file is created and when a file older than version 3 is upgraded.
VELMOR_APP_EXPORT void createSiteTables(AppDb &db);

// An expense as the site page lists it: the record without its receipt
// photo (a photo may weigh megabytes), and whether it has one.
struct ExpenseEntry
{
    Expense expense;
    bool hasPhoto = false;
};

// A report as the site page lists it: the record without its photos and
// signature (together they may weigh megabytes), and whether the client
// signed it.
struct ReportEntry
{
    SiteReport report;
    bool signedByClient = false;
};

// The queries of the job-site side, on the connection of AppDb.
class VELMOR_APP_EXPORT SiteDb
{
public:
    static SiteDb &instance();

    // In progress first, then planned, suspended and the rest (done), newest
    // first within a status; with `spent`, `tasksDone` and `tasksTotal`.
    QList<Site> sites(const QString &search = {});
    // A page of that list: at most `limit` sites (all of them when negative)
    // that come after `after`, or from the first one when null. Its cost
    // grows with the page, not with the file.
    QList<Site> sitesPage(const QString &search, const Site *after, int limit);
    // Every site of sites(search), in its order, carrying only what a summary
    // of the list reads: name, status, budget, currency, end date and spent.
    static QList<Site> siteFigures(RowReader &reader, const QString &search = {});
    // The site as the list shows it; none when it does not exist.
    std::optional<Site> site(qint64 id);
    // Newest date first, then newest row.
    QList<SiteReport> reports(qint64 siteId);
    // The same list, the photos and signatures left in the file.
    QList<ReportEntry> reportEntries(qint64 siteId);
    // How many photos each report of the site has, by report id, read with
    // `reader`. SQLite counts them where they lie, but it reads every photo
    // to do so: a worker's work for a busy site.
    static QHash<qint64, int> reportPhotoCounts(RowReader &reader, qint64 siteId);
    // One report with its photos and signature; none when it does not exist.
    std::optional<SiteReport> report(qint64 id);
    // Open tasks first; then without a start date, by start date, by creation.
    QList<SiteTask> tasks(qint64 siteId);
    // Newest date first, then newest row.
    QList<Expense> expenses(qint64 siteId);
    // The same list, the photos left in the file.
    QList<ExpenseEntry> expenseEntries(qint64 siteId);
    // One expense with its photo; none when it does not exist.
    std::optional<Expense> expense(qint64 id);

    // A new record gets its id.
    // With `revision`, the revision the record was read at (AppDb::revision),
    // a record saved meanwhile on another workstation is refused
    // (StaleRecord) and `*revision` follows the save.
    void saveSite(Site &site, qint64 *revision = nullptr);
    // A report without a number first gets the next one of its type; that
    // number stays consumed even if the save then fails.
    void saveReport(SiteReport &report, qint64 *revision = nullptr);
    // A task, an expense or a report is refused (StaleRecord) once its site
    // was deleted on another workstation.
    void saveTask(SiteTask &task, qint64 *revision = nullptr);
    void saveExpense(Expense &expense, qint64 *revision = nullptr);

    // Deletes the site with its expenses, tasks and reports in one
    // transaction; the quote it came from stays.
    void deleteSite(qint64 id);
    void deleteReport(qint64 id);
    void deleteTask(qint64 id);
    void deleteExpense(qint64 id);

    // The next report number of `type` for the current year, e.g. BI-2026-0012.
    QString nextNumber(ReportType type);

private:
    SiteDb() = default;
    // Saves `record` of a site in `table` (see saveSite), the site locked
    // to the end of the save.
    template<typename Record>
    void saveOfSite(const QString &table, Record &record, qint64 *revision);
};

} // namespace velmor
