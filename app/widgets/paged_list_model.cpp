#include "paged_list_model.h"

#include "db.h"
#include "store_changes.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace velmor {

PagedListModel::PagedListModel(QObject *parent, int pageSize)
    : QAbstractListModel(parent)
    , m_pageSize(pageSize)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(150);
    connect(&m_refresh, &QTimer::timeout, this, &PagedListModel::refresh);
}

void PagedListModel::reload()
{
    if (loadPage(true, m_pageSize))
        setReady(true);
}

void PagedListModel::followTables(const QStringList &tables)
{
    connect(&StoreChanges::instance(), &StoreChanges::changed, this,
            [this, tables](const QString &table) {
                if (m_ready && tables.contains(table))
                    m_refresh.start();
            });
}

void PagedListModel::refresh()
{
    // As many rows as are shown, so that the person keeps their place.
    loadPage(true, std::max(m_pageSize, rowCount()));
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
        loadPage(false, m_pageSize);
}

bool PagedListModel::loadPage(bool fromStart, int limit)
{
    qsizetype size = 0;
    try {
        size = readPage(fromStart, limit);
    } catch (const DbError &) {
        // The rows already shown stay: there is nothing the person could do
        // about it here, and a later reload may read the list again.
        m_stalled = true;
        return false;
    }
    m_stalled = false;
    m_complete = size < limit;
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
