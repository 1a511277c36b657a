/*
 * Checks leadingInteger on texts that start with a number, with none, and with numbers past the
 * 64-bit range.
 */
#include "base/LeadingInteger.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>

TEST(LeadingIntegerTest, TheNumberAtTheStartUpToTheLimits)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // Leading blanks and one sign are skipped, and digits stop at the first non-digit. Anything
    // but a digit right after the optional sign gives 0. Values beyond qint64 clamp to its lowest
    // or highest, so 9223372036854775808 gives 9223372036854775807.
    const struct
    {
        const char* text;
        qint64 expected;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"  -3", -3},
        {"\t+8", 8},
        {"12ab", 12},
        {"1.9", 1},
        {"7 8", 7},
        {"ab12", 0},
        {"", 0},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"9223372036854775807", highest},
        {"9223372036854775808", highest},
        {"-9223372036854775808", lowest},
        {"-9223372036854775809", lowest},
        {"99999999999999999999999", highest},
        {"-99999999999999999999999", lowest},
        {"000000000000000000000042", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingInteger(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
    // Only the digits 0 to 9 count, not other scripts' digits.
    EXPECT_EQ(leadingInteger(u"１２"), 0);
    EXPECT_EQ(leadingInteger(u"٣"), 0);
}
