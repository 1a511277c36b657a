/*
 * Checks how Settings loads a file and reports the result, how callers' fallbacks fill in for
 * empty or absent keys, and in which order the file to read is chosen. Screen::landscapeSize is
 * checked alongside after each load or removal, which shows that it reads the ScreenSize setting
 * as it currently stands.
 */
#include "Screen.h"
#include "Settings.h"
#include "YarroTest.h"

#include <QDir>
#include <QFile>

class SettingsTest : public YarroTest
{
protected:
    // Writes the text into the fixture's temporary folder and returns the path. A failed open is
    // recorded as a test failure, but the test goes on.
    QString writeFile(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(SettingsTest, ValuesOfTheFileWithTheCallersDefaults)
{
    const QString path = writeFile("custom.conf", "ApiBaseUrl=http://example.test:8090/a,b\nScreenSize=480x320\nEmpty=\n");
    ASSERT_EQ(Settings::instance().load(path), Settings::LoadResult::Loaded);
    EXPECT_EQ(Settings::instance().path(), path);
    EXPECT_EQ(Settings::instance().value("ApiBaseUrl"), "http://example.test:8090/a,b"); // a comma is text
    EXPECT_EQ(Settings::instance().value("Empty", "fallback"), "fallback");
    EXPECT_EQ(Settings::instance().value("Missing", "fallback"), "fallback");
    EXPECT_EQ(Screen::landscapeSize(), QSizeF(480, 320));

    // Removing the key puts Screen back at its default size, so the size is read from the current
    // settings and not kept from the load.
    Settings::instance().remove("ScreenSize");
    EXPECT_EQ(Screen::landscapeSize(), Screen::defaultSize());
}

TEST_F(SettingsTest, AMissingOrUnreadableFileSetsNothing)
{
    // Each failed load comes after a successful one. This shows that a Missing or an Unreadable
    // result also clears the values that were loaded before it.
    ASSERT_EQ(Settings::instance().load(writeFile("a.conf", "ScreenSize=480x320\n")), Settings::LoadResult::Loaded);
    EXPECT_EQ(Settings::instance().load(m_dir.path() + "/none.conf"), Settings::LoadResult::Missing);
    EXPECT_FALSE(Settings::instance().contains("ScreenSize"));

    ASSERT_EQ(Settings::instance().load(writeFile("b.conf", "ScreenSize=480x320\n")), Settings::LoadResult::Loaded);
    // A folder that carries a file's name cannot be read as a file, so the load gives Unreadable
    // rather than Missing.
    QDir(m_dir.path()).mkdir("folder.conf");
    EXPECT_EQ(Settings::instance().load(m_dir.path() + "/folder.conf"), Settings::LoadResult::Unreadable);
    EXPECT_FALSE(Settings::instance().contains("ScreenSize"));
}

TEST_F(SettingsTest, TheFileNamedOnTheCommandLineThenInTheEnvironmentThenTheUsersOwn)
{
    // YARRO_CONFIG is saved here and restored at the end, so that later tests see the environment
    // they started with.
    const QByteArray saved = qgetenv("YARRO_CONFIG");
    qunsetenv("YARRO_CONFIG");
    // With no path given and no variable set, the user's default path is used and chosen is false.
    // Either the variable or a given path sets chosen.
    const Settings::Source byDefault = Settings::source({});
    EXPECT_EQ(byDefault.path, Settings::defaultPath());
    EXPECT_FALSE(byDefault.chosen);
    EXPECT_TRUE(Settings::defaultPath().endsWith("/yarro/yarro.conf"));

    qputenv("YARRO_CONFIG", "/env/yarro.conf");
    const Settings::Source fromEnv = Settings::source({});
    EXPECT_EQ(fromEnv.path, "/env/yarro.conf");
    EXPECT_TRUE(fromEnv.chosen);
    // The given path wins over YARRO_CONFIG, which is still set at this point.
    const Settings::Source given = Settings::source("/given.conf");
    EXPECT_EQ(given.path, "/given.conf");
    EXPECT_TRUE(given.chosen);
    qputenv("YARRO_CONFIG", saved);
}
