#pragma once

#include "store_address.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <optional>

namespace velmor::test {

// A fresh store for one test: AppDb opened on velmor.db in a temporary folder,
// or on an emptied database of the test server, and the settings loaded (so
// seeded). Closed at the end; the folder is removed.
class TempStore
{
public:
    explicit TempStore(StoreEngine engine = StoreEngine::sqlite);
    ~TempStore();
    TempStore(const TempStore &) = delete;
    TempStore &operator=(const TempStore &) = delete;

    QString folder() const { return m_folder.path(); }
    // The store's file; empty on a server.
    QString filePath() const;
    StoreAddress address() const { return m_address; }

    // The first column of the first row of `sql`, run on the open store.
    static QVariant scalar(const QString &sql, const QVariantList &args = {});
    // How many rows `table` of the open store holds.
    static qint64 rowCount(const QString &table);

private:
    QTemporaryDir m_folder;
    StoreAddress m_address;
};

// The server of libpq's "key=value" words (host, port, user, password), on
// `database`, without TLS: how the test server script says where it listens.
ServerAddress serverFromWords(const QString &words, const QString &database);

// The test run's PostgreSQL server (VELMOR_TEST_SERVER, libpq's "key=value"
// words), aimed at a database of this process's own, made at the first call;
// none when the variable is not set.
std::optional<ServerAddress> testServer();

// The same server database with its tables dropped, ready to be opened as a
// new store. None when there is no test server.
std::optional<StoreAddress> emptiedServerStore();

// A trigger named "refuse" on the open store that makes `event` (e.g.
// "BEFORE INSERT ON quote_items") fail with `message` where `condition`
// holds (e.g. "NEW.designation = 'Refusé'"); "1 = 1" refuses every row.
void addRefusal(const QString &event, const QString &condition, const QString &message);
// Drops it.
void dropRefusal();

// For a test class's initTestCase_data(): the global column "engine" with one
// row per engine, so that every test of the class runs on both.
void addStoreEngines();

// The engine of the running row; the test is skipped when it needs the
// server and the run has none.
#define VELMOR_FETCH_ENGINE(engine)                                                                \
    QFETCH_GLOBAL(velmor::StoreEngine, engine);                                                    \
    if (engine == velmor::StoreEngine::postgresql && !velmor::test::testServer())                  \
    QSKIP("No test server: set VELMOR_TEST_SERVER (test.sh starts one).")

} // namespace velmor::test
