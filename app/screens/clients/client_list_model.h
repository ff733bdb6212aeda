#pragma once

#include "main.h"
#include "models.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace velmor {

// The rows of the client list: the stored clients whose name or phone holds
// the search, by name in any case, read a page at a time as the person
// scrolls. Roles as in client_row.h.
class VELMOR_APP_EXPORT ClientListModel : public PagedRowsModel<Client>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by ClientsController")

public:
    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the clients that match `search`, as typed
    // (every client when empty).
    void load(const QString &search);
    const Client &clientAt(int row) const { return rowAt(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<Client> fetchAfter(const Client *last, int limit) override;

private:
    QString m_search;
};

} // namespace velmor
