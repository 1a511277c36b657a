#include "YarroTest.h"
#include "network/RequestDeadline.h"

#include <limits>

namespace {

class RequestDeadlineTest : public YarroTest
{
};

// The setting in seconds becomes milliseconds the clock's timers can count: a figure too large
// for them (or for the milliseconds themselves) is held to the longest they can, never wrapped
// round to a deadline already past.
TEST_F(RequestDeadlineTest, TheSettingIsHeldToWhatTheClocksTimersCanCount)
{
    constexpr qint64 longestMs = qint64(std::numeric_limits<int>::max()) / 1000 * 1000;
    struct Case
    {
        const char* setting;
        qint64 milliseconds;
    };
    const Case cases[] = {
        {"", RequestDeadline::defaultSeconds * 1000},
        {"soon", RequestDeadline::defaultSeconds * 1000},
        {"0", RequestDeadline::defaultSeconds * 1000},
        {"-5", RequestDeadline::defaultSeconds * 1000},
        {"1.5", RequestDeadline::defaultSeconds * 1000},
        {" 120 ", 120000},
        {"2147483", longestMs},
        {"2147484", longestMs},
        {"9223372036854776", longestMs},        // its milliseconds overflow
        {"9223372036854775807", longestMs},     // the largest figure the setting reads
        {"99999999999999999999", RequestDeadline::defaultSeconds * 1000}, // not a figure it reads
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.setting);
        setSetting("RequestDeadlineSeconds", tc.setting);
        EXPECT_EQ(RequestDeadline::milliseconds(), tc.milliseconds);
    }
}

} // namespace
