/*
 * Turns column maps into site, report, task and expense values, and those values back into maps.
 * Columns are read through the shared column helpers, enum values pass through their stored names,
 * and a report's photos pass through a JSON array held in one text column. Both directions must
 * agree on the map keys, the stored names and the JSON form, so a change on one side needs the
 * same change on the other. Lateness and the sums per category are worked out from values already
 * in memory. The clock is read for lateness and to fill in a required date that a map does not
 * give.
 */
#include "models_site.h"

#include "clock.h"
#include "column_read.h"
#include "format.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace velmor {

using namespace column;

namespace {

constexpr qint64 kGraceSeconds = 24 * 60 * 60;

// An end date is a day picked in a calendar, stored at midnight: the work may
// go on all that day, so lateness starts only a full day later.
bool pastDue(const std::optional<QDateTime> &endDate)
{
    // The comparison is strict: work due on 10 March, stored as that day at 00:00, is late only
    // after 11 March 00:00, not at that instant. Without an end date the first test ends the
    // expression and nothing is ever late.
    return endDate && Clock::now() > endDate->addSecs(kGraceSeconds);
}

// For records whose date is not optional. The substitute is the moment of reading, so two reads of
// the same row without a usable date give two different dates, and the records then compare as
// unequal.
QDateTime dateOrNow(const ColumnMap &map, const QString &key)
{
    const std::optional<QDateTime> date = anyDate(map, key);
    return date ? *date : Clock::now();
}

QStringList photosFromJson(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    QStringList photos;
    // Text that does not parse gives a null document, which is not an array either, so broken JSON
    // and a JSON object both end here with no photos.
    if (!document.isArray())
        return photos;
    // Going through QVariant also turns elements that are not strings into text: a number 12
    // becomes "12", and a null becomes an empty entry that keeps its place in the list.
    for (const QJsonValue &photo : document.array())
        photos.append(photo.toVariant().toString());
    return photos;
}

// An empty list gives "[]", the same text that SiteReport::fromMap passes as its fallback, so no
// photos reads back as no photos.
QString photosToJson(const QStringList &photos)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(photos)).toJson(QJsonDocument::Compact));
}

} // namespace

// These texts are what rows hold: renaming one makes the rows already written with it read as
// planned. Having no default case lets a compiler warn when a new status is not handled; until it
// is, the final return stores it as "planned".
QString storedName(SiteStatus status)
{
    switch (status) {
    case SiteStatus::inProgress:
        return QStringLiteral("inProgress");
    case SiteStatus::suspended:
        return QStringLiteral("suspended");
    case SiteStatus::done:
        return QStringLiteral("done");
    case SiteStatus::planned:
        break;
    }
    return QStringLiteral("planned");
}

QString storedName(ReportType type)
{
    switch (type) {
    case ReportType::intervention:
        return QStringLiteral("intervention");
    case ReportType::observation:
        return QStringLiteral("observation");
    case ReportType::work:
        break;
    }
    return QStringLiteral("work");
}

// Searches with storedName itself, so the two directions cannot drift apart. A new status must
// also be added to siteStatuses, or it would be stored under its name and still read back as
// planned. The match is exact: "Done" is not "done" and gives planned.
SiteStatus siteStatusOf(const QString &name)
{
    for (SiteStatus status : siteStatuses) {
        if (storedName(status) == name)
            return status;
    }
    return SiteStatus::planned;
}

// Works as siteStatusOf does, over reportTypes: a type left out of that array reads back as work.
ReportType reportTypeOf(const QString &name)
{
    for (ReportType type : reportTypes) {
        if (storedName(type) == name)
            return type;
    }
    return ReportType::work;
}

// For display only. Labels are not stored names: siteStatusOf would read "Terminé" as planned.
QString label(SiteStatus status)
{
    switch (status) {
    case SiteStatus::inProgress:
        return QStringLiteral("En cours");
    case SiteStatus::suspended:
        return QStringLiteral("Suspendu");
    case SiteStatus::done:
        return QStringLiteral("Terminé");
    case SiteStatus::planned:
        break;
    }
    return QStringLiteral("À venir");
}

QString label(ReportType type)
{
    switch (type) {
    case ReportType::intervention:
        return QStringLiteral("Bon d'intervention");
    case ReportType::observation:
        return QStringLiteral("Observation");
    case ReportType::work:
        break;
    }
    return QStringLiteral("Bon de travail");
}

QString prefix(ReportType type)
{
    switch (type) {
    case ReportType::intervention:
        return QStringLiteral("BI");
    case ReportType::observation:
        return QStringLiteral("OB");
    case ReportType::work:
        break;
    }
    return QStringLiteral("BT");
}

// Kept apart from label() because one is not the other in capitals: an observation is labelled
// "Observation" but printed as "RAPPORT D’OBSERVATION".
QString title(ReportType type)
{
    switch (type) {
    case ReportType::intervention:
        return QStringLiteral("BON D'INTERVENTION");
    case ReportType::observation:
        return QStringLiteral("RAPPORT D’OBSERVATION");
    case ReportType::work:
        break;
    }
    return QStringLiteral("BON DE TRAVAIL");
}

Site Site::fromMap(const ColumnMap &map)
{
    Site site;
    site.id = optionalInteger(map, QStringLiteral("id"));
    site.name = anyText(map, QStringLiteral("name"));
    site.clientName = anyText(map, QStringLiteral("client_name"));
    site.clientPhone = anyText(map, QStringLiteral("client_phone"));
    site.address = anyText(map, QStringLiteral("address"));
    site.startDate = anyDate(map, QStringLiteral("start_date"));
    site.endDate = anyDate(map, QStringLiteral("end_date"));
    site.budget = anyReal(map, QStringLiteral("budget"));
    site.currency = anyText(map, QStringLiteral("currency"), QStringLiteral("USD"));
    // A status text that matches no stored name becomes planned instead of failing the whole row.
    site.status = siteStatusOf(anyText(map, QStringLiteral("status")));
    site.quoteId = optionalInteger(map, QStringLiteral("quote_id"));
    site.notes = anyText(map, QStringLiteral("notes"));
    // This sum and the two counts below are left out of toMap(), so they are lost on a round trip
    // through it. They still take part in operator==, so the same site read with and without these
    // columns can compare as unequal.
    site.spent = anyReal(map, QStringLiteral("spent"));
    site.tasksDone = optionalInteger(map, QStringLiteral("tasks_done")).value_or(0);
    site.tasksTotal = optionalInteger(map, QStringLiteral("tasks_total")).value_or(0);
    return site;
}

// AppDb::insert and AppDb::update write the keys of such a map into their SQL as column names, so
// each key must be spelled as its column is. An absent optional goes out as an invalid QVariant,
// which AppDb binds as NULL and not as an empty text.
ColumnMap Site::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("client_name"), clientName},
        {QStringLiteral("client_phone"), clientPhone},
        {QStringLiteral("address"), address},
        {QStringLiteral("start_date"), optionalValue(startDate)},
        {QStringLiteral("end_date"), optionalValue(endDate)},
        {QStringLiteral("budget"), budget},
        {QStringLiteral("currency"), currency},
        {QStringLiteral("status"), storedName(status)},
        {QStringLiteral("quote_id"), optionalValue(quoteId)},
        {QStringLiteral("notes"), notes},
    };
}

bool Site::late() const
{
    // Only a done site is exempt: a planned or suspended one whose end date has passed counts as
    // late too.
    return status != SiteStatus::done && pastDue(endDate);
}

SiteReport SiteReport::fromMap(const ColumnMap &map)
{
    SiteReport report;
    report.id = optionalInteger(map, QStringLiteral("id"));
    // Unlike the report's own id, which may be missing, the site id has no fallback: a report
    // cannot be read without the site it belongs to.
    report.siteId = requiredInteger(map, QStringLiteral("site_id"));
    report.type = reportTypeOf(anyText(map, QStringLiteral("type")));
    report.number = anyText(map, QStringLiteral("number"));
    report.date = dateOrNow(map, QStringLiteral("date"));
    report.title = anyText(map, QStringLiteral("title"));
    report.faultType = anyText(map, QStringLiteral("fault_type"));
    report.description = anyText(map, QStringLiteral("description"));
    report.actions = anyText(map, QStringLiteral("actions"));
    report.technician = anyText(map, QStringLiteral("technician"));
    report.hours = anyReal(map, QStringLiteral("hours"));
    report.clientName = anyText(map, QStringLiteral("client_name"));
    report.clientSignature = anyText(map, QStringLiteral("client_signature"));
    report.photos = photosFromJson(anyText(map, QStringLiteral("photos"), QStringLiteral("[]")));
    return report;
}

ColumnMap SiteReport::toMap() const
{
    // Inside this method the name title means the member text; it hides the free function
    // title(ReportType).
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("site_id"), siteId},
        {QStringLiteral("type"), storedName(type)},
        {QStringLiteral("number"), number},
        {QStringLiteral("date"), toIsoText(date)},
        {QStringLiteral("title"), title},
        {QStringLiteral("fault_type"), faultType},
        {QStringLiteral("description"), description},
        {QStringLiteral("actions"), actions},
        {QStringLiteral("technician"), technician},
        {QStringLiteral("hours"), hours},
        {QStringLiteral("client_name"), clientName},
        {QStringLiteral("client_signature"), clientSignature},
        {QStringLiteral("photos"), photosToJson(photos)},
    };
}

SiteTask SiteTask::fromMap(const ColumnMap &map)
{
    SiteTask task;
    task.id = optionalInteger(map, QStringLiteral("id"));
    task.siteId = requiredInteger(map, QStringLiteral("site_id"));
    task.title = anyText(map, QStringLiteral("title"));
    task.assignee = anyText(map, QStringLiteral("assignee"));
    task.startDate = anyDate(map, QStringLiteral("start_date"));
    task.endDate = anyDate(map, QStringLiteral("end_date"));
    // A missing value, 0 and 2 all read as not done. Since toMap() writes only 1 or 0, a 2 in the
    // column would become 0 at the next save.
    task.done = optionalInteger(map, QStringLiteral("done")).value_or(0) == 1;
    return task;
}

ColumnMap SiteTask::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("site_id"), siteId},
        {QStringLiteral("title"), title},
        {QStringLiteral("assignee"), assignee},
        {QStringLiteral("start_date"), optionalValue(startDate)},
        {QStringLiteral("end_date"), optionalValue(endDate)},
        {QStringLiteral("done"), done ? 1 : 0},
    };
}

bool SiteTask::late() const
{
    // The start date plays no part: a task that has not begun is late once its end date has
    // passed.
    return !done && pastDue(endDate);
}

Expense Expense::fromMap(const ColumnMap &map)
{
    Expense expense;
    expense.id = optionalInteger(map, QStringLiteral("id"));
    expense.siteId = requiredInteger(map, QStringLiteral("site_id"));
    expense.date = dateOrNow(map, QStringLiteral("date"));
    // The fallback is the same text as the member's default, so expenses read without a category
    // are summed by categoryTotals() together with those filed under "Divers".
    expense.category = anyText(map, QStringLiteral("category"), QStringLiteral("Divers"));
    expense.description = anyText(map, QStringLiteral("description"));
    expense.amount = anyReal(map, QStringLiteral("amount"));
    expense.photo = anyText(map, QStringLiteral("photo"));
    return expense;
}

ColumnMap Expense::toMap() const
{
    return {
        {QStringLiteral("id"), optionalValue(id)},
        {QStringLiteral("site_id"), siteId},
        {QStringLiteral("date"), toIsoText(date)},
        {QStringLiteral("category"), category},
        {QStringLiteral("description"), description},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("photo"), photo},
    };
}

// Adds each amount to the entry of its category, or opens a new entry at the end. Expenses A 10, B
// 5, A 2.5 give A 12.5, then B 5. The linear search is what keeps the order of first occurrence,
// which a sorted map would lose; its cost grows with the number of distinct categories.
QList<std::pair<QString, double>> categoryTotals(const QList<Expense> &expenses)
{
    QList<std::pair<QString, double>> totals;
    for (const Expense &expense : expenses) {
        // The search starts afresh for each expense because appending to the list may move its
        // storage and leave older iterators invalid.
        auto found = std::find_if(totals.begin(), totals.end(), [&](const auto &entry) {
            return entry.first == expense.category;
        });
        if (found == totals.end())
            totals << std::pair {expense.category, expense.amount};
        else
            found->second += expense.amount;
    }
    return totals;
}

} // namespace velmor
