#pragma once

#include <QEventLoop>
#include <QTimer>
#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <source_location>
#include <type_traits>

namespace velmor::test {

// How long a test waits for a coroutine before it gives up on it.
inline constexpr std::chrono::seconds awaitBound {60};

// Records the failure of the test at `where` with `message`, then throws to
// leave it: the run stops there, with the message said, rather than hangs.
[[noreturn]] void failAwait(const QString &message, const std::source_location &where);
// The same for the exception `error` the awaited coroutine threw, with its text.
[[noreturn]] void failAwait(std::exception_ptr error, const std::source_location &where);

// Waits for `awaitable` (a coroutine's task) while this thread's event loop
// turns, as QCoro::waitFor does, and gives its result. Where QCoro::waitFor
// never returns when the coroutine throws, this fails the test with the
// exception's text, and with a message once `awaitBound` has passed.
template<typename Awaitable>
auto await(Awaitable &&awaitable, const std::source_location where = std::source_location::current())
{
    using Result = QCoro::detail::awaitable_return_type_t<Awaitable>;
    constexpr bool nothing = std::is_void_v<Result>;
    QEventLoop loop;
    std::optional<std::conditional_t<nothing, bool, Result>> result;
    std::exception_ptr error;
    bool ended = false;
    const auto watch = [&]() -> QCoro::Task<> {
        try {
            if constexpr (nothing) {
                co_await std::forward<Awaitable>(awaitable);
                result.emplace(true);
            } else {
                result.emplace(co_await std::forward<Awaitable>(awaitable));
            }
        } catch (...) {
            error = std::current_exception();
        }
        ended = true;
        loop.quit();
    };
    const QCoro::Task<> watching = watch();
    if (!ended) {
        QTimer::singleShot(awaitBound, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        failAwait(error, where);
    if (!ended)
        failAwait(QStringLiteral("the awaited coroutine did not end within %1 s")
                      .arg(awaitBound.count()),
                  where);
    if constexpr (!nothing)
        return std::move(*result);
}

} // namespace velmor::test
