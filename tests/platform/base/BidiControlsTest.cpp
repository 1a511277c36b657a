#include "base/BidiControls.h"

#include <gtest/gtest.h>

namespace {

// The characters that set direction, and none of their neighbours or of the other invisible
// characters a text needs (joiners hold emoji and scripts together).
TEST(BidiControlsTest, TheDirectionControlsAndNothingElse)
{
    for (const char16_t c : {u'\u061C', u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D',
                             u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        EXPECT_TRUE(BidiControls::isControl(QChar(c))) << std::hex << int(c);
    for (const char16_t c : {u'a', u'\u05D0', u'\u0627', u'\u061B', u'\u200B', u'\u200C', u'\u200D', u'\u2029',
                             u'\u202F', u'\u2065', u'\u206A', u'\uFEFF', u'\u4E2D'})
        EXPECT_FALSE(BidiControls::isControl(QChar(c))) << std::hex << int(c);
}

TEST(BidiControlsTest, RemovedLeavesEverythingElseInItsOrder)
{
    const QString text = QStringLiteral("\u202Egnp\u200D.exe \u2067שלום\u2069 👨\u200D👩");
    EXPECT_EQ(BidiControls::removed(text), QStringLiteral("gnp\u200D.exe שלום 👨\u200D👩"));
    EXPECT_EQ(BidiControls::removed(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(BidiControls::removed(QStringLiteral("\u202E\u202C")), QString());
}

} // namespace
