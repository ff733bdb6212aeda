/*
 * Ends a test whose awaited coroutine failed or ran too long. QTest::qFail only records the
 * failure and returns, so both overloads then throw to leave the test.
 */
#include "await.h"

#include <QTest>

#include <stdexcept>

namespace velmor::test {

void failAwait(const QString &message, const std::source_location &where)
{
    QTest::qFail(qUtf8Printable(message), where.file_name(), int(where.line()));
    throw std::runtime_error(message.toStdString());
}

void failAwait(std::exception_ptr error, const std::source_location &where)
{
    // Kept as the message when the catch-all below is reached.
    QString text = QStringLiteral("an exception that is not a std::exception");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        text = QString::fromUtf8(exception.what());
    } catch (...) {
    }
    QTest::qFail(qUtf8Printable(QStringLiteral("the awaited coroutine threw: ") + text),
                 where.file_name(), int(where.line()));
    // The original exception goes on, with its type intact.
    std::rethrow_exception(error);
}

} // namespace velmor::test
