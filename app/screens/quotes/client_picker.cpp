/*
 * Narrows a list of clients by name while the person types. m_clients stays whole and in the order
 * given, and m_visible holds the positions in it of the clients that match, so a row number always
 * goes through m_visible first. Setting the clients or the search ends in filter(), which rebuilds
 * those positions.
 */
#include "client_picker.h"

#include "client_form.h"
#include "client_row.h"
#include "text_fold.h"

namespace velmor {

ClientPickerModel::ClientPickerModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ClientPickerModel::setClients(const QVariant &clients)
{
    m_clients = clients.value<QList<Client>>();
    // Rebuilt in the order of m_clients, because filter() uses one index for both lists.
    m_foldedNames.clear();
    for (const Client &client : std::as_const(m_clients))
        m_foldedNames << foldedText(client.name);
    emit clientsChanged();
    filter();
}

void ClientPickerModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    filter();
}

QVariant ClientPickerModel::clientAt(int row) const
{
    if (row < 0 || row >= m_visible.size())
        return {};
    return QVariant::fromValue(m_clients.at(m_visible.at(row)));
}

QVariant ClientPickerModel::newClient(const QString &name, const QString &phone,
                                      const QString &email, const QString &address) const
{
    const std::optional<Client> client = typedClient(Client(), name, phone, email, address);
    return client ? QVariant::fromValue(*client) : QVariant();
}

int ClientPickerModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ClientPickerModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return clientRoleData(m_clients.at(m_visible.at(index.row())), role);
}

QHash<int, QByteArray> ClientPickerModel::roleNames() const
{
    return clientRoleNames();
}

void ClientPickerModel::filter()
{
    // Only the name is searched, with the text as typed (blanks count).
    const QString needle = foldedText(m_search);
    // Kept to announce a new count only when it differs, and after the reset, when the rows are
    // settled. Going from 5 matches to 2 emits countChanged; going from 2 to another 2 only resets
    // the rows. An empty search is contained in every name and shows all clients.
    const int before = rowCount();
    beginResetModel();
    m_visible.clear();
    for (qsizetype i = 0; i < m_clients.size(); ++i) {
        if (m_foldedNames.at(i).contains(needle))
            m_visible << i;
    }
    endResetModel();
    if (rowCount() != before)
        emit countChanged();
}

} // namespace velmor
