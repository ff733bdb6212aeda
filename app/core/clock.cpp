/*
 * Keeps an optional override in one function-local static, which now() consults on each call
 * before falling back to the system clock.
 */
#include "clock.h"

namespace velmor {

namespace {
std::optional<QDateTime> &pinned()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    const std::optional<QDateTime> &fixed = pinned();
    return fixed ? *fixed : QDateTime::currentDateTime();
}

void Clock::setNowForTesting(std::optional<QDateTime> fixed)
{
    pinned() = std::move(fixed);
}

} // namespace velmor
