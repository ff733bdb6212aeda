#include "site_db.h"

#include "db.h"
#include "settings.h"
#include "store_search.h"
#include "store_sql.h"

namespace velmor {

namespace {

const QStringList siteSchema = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS sites (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "name TEXT, client_name TEXT, client_phone TEXT, address TEXT, "
                   "start_date TEXT, end_date TEXT, budget REAL, currency TEXT, status TEXT, "
                   "quote_id INTEGER, notes TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS site_expenses (id INTEGER PRIMARY KEY "
                   "AUTOINCREMENT, site_id INTEGER, date TEXT, category TEXT, description TEXT, "
                   "amount REAL, photo TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS site_tasks (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "site_id INTEGER, title TEXT, assignee TEXT, start_date TEXT, end_date TEXT, "
                   "done INTEGER DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS site_reports (id INTEGER PRIMARY KEY "
                   "AUTOINCREMENT, site_id INTEGER, type TEXT, number TEXT, date TEXT, "
                   "title TEXT, fault_type TEXT, description TEXT, actions TEXT, "
                   "technician TEXT, hours REAL, client_name TEXT, client_signature TEXT, "
                   "photos TEXT)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_exp_site ON site_expenses(site_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_task_site ON site_tasks(site_id)"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_rep_site ON site_reports(site_id)"),
};

const QString spentColumn = QStringLiteral(
    "(SELECT COALESCE(SUM(amount), 0) FROM site_expenses e WHERE e.site_id = s.id) AS spent");

const QString taskColumns = QStringLiteral(
    "(SELECT COUNT(*) FROM site_tasks t WHERE t.site_id = s.id AND t.done = 1) AS tasks_done, "
    "(SELECT COUNT(*) FROM site_tasks t WHERE t.site_id = s.id) AS tasks_total");

// The list's first sort value for the sites row aliased `%1`. A stored status
// outside the four names sorts with the done sites, though its record reads
// it as planned.
const QString statusRank
    = QStringLiteral("CASE %1.status WHEN 'inProgress' THEN 0 WHEN 'planned' THEN 1 "
                     "WHEN 'suspended' THEN 2 ELSE 3 END");

const QString siteOrder = QStringLiteral(" ORDER BY ") + statusRank.arg(QLatin1Char('s'))
    + QStringLiteral(", s.id DESC");

// The rank a record's status has in the list, for a row no longer stored.
int rankOf(SiteStatus status)
{
    switch (status) {
    case SiteStatus::inProgress:
        return 0;
    case SiteStatus::planned:
        return 1;
    case SiteStatus::suspended:
        return 2;
    case SiteStatus::done:
        return 3;
    }
    return 3;
}

// WHERE and its values for the sites of `search` (all when empty) that come
// after `after` in the list's order (from the first one when null).
SqlStatement siteFilter(const QString &search, const Site *after)
{
    QStringList conditions;
    QVariantList args;
    addSearchCondition(
        conditions, args,
        {QStringLiteral("s.name"), QStringLiteral("s.client_name"), QStringLiteral("s.address")},
        search);
    if (after) {
        // The rank is read from the stored row rather than from the record,
        // whose status may stand for a stored name it did not know.
        const QString afterRank
            = QStringLiteral("COALESCE((SELECT %1 FROM sites a WHERE a.id = ?), ?)")
                  .arg(statusRank.arg(QLatin1Char('a')));
        const QString rank = statusRank.arg(QLatin1Char('s'));
        conditions << QStringLiteral("(%1 > %2 OR (%1 = %2 AND s.id < ?))").arg(rank, afterRank);
        const qint64 id = after->id.value_or(0);
        const int fallback = rankOf(after->status);
        args << id << fallback << id << fallback << id;
    }
    if (conditions.isEmpty())
        return {};
    return {QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")), args};
}

const QString byId = QStringLiteral("id = ?");
const QString bySite = QStringLiteral("site_id = ?");

template<typename Record>
QList<Record> siteChildren(const QString &table, qint64 siteId, const QString &orderBy)
{
    return AppDb::instance().records<Record>(AppDb::selectSql(table, bySite, orderBy), {siteId});
}

} // namespace

void createSiteTables(AppDb &db)
{
    for (const QString &statement : siteSchema)
        db.define(statement);
}

SiteDb &SiteDb::instance()
{
    static SiteDb db;
    return db;
}

QList<Site> SiteDb::sites(const QString &search)
{
    return sitesPage(search, nullptr, -1);
}

QList<Site> SiteDb::sitesPage(const QString &search, const Site *after, int limit)
{
    // The page's rows are chosen and ordered first, and only they then sum
    // their expenses and count their tasks.
    const SqlStatement filter = siteFilter(search, after);
    const QString page = QStringLiteral("SELECT * FROM sites s") + filter.sql + siteOrder
        + QStringLiteral(" LIMIT ?");
    const QString statement
        = QStringLiteral("WITH page AS MATERIALIZED (%1) SELECT s.*, %2, %3 FROM page s")
              .arg(page, spentColumn, taskColumns)
        + siteOrder;
    return AppDb::instance().records<Site>(statement,
                                           filter.args + QVariantList {sql::limitValue(limit)});
}

QList<Site> SiteDb::siteFigures(RowReader &reader, const QString &search)
{
    const SqlStatement filter = siteFilter(search, nullptr);
    const QString sql
        = QStringLiteral(
              "SELECT s.name, s.status, s.budget, s.currency, s.end_date, %1 FROM sites s")
              .arg(spentColumn)
        + filter.sql + siteOrder;
    return reader.records<Site>(sql, filter.args);
}

std::optional<Site> SiteDb::site(qint64 id)
{
    const QList<Site> found = AppDb::instance().records<Site>(
        QStringLiteral("SELECT s.*, %1, %2 FROM sites s WHERE s.id = ?")
            .arg(spentColumn, taskColumns),
        {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<SiteReport> SiteDb::reports(qint64 siteId)
{
    return siteChildren<SiteReport>(QStringLiteral("site_reports"), siteId,
                                    QStringLiteral("date DESC NULLS LAST, id DESC"));
}

QList<ReportEntry> SiteDb::reportEntries(qint64 siteId)
{
    // The photos are the row's last column: a read that stops before them
    // never touches their pages.
    const QString sql = QStringLiteral(
        "SELECT id, site_id, type, number, date, title, fault_type, description, actions, "
        "technician, hours, client_name, COALESCE(client_signature, '') <> '' AS signed "
        "FROM site_reports WHERE site_id = ? ORDER BY date DESC NULLS LAST, id DESC");
    return AppDb::instance().collect<ReportEntry>(sql, {siteId}, [](const ColumnMap &row) {
        return ReportEntry {SiteReport::fromMap(row), row.value(QStringLiteral("signed")).toBool()};
    });
}

QHash<qint64, int> SiteDb::reportPhotoCounts(RowReader &reader, qint64 siteId)
{
    // The photos are a JSON array of texts; a value that is no JSON counts no
    // photo, as the record reads it. The program receives no picture.
    const QString sql = QStringLiteral(
        "SELECT id, CASE WHEN json_valid(photos) THEN json_array_length(photos) ELSE 0 END "
        "AS photo_count FROM site_reports WHERE site_id = ?");
    QHash<qint64, int> counts;
    reader.forEachRow(sql, {siteId}, [&](const ColumnMap &row) {
        counts.insert(row.value(QStringLiteral("id")).toLongLong(),
                      row.value(QStringLiteral("photo_count")).toInt());
    });
    return counts;
}

std::optional<SiteReport> SiteDb::report(qint64 id)
{
    const QList<SiteReport> found = AppDb::instance().records<SiteReport>(
        AppDb::selectSql(QStringLiteral("site_reports"), byId), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<SiteTask> SiteDb::tasks(qint64 siteId)
{
    return siteChildren<SiteTask>(QStringLiteral("site_tasks"), siteId,
                                  QStringLiteral("done, start_date NULLS FIRST, id"));
}

QList<Expense> SiteDb::expenses(qint64 siteId)
{
    return siteChildren<Expense>(QStringLiteral("site_expenses"), siteId,
                                 QStringLiteral("date DESC NULLS LAST, id DESC"));
}

QList<ExpenseEntry> SiteDb::expenseEntries(qint64 siteId)
{
    const QString sql = QStringLiteral(
        "SELECT id, site_id, date, category, description, amount, "
        "COALESCE(photo, '') <> '' AS has_photo FROM site_expenses WHERE site_id = ? "
        "ORDER BY date DESC NULLS LAST, id DESC");
    return AppDb::instance().collect<ExpenseEntry>(sql, {siteId}, [](const ColumnMap &row) {
        return ExpenseEntry {Expense::fromMap(row),
                             row.value(QStringLiteral("has_photo")).toBool()};
    });
}

std::optional<Expense> SiteDb::expense(qint64 id)
{
    const QList<Expense> found = AppDb::instance().records<Expense>(
        AppDb::selectSql(QStringLiteral("site_expenses"), byId), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

void SiteDb::saveSite(Site &site, qint64 *revision)
{
    AppDb::instance().saveCounted(QStringLiteral("sites"), site, revision);
}

void SiteDb::saveReport(SiteReport &report, qint64 *revision)
{
    SiteReport saved = report;
    AppDb &db = AppDb::instance();
    db.transaction([&] {
        saveOfSite(QStringLiteral("site_reports"), saved, revision);
        // The number is taken with the row that carries it, or not at all;
        // on a server, only once the row and its photos are written, so that
        // the counter every workstation needs is held for an instant.
        if (saved.number.isEmpty()) {
            saved.number = nextNumber(saved.type);
            db.update(QStringLiteral("site_reports"), {{QStringLiteral("number"), saved.number}},
                      byId, {*saved.id});
        }
    });
    report = saved;
}

template<typename Record>
void SiteDb::saveOfSite(const QString &table, Record &record, qint64 *revision)
{
    AppDb &db = AppDb::instance();
    db.transaction([&] {
        // Locked before the record, as deleteSite does: a site deleted
        // meanwhile elsewhere leaves nothing of it behind.
        if (!db.lockRow(QStringLiteral("sites"), record.siteId))
            throw StaleRecord(staleTexts(QStringLiteral("sites")).deleted);
        db.saveCounted(table, record, revision);
    });
}

void SiteDb::saveTask(SiteTask &task, qint64 *revision)
{
    saveOfSite(QStringLiteral("site_tasks"), task, revision);
}

void SiteDb::saveExpense(Expense &expense, qint64 *revision)
{
    saveOfSite(QStringLiteral("site_expenses"), expense, revision);
}

void SiteDb::deleteSite(qint64 id)
{
    AppDb &db = AppDb::instance();
    db.transaction([&] {
        // Locked first: a task, expense or report being saved meanwhile on
        // another workstation is either deleted with the site or refused.
        db.lockRow(QStringLiteral("sites"), id);
        for (const QString &table : {QStringLiteral("site_expenses"), QStringLiteral("site_tasks"),
                                     QStringLiteral("site_reports")})
            db.remove(table, bySite, {id});
        db.remove(QStringLiteral("sites"), byId, {id});
    });
}

void SiteDb::deleteReport(qint64 id)
{
    AppDb::instance().remove(QStringLiteral("site_reports"), byId, {id});
}

void SiteDb::deleteTask(qint64 id)
{
    AppDb::instance().remove(QStringLiteral("site_tasks"), byId, {id});
}

void SiteDb::deleteExpense(qint64 id)
{
    AppDb::instance().remove(QStringLiteral("site_expenses"), byId, {id});
}

QString SiteDb::nextNumber(ReportType type)
{
    const QString code = prefix(type);
    return Settings::instance().nextYearlyNumber(QStringLiteral("counter_%1_").arg(code), code);
}

} // namespace velmor
