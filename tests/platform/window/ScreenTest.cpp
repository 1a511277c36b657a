#include "YarroTest.h"
#include "base/Settings.h"
#include "window/Screen.h"


class ScreenTest : public YarroTest {};

TEST_F(ScreenTest, BoundsFollowTheSizeAndTheReportedVersion)
{
    struct Case { const char* size; const char* version; QRectF bounds; };
    const Case cases[] = {
        {"", "", {0, 0, 667, 375}},                 // defaults: 667 x 375, version 9.0
        {"568x320", "9.0", {0, 0, 568, 320}},
        {"320x568", "8.0", {0, 0, 568, 320}},       // given either way round, landscape is long x short
        {"480x320", "7.1.2", {0, 0, 320, 480}},     // before 8 the bounds are portrait
        {"736x414", "7.9", {0, 0, 414, 736}},
        {"bogus", "10", {0, 0, 667, 375}},
        // A version of white space only is no version: the default 9.0 applies, as the check of
        // the settings at start-up takes it.
        {"480x320", " ", {0, 0, 480, 320}},
        {"480x320", "\v\t", {0, 0, 480, 320}},
    };
    for (const Case& c : cases) {
        setSetting("ScreenSize", c.size);
        setSetting("SystemVersion", c.version);
        EXPECT_EQ(Screen::bounds(), c.bounds) << c.size << " " << c.version;
    }
}

TEST_F(ScreenTest, LeadingNumberOfAVersionText)
{
    const std::pair<const char*, double> cases[] = {
        {"7.1.2", 7.1}, {"8", 8}, {"9.0", 9}, {"10.3.1", 10.3}, {"", 0}, {"beta", 0}, {" 7.0abc", 7.0}};
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(Screen::leadingNumber(text), number) << text;
}

TEST_F(ScreenTest, SizeTexts)
{
    const std::pair<const char*, std::optional<QSizeF>> cases[] = {
        {"667x375", QSizeF(667, 375)}, {"375X667", QSizeF(667, 375)}, {" 480 x 320 ", QSizeF(480, 320)},
        {"812x375", QSizeF(812, 375)}, {"667.5x375", QSizeF(667.5, 375)},
        {"", std::nullopt}, {"foo", std::nullopt}, {"667x", std::nullopt}, {"0x375", std::nullopt},
        {"-667x375", std::nullopt}, {"667x375x2", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(Screen::parseSize(text), size) << text;
    EXPECT_TRUE(Screen::supportedSizes().contains(Screen::defaultSize()));
}
