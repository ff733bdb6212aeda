#include "store_reader.h"

#include <QFutureWatcher>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorosignal.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace velmor {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> readers {0};
    return QStringLiteral("velmor-reader-%1").arg(++readers);
}

bool sameStore(const StoreAddress &one, const StoreAddress &other)
{
    return one.engine == other.engine && one.filePath == other.filePath
        && one.server == other.server;
}

// The threads of readOnWorker. They stay until the store closes, each with
// the reader it keeps; closeKeptReaders() ends them, which closes each
// reader on its own thread. Never destroyed: the store closes them while Qt's
// list of connections still exists.
QThreadPool &readingThreads()
{
    static QThreadPool *const threads = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return *threads;
}

// The reader each thread of readOnWorker keeps, deleted by Qt on that thread
// when the thread ends.
QThreadStorage<StoreReader *> keptReaders;

// The reader this thread keeps for the store at `address`: the one of the
// last read when it is still there, a new one otherwise.
StoreReader &keptReader(const StoreAddress &address)
{
    StoreReader *kept = keptReaders.localData();
    if (kept && (!sameStore(kept->address(), address) || kept->closedByServer()))
        kept = nullptr;
    if (!kept) {
        // The old one is deleted first: a store has a few connections at most.
        keptReaders.setLocalData(nullptr);
        kept = new StoreReader(address);
        keptReaders.setLocalData(kept);
    }
    return *kept;
}

void readWithKeptReader(const StoreAddress &address, const std::function<void(StoreReader &)> &read)
{
    try {
        read(keptReader(address));
    } catch (...) {
        // Whatever went wrong may be the connection: the next read opens its own.
        keptReaders.setLocalData(nullptr);
        throw;
    }
}

// runOnWorker on the threads of `pool`.
QCoro::Task<> runOn(QThreadPool &pool, std::function<void()> work)
{
    std::exception_ptr failure;
    // The watcher resumes this coroutine from the event loop even when the
    // worker is done before the wait starts: the caller always gets control
    // back first, whatever the speed of the threads.
    QFutureWatcher<void> watcher;
    watcher.setFuture(QtConcurrent::run(&pool, [&] {
        try {
            work();
        } catch (...) {
            // Carried to the calling thread and thrown again there.
            failure = std::current_exception();
        }
    }));
    co_await qCoro(&watcher, &QFutureWatcher<void>::finished);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

StoreReader::StoreReader(const StoreAddress &address)
    : m_address(address)
    , m_db(SqlDialect::of(address.engine).open(uniqueConnectionName(), address, Access::read))
{
}

StoreReader::StoreReader(const QString &filePath)
    : StoreReader(StoreAddress::file(filePath))
{
}

StoreReader::~StoreReader()
{
    SqlDialect::close(m_db);
}

void StoreReader::forEachRow(const QString &sql, const QVariantList &args,
                             const std::function<void(const ColumnMap &)> &row)
{
    QSqlQuery statement(m_db);
    statement.setForwardOnly(true);
    if (!statement.prepare(sql))
        throw errorOf(statement.lastError(), sql);
    for (qsizetype i = 0; i < args.size(); ++i)
        statement.bindValue(int(i), args.at(i));
    if (!statement.exec())
        throw errorOf(statement.lastError(), sql);
    readRows(statement, sql, row);
}

void StoreReader::inOneSnapshot(const std::function<void()> &work)
{
    if (!m_db.transaction())
        throw errorOf(m_db.lastError());
    try {
        work();
    } catch (...) {
        m_db.rollback();
        throw;
    }
    // It only read: nothing to keep.
    m_db.rollback();
}

bool StoreReader::closedByServer()
{
    return SqlDialect::of(m_address.engine).closedByServer(m_db);
}

QCoro::Task<> runOnWorker(std::function<void()> work)
{
    // The global pool's threads are joined when the application object ends,
    // so work still running then finishes before the program does.
    co_await runOn(*QThreadPool::globalInstance(), std::move(work));
}

QCoro::Task<> readOnWorker(std::function<void(StoreReader &)> read)
{
    const StoreAddress address = AppDb::instance().address();
    co_await runOn(readingThreads(), [&] { readWithKeptReader(address, read); });
}

void closeKeptReaders()
{
    // Waiting for the reads also ends the threads, and with them their readers.
    readingThreads().waitForDone();
}

} // namespace velmor
