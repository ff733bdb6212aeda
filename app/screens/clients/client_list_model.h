#pragma once

#include "invoice_db.h"
#include "main.h"
#include "models.h"
#include "paged_list_model.h"

#include <QtQml/qqmlregistration.h>

#include <utility>

namespace velmor {

// A client of the list and what it owes, per currency.
using ClientWithOwed = std::pair<Client, QList<Receivable>>;

// The rows of the client list: the stored clients whose name or phone holds
// the search, by name in any case, read a page at a time as the person
// scrolls, each page with what its clients owe (one read for the page, as of
// Clock::now()). Roles as in client_row.h.
class VELMOR_APP_EXPORT ClientListModel : public PagedRowsModel<ClientWithOwed>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by ClientsController")

public:
    using PagedRowsModel::PagedRowsModel;

    // Reads the first page of the clients that match `search`, as typed
    // (every client when empty).
    void load(const QString &search);
    const Client &clientAt(int row) const { return rowAt(row).first; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<ClientWithOwed> fetchAfter(const ClientWithOwed *last, int limit) override;

private:
    QString m_search;
};

} // namespace velmor
