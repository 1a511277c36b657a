/*
 * Runs each row of one table through the three checks of mobileNum__judge and compares the answers
 * with the row's expected ones. The rows show that all three checks match the whole text: padding,
 * a newline, a country code, a letter, or digits that are not ASCII make all three fail.
 */
#include "mobileNum__judge.h"

#include <gtest/gtest.h>

namespace {

// One input string and the answer each of the three checks must give for it.
struct NumberCase
{
    const char* number;
    bool valid;     // validateMobile
    bool ferova;    // isFerovaMobile
    bool newValid;  // newValidateMobile
};

TEST(mobileNum__judgeTest, WholeTextMatchesOfTheOperatorPrefixes)
{
    // The checks accept different prefixes. For example, 18112345678 passes only
    // newValidateMobile, and 14512345678 fails validateMobile but passes the other two.
    const NumberCase cases[] = {
        {"13800138000", true, false, true},
        {"13012345678", true, true, true},
        {"15312345678", true, false, true},
        {"15412345678", false, false, false},
        {"18112345678", false, false, true},
        {"18212345678", true, false, true},
        {"18612345678", true, true, true},
        {"14512345678", false, true, true},
        {"14712345678", false, false, true},
        {"17012345678", false, false, true},
        {"17612345678", false, true, true},
        {"17091234567", false, true, true},
        {"17001234567", false, false, true},
        {"1380013800", false, false, false},    // 10 digits
        {"138001380001", false, false, false},  // 12 digits
        {" 13800138000", false, false, false},
        {"13800138000 ", false, false, false},
        {"13800138000\n", false, false, false},
        {"+8613800138000", false, false, false},
        {"008613800138000", false, false, false},
        {"1380013800a", false, false, false},
        {"", false, false, false},
        // Digits are ASCII digits: full-width and Arabic-Indic ones do not count.
        {"138\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x91\xEF\xBC\x93\xEF\xBC\x98\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90", false, false, false},
        {"138\xD9\xA0\xD9\xA0\xD9\xA1\xD9\xA3\xD9\xA8\xD9\xA0\xD9\xA0\xD9\xA0", false, false, false},
    };
    for (const NumberCase& c : cases) {
        const QString number = QString::fromUtf8(c.number);
        // Streaming the row's string into the failure message names the number that failed.
        EXPECT_EQ(mobileNum__judge::validateMobile(number), c.valid) << c.number;
        EXPECT_EQ(mobileNum__judge::isFerovaMobile(number), c.ferova) << c.number;
        EXPECT_EQ(mobileNum__judge::newValidateMobile(number), c.newValid) << c.number;
    }
    // A null QString must also fail; only the first two checks are asked about it.
    EXPECT_FALSE(mobileNum__judge::validateMobile(QString()));
    EXPECT_FALSE(mobileNum__judge::isFerovaMobile(QString()));
}

} // namespace
