/*
 * Keeps a table of test classes by name and runs one of them under QTest. Registration happens
 * while static objects are initialised, before main() can call runRegisteredTest(), which looks up
 * the program's own name first and its first argument next.
 */
#include "test_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include <cstdio>

namespace velmor::test {

namespace {

QMap<QString, RegisteredTest> &registeredTests()
{
    // Made at first use, because the registering statics of other source files may be initialised
    // before the ones here.
    static QMap<QString, RegisteredTest> tests;
    return tests;
}

// "test_quotes_screen" for its source file or for the program's path.
QString testName(const char *path)
{
    return QFileInfo(QString::fromLocal8Bit(path)).completeBaseName();
}

int run(const RegisteredTest &test, int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> app;
    if (test.application == TestApplication::Widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    app->setAttribute(Qt::AA_Use96Dpi, true);
    // Made after the application object and, being declared later, destroyed before it.
    const std::unique_ptr<QObject> object = test.make();
#ifdef QT_TESTCASE_BUILDDIR
    QTest::setMainSourcePath(test.sourceFile, QT_TESTCASE_BUILDDIR);
#else
    QTest::setMainSourcePath(test.sourceFile);
#endif
    return QTest::qExec(object.get(), argc, argv);
}

} // namespace

bool registerTest(const char *sourceFile, RegisteredTest test)
{
    // A second file of the same name would replace the first.
    registeredTests().insert(testName(sourceFile), std::move(test));
    return true;
}

int runRegisteredTest(int argc, char *argv[])
{
    const auto &tests = registeredTests();
    if (const auto called = tests.find(testName(argv[0])); called != tests.end())
        return run(*called, argc, argv);
    if (argc > 1) {
        if (const auto named = tests.find(QString::fromLocal8Bit(argv[1])); named != tests.end()) {
            // The test's name stands where its program's would.
            argv[1] = argv[0];
            // From "velmor_tests test_quotes_screen -v2" with argc 3, QTest sees "velmor_tests
            // -v2" with argc 2.
            return run(*named, argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "Usage: %s TEST [test functions and options]\nTests:\n", argv[0]);
    for (auto test = tests.keyBegin(); test != tests.keyEnd(); ++test)
        std::fprintf(stderr, "  %s\n", qPrintable(*test));
    return 2;
}

} // namespace velmor::test
