/*
 * Checks AppConfig::check against values written into a cleared Settings store. A cipher key, IV
 * or service address that cannot work is a fatal problem. An unreadable platform value is a
 * warning, after which the setting reads its default or empty, so a second check passes. Each
 * problem carries a key, a message and a fatal flag, and problemKeys filters problems by that
 * flag. Messages must never contain a cipher value or an address. A last test keeps the example
 * configuration file in step with AppConfig::settings().
 */
#include "AppConfig.h"
#include "YarroTest.h"
#include "base/Settings.h"
#include "window/Screen.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Collects, in order, the keys of the problems whose fatal flag equals the argument.
QStringList problemKeys(const QList<AppConfig::Problem>& problems, bool fatal)
{
    QStringList keys;
    for (const AppConfig::Problem& p : problems) {
        if (p.fatal == fatal)
            keys << p.key;
    }
    return keys;
}
} // namespace

class AppConfigTest : public YarroTest {};

TEST_F(AppConfigTest, TheDefaultsPass)
{
    EXPECT_TRUE(AppConfig::check().isEmpty());
    // The DES key and IV are 8 bytes each.
    EXPECT_EQ(AppConfig::desKey().size(), 8);
    EXPECT_EQ(AppConfig::desIV().size(), 8);
}

TEST_F(AppConfigTest, ACipherKeyOrVectorThatCannotWorkIsFatalAndNeverShown)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool fatal;
    };
    // The key must be exactly 8 bytes, not 8 characters: the third entry has 8 characters, but é
    // takes 2 UTF-8 bytes. The IV must be 16 hex digits, in either case.
    const Case cases[] = {
        {"DesKey", "abc", true},
        {"DesKey", "k3vt9qzmX", true},
        {"DesKey", "k3vt9qz\xC3\xA9", true}, // 8 characters, 9 bytes
        {"DesKey", "01234567", false},
        {"DesIV", "3a9c51e706bd42f", true},
        {"DesIV", "3a9c51e706bd42f8aa", true},
        {"DesIV", "3a9c51e706bd42fz", true},
        {"DesIV", "3A9C51E706BD42F8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Clearing first leaves only this one value set, so any problem comes from it.
        Settings::instance().clear();
        setSetting(c.key, QString::fromUtf8(c.value));
        const auto problems = AppConfig::check();
        EXPECT_EQ(problemKeys(problems, true), c.fatal ? QStringList{c.key} : QStringList{});
        for (const AppConfig::Problem& p : problems)
            EXPECT_FALSE(p.message.contains(QString::fromUtf8(c.value)));
    }
}

TEST_F(AppConfigTest, EveryAddressMustBeHttpOrHttpsWithAHost)
{
    // The address list must include at least these six keys; every key it holds is tried against
    // each value.
    const QStringList keys = AppConfig::addressKeys();
    for (const char* key : {"ApiBaseUrl", "ApiRootUrl", "StoreLookupUrl", "StorePageUrl", "SharePortalUrl", "ShareCallbackUrl"})
        EXPECT_TRUE(keys.contains(key)) << key;
    // Only http or https with a host passes. The scheme's case does not matter, and a space in the
    // host fails.
    const std::pair<const char*, bool> values[] = {
        {"ftp://127.0.0.1/x", true}, {"file:///etc/passwd", true}, {"javascript:alert(1)", true},
        {"http://", true}, {"127.0.0.1:8090/yarrovideo", true}, {"http://exa mple.test/", true},
        {"https://example.test/a?b=c", false}, {"HTTP://Example.test:8090/", false},
    };
    for (const QString& key : keys) {
        for (const auto& [value, fatal] : values) {
            SCOPED_TRACE((key + "=" + value).toStdString());
            Settings::instance().clear();
            setSetting(key, value);
            const auto problems = AppConfig::check();
            EXPECT_EQ(problemKeys(problems, true), fatal ? QStringList{key} : QStringList{});
            for (const AppConfig::Problem& p : problems)
                EXPECT_FALSE(p.message.contains(value));
        }
    }
}

TEST_F(AppConfigTest, UnreadablePlatformValuesWarnAndTakeTheirDefault)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* says;        // empty: no warning
        const char* readsAfter;  // the value in the settings after the check
    };
    // An empty readsAfter means the bad value reads back empty after the check, rather than as a
    // written default.
    const Case cases[] = {
        {"ScreenSize", "foo", "using 667x375", "667x375"},
        {"ScreenSize", "800x600", "using 667x375", "667x375"},
        {"ScreenSize", "320x568", "", "320x568"},
        {"ScreenSize", "736x414", "", "736x414"},
        {"NetworkType", "5g", "detecting the network type", ""},
        {"NetworkType", "4G", "", "4G"},
        {"SystemVersion", "beta", "using 9.0", ""},
        {"SystemVersion", "7.1.2", "", "7.1.2"},
        {"ReachabilityStatus", "7", "detecting reachability", ""},
        {"ReachabilityStatus", "2", "", "2"},
        {"MaxReplyBytes", "lots", "using 8388608", ""},
        {"MaxReplyBytes", "-5", "using 8388608", ""},
        {"MaxReplyBytes", "1048576", "", "1048576"},
        {"RequestDeadlineSeconds", "soon", "using 300", ""},
        {"RequestDeadlineSeconds", "0", "using 300", ""},
        {"RequestDeadlineSeconds", "1.5", "using 300", ""},
        {"RequestDeadlineSeconds", "120", "", "120"},
        {"ImageCacheMegabytes", "big", "using 200", ""},
        {"ImageCacheMegabytes", "0", "using 200", ""},
        {"ImageCacheMegabytes", "50", "", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Settings::instance().clear();
        setSetting(c.key, c.value);
        const auto problems = AppConfig::check();
        EXPECT_TRUE(problemKeys(problems, true).isEmpty());
        if (*c.says) {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_EQ(problems[0].key, c.key);
            // A warning names the key and quotes the bad value, unlike the fatal cipher and
            // address messages.
            EXPECT_TRUE(problems[0].message.contains(QString("%1 \"%2\"").arg(c.key, c.value))) << problems[0].message.toStdString();
            EXPECT_TRUE(problems[0].message.contains(c.says)) << problems[0].message.toStdString();
        } else {
            EXPECT_TRUE(problems.isEmpty());
        }
        EXPECT_EQ(Settings::instance().value(c.key), c.readsAfter);
        // A second check is clean because the first one already replaced the bad value.
        EXPECT_TRUE(AppConfig::check().isEmpty()); // warned once: the value in use is sound
    }
    // The ScreenSize fallback also reaches Screen's landscape size.
    Settings::instance().clear();
    setSetting("ScreenSize", "foo");
    AppConfig::check();
    EXPECT_EQ(Screen::landscapeSize(), QSizeF(667, 375));
}

TEST_F(AppConfigTest, TheExampleFileListsEverySettingWithItsDefault)
{
    QFile example(YARRO_SOURCE_DIR "/yarro.conf.example");
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(example.readAll());
    for (const AppConfig::Setting& s : AppConfig::settings()) {
        // A line may be commented out with a leading semicolon; the text after = must equal the
        // default exactly.
        const QRegularExpression line("^;?" + QRegularExpression::escape(s.key) + "=(.*)$",
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << s.key.toStdString();
        EXPECT_EQ(match.captured(1), s.defaultValue) << s.key.toStdString();
    }
}
