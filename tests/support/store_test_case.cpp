/*
 * Wraps each test function in a new TempStore on the engine of the current global data row.
 */
#include "store_test_case.h"

#include "clock.h"

#include <QTest>

namespace velmor::test {

StoreTestCase::StoreTestCase(std::optional<QDateTime> now)
    : m_now(std::move(now))
{
}

StoreTestCase::~StoreTestCase() = default;

void StoreTestCase::closeStore()
{
    m_store.reset();
}

void StoreTestCase::initTestCase_data()
{
    addStoreEngines();
}

void StoreTestCase::init()
{
    VELMOR_FETCH_ENGINE(engine);
    m_engine = engine;
    // Pinned before the store is opened, so that opening it and loading its settings already see
    // this time.
    if (m_now)
        Clock::setNowForTesting(*m_now);
    m_store = std::make_unique<TempStore>(engine);
}

void StoreTestCase::cleanup()
{
    m_store.reset();
    Clock::setNowForTesting(std::nullopt);
}

} // namespace velmor::test
