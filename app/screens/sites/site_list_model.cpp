/*
 * Turns site records into the texts, figures and flags that the list's cards draw. load() keeps
 * the search and starts the list again; the paged base then asks fetchAfter() for rows, and data()
 * works out each role from the row's record whenever a view asks. No derived value is stored, so a
 * card always follows its record.
 */
#include "site_list_model.h"

#include "format.h"
#include "forms.h"
#include "site_db.h"

#include <algorithm>

namespace velmor {

namespace {

QString cardName(const Site &site)
{
    return site.name.isEmpty() ? QStringLiteral("Chantier sans nom") : site.name;
}

QString place(const Site &site)
{
    QStringList parts {site.clientName, site.address};
    // An empty QString equals QString(), so blank parts go too, and a site with only a client or
    // only an address gets no stray separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

double progress(const Site &site)
{
    // The budget test also prevents a division by zero. Spending 1250 of 1000 gives 1.25, drawn as
    // a full bar at 1.0.
    return site.budget > 0 ? std::clamp(site.spent / site.budget, 0.0, 1.0) : 0.0;
}

QString spending(const Site &site)
{
    QString text = QStringLiteral("Dépensé : ") + money(site.spent, site.currency);
    if (site.budget > 0)
        text += QStringLiteral(" / ") + money(site.budget, site.currency);
    return text;
}

QString tasks(const Site &site)
{
    if (site.tasksTotal == 0)
        return {};
    return QStringLiteral("Tâches : %1/%2").arg(site.tasksDone).arg(site.tasksTotal);
}

QString end(const Site &site)
{
    return site.endDate ? QStringLiteral("Fin : ") + fmtDateOrDash(site.endDate) : QString();
}

} // namespace

bool overBudget(const Site &site)
{
    // Spending exactly the budget is not over it: 1000 of 1000 fills the bar without raising this
    // flag.
    return site.budget > 0 && site.spent > site.budget;
}

void SiteListModel::load(const QString &search)
{
    // Kept before the reload because fetchAfter() takes no search of its own and reads this member
    // for every page.
    m_search = search;
    reload();
}

QList<Site> SiteListModel::fetchAfter(const Site *last, int limit)
{
    return SiteDb::instance().sitesPage(m_search, last, limit);
}

QVariant SiteListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index, and one with a parent since the list is flat, before rowAt() is
    // given the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Site &site = rowAt(index.row());
    switch (role) {
    case NameRole:
        return cardName(site);
    case StatusRole:
        return storedName(site.status);
    case StatusLabelRole:
        return label(site.status);
    case PlaceRole:
        return place(site);
    case HasBudgetRole:
        return site.budget > 0;
    case ProgressRole:
        return progress(site);
    case OverBudgetRole:
        return overBudget(site);
    case SpendingRole:
        return spending(site);
    case TasksRole:
        return tasks(site);
    case EndRole:
        return end(site);
    case LateRole:
        // Read at each draw: a card drawn after midnight is late at once.
        return site.late();
    default:
        return {};
    }
}

QHash<int, QByteArray> SiteListModel::roleNames() const
{
    return {{NameRole, "name"},
            {StatusRole, "status"},
            {StatusLabelRole, "statusLabel"},
            {PlaceRole, "place"},
            {HasBudgetRole, "hasBudget"},
            {ProgressRole, "progress"},
            {OverBudgetRole, "overBudget"},
            {SpendingRole, "spending"},
            {TasksRole, "tasks"},
            {EndRole, "endText"},
            {LateRole, "late"}};
}

} // namespace velmor
