#pragma once

#include "temp_store.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

namespace velmor::test {

// The base of a test class whose every test runs on both engines: on a store
// file, then on a database of the test server (skipped when the run has
// none). Each test finds a fresh store open, on a clock pinned to `now` when
// one is given; the store is closed and the clock let go after it.
class StoreTestCase : public QObject
{
    Q_OBJECT

public:
    explicit StoreTestCase(std::optional<QDateTime> now = std::nullopt);
    ~StoreTestCase() override;

protected:
    StoreEngine engine() const { return m_engine; }
    // The running test's store.
    const TempStore &store() const { return *m_store; }
    // Closes the running test's store before its end.
    void closeStore();

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

private:
    std::optional<QDateTime> m_now;
    StoreEngine m_engine = StoreEngine::sqlite;
    std::unique_ptr<TempStore> m_store;
};

} // namespace velmor::test
