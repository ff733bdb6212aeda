#pragma once

#include "main.h"
#include "models_site.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace velmor {

// The cards of the site list: the sites whose name, client or address holds
// the search, in progress first, then planned, suspended and done, newest
// first within a status; read a page at a time as the person scrolls.
class VELMOR_APP_EXPORT SiteListModel : public PagedRowsModel<Site>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by SitesController")

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // "Chantier sans nom" for a site without a name
        StatusRole, // the stored name, which picks the chip's colour
        StatusLabelRole,
        PlaceRole, // the client and the address, joined by " · "
        HasBudgetRole,
        ProgressRole, // spent ÷ budget within 0..1; 0 without a budget
        OverBudgetRole,
        SpendingRole, // "Dépensé : 1 250,00 USD / 1 000,00 USD"
        TasksRole, // "Tâches : 1/3"; empty for a site without tasks
        EndRole, // "Fin : 05/03/2026"; empty without an end date
        LateRole,
    };
    Q_ENUM(Role)

    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the sites that match `search`, as typed (every
    // site when empty).
    void load(const QString &search);
    const Site &siteAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<Site> fetchAfter(const Site *last, int limit) override;

private:
    QString m_search;
};

// A budget greater than 0 that the site's expenses exceed.
VELMOR_APP_EXPORT bool overBudget(const Site &site);

} // namespace velmor
