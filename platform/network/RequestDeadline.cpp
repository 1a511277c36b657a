/*
 * Turns the deadline setting into milliseconds on each call.
 */
#include "network/RequestDeadline.h"

#include "base/Settings.h"

#include <algorithm>
#include <limits>

qint64 RequestDeadline::milliseconds()
{
    // Keeps the product within an int timer: 2147483 seconds gives 2147483000 ms.
    constexpr qint64 longest = std::numeric_limits<int>::max() / 1000;
    bool ok = false;
    const qint64 seconds =
        Settings::instance().value(QStringLiteral("RequestDeadlineSeconds")).trimmed().toLongLong(&ok);
    return (ok && seconds > 0 ? std::min(seconds, longest) : defaultSeconds) * 1000;
}
