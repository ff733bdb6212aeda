#pragma once

#include "db.h"
#include "main.h"

#include <QSqlDatabase>
#include <QString>
#include <qcorotask.h>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmor {

// A read-only connection of its own to the store, for reads that must see
// everything (the whole catalogue, a backup copy) and would hold the window
// back on the UI thread. A file is in write-ahead-log mode and a server keeps
// versions of its rows, so such a reader never waits for the store's
// connection, nor the store for it; it sees the store as it was when each of
// its statements started. Made, used and dropped on one thread, as Qt's
// connections require.
class VELMOR_APP_EXPORT StoreReader : public RowReader
{
public:
    // Opens the store at `address`; a file must exist. Throws DbError when it cannot.
    explicit StoreReader(const StoreAddress &address);
    // Opens the file at `filePath`, which must exist.
    explicit StoreReader(const QString &filePath);
    ~StoreReader() override;
    StoreReader(const StoreReader &) = delete;
    StoreReader &operator=(const StoreReader &) = delete;

    void forEachRow(const QString &sql, const QVariantList &args,
                    const std::function<void(const ColumnMap &)> &row) override;
    // Runs `work` with this reader's reads in one transaction: all of them
    // see the store as it was at the first, whatever is written meanwhile.
    void inOneSnapshot(const std::function<void()> &work);

    StoreAddress address() const { return m_address; }
    // Whether the server closed the connection while the reader waited for
    // its next read (a restart): a reader kept for later is then dropped.
    bool closedByServer();

private:
    StoreAddress m_address;
    QSqlDatabase m_db;
};

// Runs `work` on a worker thread and ends on the calling thread once it is
// done, with the exception `work` threw if any. It always ends from the event
// loop, never inside the call that starts it. `work` captures by reference
// what it uses: the caller's frame outlives it, and GCC 12 destroys the
// captured copies of a lambda written in a co_await expression twice.
VELMOR_APP_EXPORT QCoro::Task<> runOnWorker(std::function<void()> work);

// Runs `read` on a worker thread with a StoreReader on the store, and ends
// on the calling thread once the worker is done, with the exception `read`
// threw if any (a DbError when the store could not be opened or read). It
// always ends from the event loop, never inside the call that starts it.
// Each of the few threads of these reads keeps its reader open for the next
// read (a server's connection costs a handshake and a password check); a
// reader that failed is dropped, and one the server closed meanwhile is
// opened again before the read.
VELMOR_APP_EXPORT QCoro::Task<> readOnWorker(std::function<void(StoreReader &)> read);

// Closes the readers readOnWorker keeps, on their own threads, once the reads
// under way are done. The store calls it when it closes.
VELMOR_APP_EXPORT void closeKeptReaders();

// readOnWorker that gives back what `read` returned. The object that awaits
// it may have gone meanwhile: check it after the co_await, as after any other.
template<typename Read>
QCoro::Task<std::invoke_result_t<Read &, StoreReader &>> readInBackground(Read read)
{
    std::optional<std::invoke_result_t<Read &, StoreReader &>> result;
    // `result` lives in this coroutine, which is suspended until the worker is done.
    co_await readOnWorker([&](StoreReader &reader) { result.emplace(read(reader)); });
    co_return std::move(*result);
}

} // namespace velmor
