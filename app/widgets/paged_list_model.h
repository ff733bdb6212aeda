#pragma once

#include "main.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace velmor {

// A list read from the store a page at a time, so that showing it costs the
// same whatever the size of the file. `reload` reads the first page of the
// list's query; the view then asks for the next pages by itself
// (canFetchMore / fetchMore) as the person scrolls, and each one is appended
// below the rows already there. A page starts after the last row loaded,
// found by that row's sort values (its key), never by counting rows: reading
// it costs the same at the end of the list as at the start, and a row added
// or deleted meanwhile neither repeats nor skips another one.
//
// This class keeps the model's side (first page, appended pages, end of the
// list, failures); PagedRowsModel below keeps the rows. A list derives from
// PagedRowsModel and gives the page after a row, and the roles.
class VELMOR_APP_EXPORT PagedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // False until a first page has arrived.
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)

public:
    // About five screens of rows.
    static constexpr int defaultPageSize = 100;

    explicit PagedListModel(QObject *parent = nullptr, int pageSize = defaultPageSize);

    int pageSize() const { return m_pageSize; }
    bool isReady() const { return m_ready; }

    // Reads the first page of the query and puts it in place of the rows. The
    // rows shown stay until the new ones are read; when the read fails they
    // stay on screen, and nothing more is fetched until a reload succeeds.
    void reload();
    // Reads the list again, as many rows as it shows, shortly after another
    // workstation sharing the store changes one of `tables`.
    void followTables(const QStringList &tables);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void countChanged();
    void readyChanged();

protected:
    // Reads at most `limit` rows of the query: the first ones when
    // `fromStart`, else those after the last row held. Keeps them aside for
    // takePage and gives how many there are. Throws DbError.
    virtual qsizetype readPage(bool fromStart, int limit) = 0;
    // Moves the rows kept aside into the list: in place of the rows held when
    // `replace`, after them otherwise.
    virtual void takePage(bool replace) = 0;

private:
    // Reads a page of at most `limit` rows and shows it; false when the read failed.
    bool loadPage(bool fromStart, int limit);
    void refresh();
    void setReady(bool ready);

    int m_pageSize;
    bool m_ready = false;
    bool m_stalled = false; // the last read failed: the rows held are all there is
    bool m_complete = false; // the last page read was not full: nothing follows
    bool m_loading = false; // a page is going into the list
    QTimer m_refresh; // one read for the changes of one save
};

// The rows of a PagedListModel. `fetchAfter` gives the next page of the query
// after a row, and the roles come from rowAt.
template<typename Row> class PagedRowsModel : public PagedListModel
{
public:
    using PagedListModel::PagedListModel;

    const Row &rowAt(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    // At most `limit` rows of the query, in its order, that come after `last`
    // (from the first one when `last` is null). `last` holds the sort values
    // of the last row loaded: the page's key, whether one column (an id) or
    // several (a category then a name). Throws DbError.
    virtual QList<Row> fetchAfter(const Row *last, int limit) = 0;

private:
    qsizetype readPage(bool fromStart, int limit) final
    {
        const Row *last = fromStart || m_rows.isEmpty() ? nullptr : &m_rows.constLast();
        m_page = fetchAfter(last, limit);
        return m_page.size();
    }

    void takePage(bool replace) final
    {
        if (replace)
            m_rows = std::exchange(m_page, {});
        else
            m_rows.append(std::exchange(m_page, {}));
    }

    QList<Row> m_rows;
    QList<Row> m_page; // read, not yet shown
};

} // namespace velmor
