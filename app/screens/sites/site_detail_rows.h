#pragma once

#include "main.h"
#include "models_site.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// One row of the site page's expense, task or report list, as it is drawn.
struct SiteDetailRow
{
    QString icon; // Material name of the leading icon
    bool accent = false; // the leading icon in green (an expense with its receipt)
    QString title;
    QString subtitle;
    QString amount; // at the right, bold (an expense)
    bool signedByClient = false; // a green badge at the right (a report)
    bool done = false; // a task's box, and its title struck through
    bool late = false; // a task's subtitle in orange

    bool operator==(const SiteDetailRow &other) const = default;
};

// The icon of a report type on this page: a clipboard, a wrench, an eye.
VELMOR_APP_EXPORT QString reportTypeIcon(ReportType type);
// What the report-type chooser says under a type's label.
VELMOR_APP_EXPORT QString reportTypeDescription(ReportType type);

// The description (or the category) over the date and the category; the
// amount in the site's `currency`; a picture when the receipt is there.
VELMOR_APP_EXPORT SiteDetailRow expenseRow(const Expense &expense, bool hasPhoto,
                                           const QString &currency);
// The title over "start → end", the assignee and "EN RETARD" when late.
VELMOR_APP_EXPORT SiteDetailRow taskRow(const SiteTask &task);
// The title (or the type's label) over the number, the date, the fault type
// and the count of its `photos`; the badge when the client signed it.
VELMOR_APP_EXPORT SiteDetailRow reportRow(const SiteReport &report, int photos,
                                          bool signedByClient);

// A list of the site page. It is replaced as a whole after every change,
// since a change may move rows (a ticked task goes down).
class VELMOR_APP_EXPORT SiteDetailRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The site page's controller owns its lists.")
public:
    enum Role {
        IconRole = Qt::UserRole + 1,
        AccentRole,
        TitleRole,
        SubtitleRole,
        AmountRole,
        SignedRole,
        DoneRole,
        LateRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SiteDetailRow> rows);
    // Takes `rows` for rows in the same places: only the rows that differ are
    // announced, so the list keeps its current row and its focus. A list of
    // another length is replaced.
    void refreshRows(QList<SiteDetailRow> rows);
    const QList<SiteDetailRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SiteDetailRow> m_rows;
};

} // namespace velmor
