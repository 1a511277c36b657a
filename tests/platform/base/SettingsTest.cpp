/*
 * Checks Settings, one shared store of key-value settings. It covers loading a file or text and
 * the caller's fallback for missing or empty values. It also covers clearing everything when a
 * load fails, choosing which file to read, and reading INI text as QSettings does. The store is
 * global, so each test first loads what it needs into it. The fixture gives each test a temporary
 * directory for its files. The last test compares Settings with QSettings on the table's texts and
 * on seed files.
 */
#include "YarroTest.h"
#include "base/Settings.h"
#include "window/Screen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QVariant>

class SettingsTest : public YarroTest
{
protected:
    // Writes the bytes unchanged into the temporary directory and returns the full path; a failed
    // open is reported, but the path is still returned.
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
    // An empty value counts as absent, so the caller's fallback comes back just as for a missing
    // key.
    EXPECT_EQ(Settings::instance().value("Empty", "fallback"), "fallback");
    EXPECT_EQ(Settings::instance().value("Missing", "fallback"), "fallback");
    // Screen takes its size from the loaded settings, so '480x320' becomes 480 by 320.
    EXPECT_EQ(Screen::landscapeSize(), QSizeF(480, 320));

    // Removing the key sends Screen back to its default size.
    Settings::instance().remove("ScreenSize");
    EXPECT_EQ(Screen::landscapeSize(), Screen::defaultSize());
}

TEST_F(SettingsTest, AMissingOrUnreadableFileSetsNothing)
{
    ASSERT_EQ(Settings::instance().load(writeFile("a.conf", "ScreenSize=480x320\n")), Settings::LoadResult::Loaded);
    // A missing file is reported as Missing and also clears what the earlier load set.
    EXPECT_EQ(Settings::instance().load(m_dir.path() + "/none.conf"), Settings::LoadResult::Missing);
    EXPECT_FALSE(Settings::instance().contains("ScreenSize"));

    ASSERT_EQ(Settings::instance().load(writeFile("b.conf", "ScreenSize=480x320\n")), Settings::LoadResult::Loaded);
    QDir(m_dir.path()).mkdir("folder.conf");
    // A directory cannot be read as a file; that is reported as Unreadable and again clears the
    // keys.
    EXPECT_EQ(Settings::instance().load(m_dir.path() + "/folder.conf"), Settings::LoadResult::Unreadable);
    EXPECT_FALSE(Settings::instance().contains("ScreenSize"));
}

TEST_F(SettingsTest, TheFileNamedOnTheCommandLineThenInTheEnvironmentThenTheUsersOwn)
{
    // The variable is saved here and restored at the end so other tests see it unchanged.
    const QByteArray saved = qgetenv("YARRO_CONFIG");
    qunsetenv("YARRO_CONFIG");
    // With no path given and no variable set, the per-user default is used and chosen is false. A
    // variable or a given path sets chosen, and a given path wins over the variable.
    const Settings::Source byDefault = Settings::source({});
    EXPECT_EQ(byDefault.path, Settings::defaultPath());
    EXPECT_FALSE(byDefault.chosen);
    EXPECT_TRUE(Settings::defaultPath().endsWith("/yarro/yarro.conf"));

    qputenv("YARRO_CONFIG", "/env/yarro.conf");
    const Settings::Source fromEnv = Settings::source({});
    EXPECT_EQ(fromEnv.path, "/env/yarro.conf");
    EXPECT_TRUE(fromEnv.chosen);
    const Settings::Source given = Settings::source("/given.conf");
    EXPECT_EQ(given.path, "/given.conf");
    EXPECT_TRUE(given.chosen);
    qputenv("YARRO_CONFIG", saved);
}

namespace {

// What QSettings makes of the same file: every key, with its value as Settings keeps it.
QList<std::pair<QString, QString>> readByQSettings(const QString& path)
{
    QList<std::pair<QString, QString>> values;
    QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        // An empty key gets no value rather than being read. A value QSettings splits at commas
        // into a list is joined back with ',' to match the single string Settings keeps, so 'x, y
        // ,z' compares as 'x,y,z'.
        const QVariant v = key.isEmpty() ? QVariant() : file.value(key);
        values.append({key, v.typeId() == QMetaType::QStringList ? v.toStringList().join(',') : v.toString()});
    }
    return values;
}

// Every key Settings holds, in its order, with '(empty)' for a key whose value is absent or empty.
QList<std::pair<QString, QString>> held()
{
    QList<std::pair<QString, QString>> values;
    for (const QString& key : Settings::instance().keys())
        values.append({key, Settings::instance().value(key, QStringLiteral("(empty)"))});
    return values;
}

struct IniCase
{
    const char* text;
    QList<std::pair<QString, QString>> values; // every key, in order; "(empty)" for no value
};

const QList<IniCase>& iniCases()
{
    // Rows cover line endings and trimming, comments after ';', quoting, and spaces dropped around
    // comma-separated items. They also cover hex and octal backslash escapes, continued lines,
    // [General] and [%General] sections, and percent-escaped keys. The rest cover '@' values that
    // are not strings becoming empty, invalid UTF-8, a byte-order mark, a repeated key where the
    // last wins, and broken lines.
    static const QList<IniCase> cases = {
        {"a=1\r\nb = two words \n", {{"a", "1"}, {"b", "two words"}}},
        {"; a comment\na=1 ; a note\nb=\"x;y\"\n", {{"a", "1"}, {"b", "x;y"}}},
        {"a=\"x,y\"\nb=x, y ,z \nc = \" x \" \n", {{"a", "x,y"}, {"b", "x,y,z"}, {"c", " x "}}},
        {"a=x\\ty\nb=\\x41\\101q\nc=1\\\n2\nd=\\x4  \n", {{"a", "x\ty"}, {"b", "AAq"}, {"c", "12"}, {"d", "\x04"}}},
        {"e=\"multi\nline\"\n", {{"e", "multi\nline"}}},
        {"[General]\na=1\n[a]\nb=2\n[%General]\nc=3\n", {{"General/c", "3"}, {"a", "1"}, {"a/b", "2"}}},
        // Sections are read in the order of their names, a repeated one where it was first.
        {"[a]\nb=2\n[General]\na/b=1\n", {{"a/b", "2"}}},
        {"[b]\nk=1\n[a]\nk=2\n[b]\nk=3\n", {{"a/k", "2"}, {"b/k", "3"}}},
        {"%U00E9=1\n\xc3\xa9x=\xc3\xa9\na\\b=1\n%41=x\n", {{"A", "x"}, {"a/b", "1"}, {"\u00e9", "1"}, {"\u00e9x", "\u00e9"}}},
        {"a=@@x\nb=@Invalid()\nc=@x,b\nd=@String(s)\ne=@Size(1 2)\n",
         {{"a", "@x"}, {"b", "(empty)"}, {"c", "(empty)"}, {"d", "s"}, {"e", "(empty)"}}},
        {"\xef\xbb\xbf" "a=1\na=2\nb=\xc3\n", {{"a", "2"}, {"b", "(empty)"}}},
        // A byte-order mark starts the first line: the white space after it is part of the key.
        {"\xef\xbb\xbf\ta=1\n", {{"\ta", "1"}}},
        {"[a]\n/b=1\n[broken\nc=2\nno equals sign\n", {{"a//b", "(empty)"}, {"broken/c", "2"}}},
    };
    return cases;
}

} // namespace

TEST_F(SettingsTest, TheTextOfAFileReadsAsQtsIniFormat)
{
    // Each row is read both from text and from a written file, and both ways must hold the same
    // keys and values.
    for (const IniCase& c : iniCases()) {
        SCOPED_TRACE(c.text);
        Settings::instance().loadText(c.text);
        EXPECT_EQ(held(), c.values);
        ASSERT_EQ(Settings::instance().load(writeFile("case.conf", c.text)), Settings::LoadResult::Loaded);
        EXPECT_EQ(held(), c.values);
    }
}

TEST_F(SettingsTest, TheTextOfAFileReadsAsQSettingsReadsTheFile)
{
    QList<QByteArray> texts;
    for (const IniCase& c : iniCases())
        texts.append(c.text);
    // YARRO_SOURCE_DIR is a macro naming the source directory; seed files ending in .hex hold hex
    // text that is decoded to bytes first.
    QDirIterator seeds(YARRO_SOURCE_DIR "/fuzz/seeds/settings_file", QDir::Files);
    while (seeds.hasNext()) {
        QFile seed(seeds.next());
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        texts.append(seed.fileName().endsWith(".hex") ? QByteArray::fromHex(seed.readAll()) : seed.readAll());
    }
    // Fails when no seed file was found, as the table alone would then be all that is compared.
    ASSERT_GT(texts.size(), iniCases().size());

    int n = 0;
    for (const QByteArray& text : texts) {
        // The trace percent-encodes the bytes so control and invalid bytes show in a readable
        // form.
        SCOPED_TRACE(text.toPercentEncoding().toStdString());
        // A name of its own for each: QSettings keeps what it read of a file by its name.
        const QString path = writeFile(QStringLiteral("same-%1.conf").arg(++n), text);
        const QList<std::pair<QString, QString>> expected = readByQSettings(path);
        Settings::instance().loadText(text);
        // Unlike held(), no '(empty)' fallback is given, matching readByQSettings, where an absent
        // value becomes an empty string.
        QList<std::pair<QString, QString>> values;
        for (const QString& key : Settings::instance().keys())
            values.append({key, Settings::instance().value(key)});
        EXPECT_EQ(values, expected);
    }
}
