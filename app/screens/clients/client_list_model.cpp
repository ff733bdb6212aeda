/*
 * Feeds the client list page by page, joining each page of clients with the sums they owe so that
 * drawing a row needs no query.
 */
#include "client_list_model.h"

#include "client_row.h"
#include "clock.h"
#include "db.h"

namespace velmor {

void ClientListModel::load(const QString &search)
{
    m_search = search;
    reload();
}

QList<ClientWithOwed> ClientListModel::fetchAfter(const ClientWithOwed *last, int limit)
{
    const QList<Client> clients
        = AppDb::instance().clientsPage(m_search, last ? &last->first : nullptr, limit);
    QList<qint64> ids;
    for (const Client &client : clients)
        ids << client.id.value_or(0);
    // One query covers the page; a client absent from its answer gets an empty list from value()
    // below, and so no text.
    const QHash<qint64, QList<Receivable>> owed
        = InvoiceDb::instance().owedByClients(ids, Clock::now().date());
    QList<ClientWithOwed> rows;
    for (const Client &client : clients)
        rows.append({client, owed.value(client.id.value_or(0))});
    return rows;
}

QVariant ClientListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &[client, owed] = rowAt(index.row());
    // Taken here because clientRoleData() knows no sums and answers this role with an empty text.
    if (role == ClientOwedRole)
        return clientOwedText(owed);
    return clientRoleData(client, role);
}

QHash<int, QByteArray> ClientListModel::roleNames() const
{
    return clientRoleNames();
}

} // namespace velmor
