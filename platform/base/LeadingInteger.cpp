/*
 * Parses an optional sign and decimal digits after leading whitespace, clamping on overflow.
 */
#include "base/LeadingInteger.h"

#include <limits>

qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Accumulated as a negative number, so that the most negative value fits.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // Stops before value * 10 - digit would pass the lowest value. For "-9223372036854775808",
        // the last step has value -922337203685477580 and digit 8, the limit is equal, and the
        // result reaches lowest exactly.
        if (value < (lowest + digit) / 10)
            return negative ? lowest : highest;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // A positive text equal to 9223372036854775808 cannot be negated, so it clamps to highest.
    return value == lowest ? highest : -value;
}
