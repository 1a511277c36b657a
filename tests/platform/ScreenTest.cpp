/*
 * Checks that Screen derives its bounds from the ScreenSize and SystemVersion settings, reads a
 * version text by its leading number, and takes its size from a settings file named on the command
 * line. Each case writes settings through the YarroTest fixture and then calls Screen, so Screen
 * must read the settings as they stand at each call.
 */
#include "Screen.h"
#include "Settings.h"
#include "YarroTest.h"

#include <QFile>
#include <QTemporaryDir>

class ScreenTest : public YarroTest {};

TEST_F(ScreenTest, BoundsFollowTheSizeAndTheReportedVersion)
{
    // Each case gives a size text, a version text and the bounds expected. An empty size, or one
    // like "bogus" that does not parse, falls back to 667 x 375.
    struct Case { const char* size; const char* version; QRectF bounds; };
    const Case cases[] = {
        {"", "", {0, 0, 667, 375}},                 // defaults: 667 x 375, version 9.0
        {"568x320", "9.0", {0, 0, 568, 320}},
        {"320x568", "8.0", {0, 0, 568, 320}},       // given either way round, landscape is long x short
        {"480x320", "7.1.2", {0, 0, 320, 480}},     // before 8 the bounds are portrait
        {"736x414", "7.9", {0, 0, 414, 736}},
        {"bogus", "10", {0, 0, 667, 375}},
    };
    for (const Case& c : cases) {
        setSetting("ScreenSize", c.size);
        setSetting("SystemVersion", c.version);
        EXPECT_EQ(Screen::bounds(), c.bounds) << c.size << " " << c.version;
    }
}

TEST_F(ScreenTest, LeadingNumberOfAVersionText)
{
    // Only the leading number counts: "7.1.2" gives 7.1, leading spaces are skipped, and text that
    // starts with no number gives 0.
    const std::pair<const char*, double> cases[] = {
        {"7.1.2", 7.1}, {"8", 8}, {"9.0", 9}, {"10.3.1", 10.3}, {"", 0}, {"beta", 0}, {" 7.0abc", 7.0}};
    for (const auto& [text, number] : cases)
        EXPECT_DOUBLE_EQ(Screen::leadingNumber(text), number) << text;
}

TEST_F(ScreenTest, SettingsFileAndCommandLine)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/custom.conf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ApiBaseUrl=http://example.test:8090/a,b\nScreenSize=480x320\nEmpty=\n");
    file.close();

    // The "--config path" form makes that file the source. The key written as "Empty=" counts as
    // unset, so the caller's fallback wins, as it does for a key that is absent.
    Settings::instance().loadFromCommandLine({"yarro", "--config", path});
    EXPECT_EQ(Settings::instance().path(), path);
    EXPECT_EQ(Settings::instance().value("ApiBaseUrl"), "http://example.test:8090/a,b");
    EXPECT_EQ(Settings::instance().value("Empty", "fallback"), "fallback");
    EXPECT_EQ(Settings::instance().value("Missing", "fallback"), "fallback");
    EXPECT_EQ(Screen::landscapeSize(), QSizeF(480, 320));

    // The "--config=path" form pointing at a file that does not exist leaves no ScreenSize behind
    // from the earlier load.
    Settings::instance().loadFromCommandLine({"yarro", "--config=" + dir.path() + "/none.conf"});
    EXPECT_EQ(Settings::instance().value("ScreenSize", "default"), "default");
}
