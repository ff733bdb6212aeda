#pragma once

#include <QObject>
#include <QTest>

#include <functional>
#include <memory>

// The tests are built together into one program (tests/suite_main.cpp), which
// runs one test class per process, as separate programs would: the one it is
// called as (build/test_quotes_screen is a link to it) or the one its first
// argument names (velmor_tests test_quotes_screen [functions, options]).
// Each test file registers its class under the file's name with one of the
// macros below, which stand where QTEST_MAIN and QTEST_GUILESS_MAIN would.
namespace velmor::test {

// The application object a test class runs in, as QTest's own mains make it.
enum class TestApplication { Widgets, Core };

struct RegisteredTest
{
    TestApplication application;
    std::function<std::unique_ptr<QObject>()> make;
    const char *sourceFile;
};

// Adds the class of the test file `sourceFile`; true, for a static's value.
bool registerTest(const char *sourceFile, RegisteredTest test);

// Runs the test named by argv[0], else by argv[1]; 2 when neither names one.
int runRegisteredTest(int argc, char *argv[]);

} // namespace velmor::test

#define VELMOR_REGISTER_TEST(TestObject, kind)                                                     \
    static const bool registered##TestObject = velmor::test::registerTest(                         \
        __FILE__, {kind, [] { return std::unique_ptr<QObject>(new TestObject); }, __FILE__});

#define VELMOR_TEST_MAIN(TestObject)                                                               \
    VELMOR_REGISTER_TEST(TestObject, velmor::test::TestApplication::Widgets)
#define VELMOR_TEST_GUILESS_MAIN(TestObject)                                                       \
    VELMOR_REGISTER_TEST(TestObject, velmor::test::TestApplication::Core)
