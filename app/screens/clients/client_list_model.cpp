#include "client_list_model.h"

#include "client_row.h"
#include "db.h"

namespace velmor {

void ClientListModel::load(const QString &search)
{
    m_search = search;
    reload();
}

QList<Client> ClientListModel::fetchAfter(const Client *last, int limit)
{
    return AppDb::instance().clientsPage(m_search, last, limit);
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return clientRoleData(rowAt(index.row()), role);
}

QHash<int, QByteArray> ClientListModel::roleNames() const
{
    return clientRoleNames();
}

} // namespace velmor
