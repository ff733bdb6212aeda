#include "paged_list_model.h"

#include "db.h"

#include <QScopedValueRollback>

namespace velmor {

PagedListModel::PagedListModel(QObject *parent, int pageSize)
    : QAbstractListModel(parent)
    , m_pageSize(pageSize)
{
}

void PagedListModel::reload()
{
    if (loadPage(true))
        setReady(true);
}

bool PagedListModel::canFetchMore(const QModelIndex &parent) const
{
    // Not while a page goes in: a view told of the new rows may ask for more
    // before the page is in place.
    return !parent.isValid() && m_ready && !m_complete && !m_stalled && !m_loading;
}

void PagedListModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        loadPage(false);
}

bool PagedListModel::loadPage(bool fromStart)
{
    qsizetype size = 0;
    try {
        size = readPage(fromStart, m_pageSize);
    } catch (const DbError &) {
        // The rows already shown stay: there is nothing the person could do
        // about it here, and a later reload may read the list again.
        m_stalled = true;
        return false;
    }
    m_stalled = false;
    m_complete = size < m_pageSize;
    const QScopedValueRollback loading(m_loading, true);
    const int before = rowCount();
    if (fromStart) {
        beginResetModel();
        takePage(true);
        endResetModel();
    } else if (size > 0) {
        beginInsertRows({}, before, before + int(size) - 1);
        takePage(false);
        endInsertRows();
    }
    if (rowCount() != before)
        emit countChanged();
    return true;
}

void PagedListModel::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

} // namespace velmor
