#include "AppConfig.h"

#include "Screen.h"
#include "Settings.h"
#include "YarroTest.h"

namespace {

class AppConfigTest : public YarroTest {};

TEST_F(AppConfigTest, TheShippedSettingsPass)
{
    const AppConfig::Check check = AppConfig::checkSettings();
    EXPECT_TRUE(check.errors.isEmpty()) << check.errors.join('\n').toStdString();
    EXPECT_TRUE(check.warnings.isEmpty());
}

TEST_F(AppConfigTest, SettingsThatCannotWorkAreRefusedByName)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool refused;
    } cases[] = {
        {"DesKey", "abc", true},
        {"DesKey", "abcdefghi", true},
        {"DesKey", "abcdefgh", false},
        {"DesKey", "密钥abcdef", true},  // 8 characters, 12 bytes
        {"DesIV", "3a9c51e706bd42f", true},
        {"DesIV", "3a9c51e706bd42f8a", true},
        {"DesIV", "3a9c51e706bd42fz", true},
        {"DesIV", "3A9C51E706BD42F8", false},
        {"ApiBaseUrl", "ftp://127.0.0.1/yarro", true},
        {"ApiBaseUrl", "127.0.0.1:8090/yarrovideo", true},
        {"ApiBaseUrl", "https://video.example/yarrovideo/1.1.2", false},
        {"ApiRootUrl", "file:///etc", true},
        {"StoreLookupUrl", "javascript:alert(1)", true},
        {"StoreLookupUrl", "http://", true},
        {"LivePortalEpgUrl", "HTTP://portal.example:8080/EPGPORTAL", false},
        {"LiveSourceUrl", "http://bad host", true},
        {"RegionalPortalUrl", "data:text/html,x", true},
        {"ShareCallbackUrl", "https://share.example/cb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Settings::instance().clear();
        setSetting(c.key, QString::fromUtf8(c.value));
        const QStringList errors = AppConfig::checkSettings().errors;
        if (c.refused) {
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().startsWith(QLatin1String(c.key))) << errors.first().toStdString();
        } else {
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
    }
    // Every fault is named, not only the first.
    Settings::instance().clear();
    setSetting("DesKey", "abc");
    setSetting("PortalBaseUrl", "gopher://x");
    EXPECT_EQ(AppConfig::checkSettings().errors.size(), 2);
}

TEST_F(AppConfigTest, AScreenSizeOutsideThePhoneSizesFallsBackWithAWarning)
{
    for (const char* size : {"480x320", "320x568", "667x375", "736x414"}) {
        setSetting("ScreenSize", size);
        EXPECT_TRUE(AppConfig::checkSettings().warnings.isEmpty()) << size;
        EXPECT_EQ(Settings::instance().value("ScreenSize"), QLatin1String(size));
    }
    for (const char* size : {"1024x768", "812x375", "bogus", "0x0"}) {
        setSetting("ScreenSize", size);
        const AppConfig::Check check = AppConfig::checkSettings();
        EXPECT_TRUE(check.errors.isEmpty()) << size;
        ASSERT_EQ(check.warnings.size(), 1) << size;
        EXPECT_TRUE(check.warnings.first().contains("ScreenSize")) << size;
        EXPECT_EQ(Screen::landscapeSize(), QSizeF(667, 375)) << size;
    }
}

} // namespace
