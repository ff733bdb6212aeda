#pragma once

#include "main.h"

#include <QDateTime>

#include <optional>

namespace velmor {

// The program's one source of "now" (local time): quote dates and time stamps,
// lateness of sites and tasks, the year of document numbers. Tests pin it.
class VELMOR_APP_EXPORT Clock
{
public:
    // The pinned time when one is set, else the current local date and time.
    static QDateTime now();
    // Pins now() to `fixed`; std::nullopt returns to the real time.
    static void setNowForTesting(std::optional<QDateTime> fixed);
};

} // namespace velmor
