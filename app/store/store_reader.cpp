#include "store_reader.h"

#include <QFutureWatcher>
#include <QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorosignal.h>

#include <atomic>
#include <exception>

namespace velmor {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<quint64> readers {0};
    return QStringLiteral("velmor-reader-%1").arg(++readers);
}

} // namespace

StoreReader::StoreReader(const StoreAddress &address)
    : m_db(SqlDialect::of(address.engine).open(uniqueConnectionName(), address, Access::read))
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

QCoro::Task<> runOnWorker(std::function<void()> work)
{
    std::exception_ptr failure;
    // The global pool's threads are joined when the application object ends,
    // so work still running then finishes before the program does.
    // The watcher resumes this coroutine from the event loop even when the
    // worker is done before the wait starts: the caller always gets control
    // back first, whatever the speed of the threads.
    QFutureWatcher<void> watcher;
    watcher.setFuture(QtConcurrent::run([&] {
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

QCoro::Task<> readOnWorker(std::function<void(StoreReader &)> read)
{
    const StoreAddress address = AppDb::instance().address();
    co_await runOnWorker([&] {
        StoreReader reader(address);
        read(reader);
    });
}

} // namespace velmor
