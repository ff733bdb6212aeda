/*
 * Turns expenses, tasks and reports into the uniform rows the site page draws, and serves them to
 * QML through a list model. The row functions decide texts, icons and flags, so the model just
 * hands out finished values by role. New content goes in through setRows, which resets the view,
 * or through refreshRows, which announces the changed rows when the length is the same.
 */
#include "site_detail_rows.h"

#include "format.h"
#include "forms.h"

namespace velmor {

namespace {

const QString kSeparator = QStringLiteral(" · ");

} // namespace

QString reportTypeIcon(ReportType type)
{
    switch (type) {
    case ReportType::work:
        return QStringLiteral("assignment");
    case ReportType::intervention:
        return QStringLiteral("build");
    case ReportType::observation:
        // Leaves the switch for the return below, which also answers for a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("visibility");
}

QString reportTypeDescription(ReportType type)
{
    switch (type) {
    case ReportType::work:
        return QStringLiteral("Travaux à réaliser ou réalisés, temps passé");
    case ReportType::intervention:
        return QStringLiteral("Dépannage : panne constatée, réparation");
    case ReportType::observation:
        break;
    }
    return QStringLiteral("Constat, remarque, photos du chantier");
}

SiteDetailRow expenseRow(const Expense &expense, bool hasPhoto, const QString &currency)
{
    SiteDetailRow row;
    row.accent = hasPhoto;
    row.icon = row.accent ? QStringLiteral("image") : QStringLiteral("receipt");
    // Without a description the category becomes the title, and it still stands in the subtitle
    // after the date.
    row.title = expense.description.isEmpty() ? expense.category : expense.description;
    row.subtitle = fmtDateOrDash(expense.date) + kSeparator + expense.category;
    row.amount = money(expense.amount, currency);
    return row;
}

SiteDetailRow taskRow(const SiteTask &task)
{
    SiteDetailRow row;
    row.title = task.title;
    row.done = task.done;
    row.late = task.late();
    // The dates come first whatever else is known; the optional parts are appended so that join
    // puts no separator around an absent one.
    QStringList parts {fmtDateOrDash(task.startDate) + QStringLiteral(" → ")
                       + fmtDateOrDash(task.endDate)};
    if (!task.assignee.isEmpty())
        parts << task.assignee;
    if (row.late)
        parts << QStringLiteral("EN RETARD");
    row.subtitle = parts.join(kSeparator);
    return row;
}

SiteDetailRow reportRow(const SiteReport &report, int photos, bool signedByClient)
{
    SiteDetailRow row;
    row.icon = reportTypeIcon(report.type);
    row.title = report.title.isEmpty() ? label(report.type) : report.title;
    QStringList parts {report.number, fmtDateOrDash(report.date)};
    if (!report.faultType.isEmpty())
        parts << report.faultType;
    // A count of 0 adds nothing, so a report whose photos are not counted yet looks like one that
    // has none.
    if (photos > 0)
        parts << counted(photos, QStringLiteral("photo"), QStringLiteral("photos"));
    row.subtitle = parts.join(kSeparator);
    row.signedByClient = signedByClient;
    return row;
}

void SiteDetailRows::setRows(QList<SiteDetailRow> rows)
{
    // The rows must change between the two reset calls, or a view could read the new list with the
    // old row count.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SiteDetailRows::refreshRows(QList<SiteDetailRow> rows)
{
    if (rows.size() != m_rows.size()) {
        setRows(std::move(rows));
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        // The comparison above needs both rows whole, so the move comes after it. dataChanged
        // names no roles, which tells the views to read all of them again.
        m_rows[i] = std::move(rows[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

int SiteDetailRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children, so a valid parent answers 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SiteDetailRows::data(const QModelIndex &index, int role) const
{
    // Turns away an index without a row in this list, so that at() below stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SiteDetailRow &row = m_rows.at(index.row());
    switch (role) {
    case IconRole:
        return row.icon;
    case AccentRole:
        return row.accent;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case AmountRole:
        return row.amount;
    case SignedRole:
        return row.signedByClient;
    case DoneRole:
        return row.done;
    case LateRole:
        return row.late;
    }
    return {};
}

QHash<int, QByteArray> SiteDetailRows::roleNames() const
{
    // These names are what the QML delegates bind to; renaming one here breaks them without a
    // compile error.
    return {{IconRole, "iconName"},     {AccentRole, "accent"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {AmountRole, "amount"}, {SignedRole, "signedByClient"},
            {DoneRole, "done"},         {LateRole, "late"}};
}

} // namespace velmor
