#include "store_reader.h"

#include "store_search.h"

#include <QFileInfo>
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

StoreReader::StoreReader(const QString &filePath)
    : m_name(uniqueConnectionName())
{
    // SQLite would make an empty file where there is none; a reader must not.
    if (filePath.isEmpty() || !QFileInfo::exists(filePath))
        throw DbError(QStringLiteral("La base de données n'est pas ouverte."));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(filePath);
    // While the store's connection resets the log after a checkpoint, a
    // reader starting at that moment may find the file busy for an instant.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        const DbError error = errorOf(m_db.lastError());
        close();
        throw error;
    }
    try {
        addSearchFunction(m_db);
    } catch (const DbError &) {
        close();
        throw;
    }
}

StoreReader::~StoreReader()
{
    close();
}

void StoreReader::close()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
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
    const QString path = AppDb::instance().filePath();
    co_await runOnWorker([&] {
        StoreReader reader(path);
        read(reader);
    });
}

} // namespace velmor
