/*
 * Checks the program's logging. It covers which debug, tick and warning lines pass with and
 * without verbose mode, and how Log::excerpt shortens any text or JSON value to one line. It also
 * covers what Log::handledLine returns for the program's own categories and for library messages.
 * Verbose mode is global, so the tests set it back to false when done.
 */
#include "LogCapture.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

TEST(LogTest, DebugLinesAreOffUntilAskedForAndTheTickStaysOffWithVerbose)
{
    // One line of each kind, so each block shows which kinds pass under its settings.
    const auto writeEach = [] {
        yLog() << "a debug line";
        yTick() << "a tick line";
        yWarn() << "a warning";
    };
    {
        // With nothing turned on only the warning is captured: debug and tick lines are off by
        // default.
        LogCapture log(LogCapture::Lines::AsConfigured);
        writeEach();
        EXPECT_EQ(log.text(), "a warning");
    }
    {
        LogCapture log(LogCapture::Lines::AsConfigured);
        Log::setVerbose(true);
        writeEach();
        // Turning verbose off again stops the debug line written afterwards, so 'after' is absent;
        // the tick line stays out even while verbose is on.
        Log::setVerbose(false);
        yLog() << "after";
        EXPECT_EQ(log.text(), "a debug line\na warning");
    }
    {
        // The tick has a rule of its own.
        LogCapture log(LogCapture::Lines::AsConfigured);
        // A filter rule for the yarro.tick category alone lets tick lines through while ordinary
        // debug lines stay off.
        QLoggingCategory::setFilterRules(QStringLiteral("yarro.tick.debug=true"));
        writeEach();
        Log::setVerbose(false);
        EXPECT_EQ(log.text(), "a tick line\na warning");
    }
}

TEST(LogTest, AnExcerptIsOneShortLine)
{
    const QString megabyte(1024 * 1024, u'x');
    // A text exactly excerptLength long is the longest left uncut.
    const QString limit(Log::excerptLength, u'y');
    // U+1F4FA: two UTF-16 units, the first of them where the text is cut.
    const QString tv = QString(Log::excerptLength - 1, u'z') + QString::fromUtf8("\U0001F4FA") + "tail";
    // A cut text keeps its first excerptLength characters and adds '… (N characters)' with the
    // full length. Each line break character and tab becomes one space, so "\r\n" gives two.
    // Direction, zero-width and byte-order-mark characters become spaces too.
    const struct
    {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"short", "----:{\"status\":0}", "----:{\"status\":0}"},
        {"empty", "", ""},
        {"line breaks", "a\nb\r\nc\td", "a b  c d"},
        {"at the limit", limit, limit},
        {"one past the limit", limit + "y", limit + QString("… (%1 characters)").arg(Log::excerptLength + 1)},
        {"a megabyte", megabyte, QString(Log::excerptLength, u'x') + "… (1048576 characters)"},
        // Characters that reorder or hide what follows them on a terminal.
        {"bidi and zero-width", QString::fromUtf8("a\u202Eb\u200Bc\u200Fd\u2066e\u2069f\u200Dg\u202Ah\uFEFFi"),
         "a b c d e f g h i"},
        {"each of them", QString::fromUtf8("\u200B\u200C\u200D\u200E\u200F\u202A\u202B\u202C\u202D\u202E"
                                           "\u2066\u2067\u2068\u2069"),
         QString(14, u' ')},
        {"a pair at the cut", tv,
         QString(Log::excerptLength - 1, u'z') + QString("… (%1 characters)").arg(Log::excerptLength + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In 'a pair at the cut' the emoji's first unit would be the last kept character, so the
        // cut falls one earlier. The count, excerptLength + 5, includes its two units and the four
        // of 'tail'.
        const QString shown = Log::excerpt(c.text);
        // Compared with == rather than EXPECT_EQ so a failure prints at most 400 characters
        // instead of a megabyte.
        EXPECT_TRUE(shown == c.expected) << shown.left(400).toStdString();
    }

    // A reply of a megabyte: its start, as compact JSON, and its size.
    const QJsonObject reply{{"datas", QJsonArray{QJsonObject{{"name", megabyte}}}}, {"status", 0}};
    // A JSON object is written as compact text and then cut like any text, so its end carries the
    // same count note.
    const QString line = Log::excerpt(reply);
    EXPECT_TRUE(line.startsWith("{\"datas\":[{\"name\":\"xxx")) << line.toStdString();
    // The bound leaves room for the cut text plus the '… (N characters)' note.
    EXPECT_LE(line.size(), Log::excerptLength + 30) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" characters)")) << line.toStdString();
    EXPECT_EQ(Log::excerpt(QJsonArray{1, 2}), "[1,2]");
    // Values that are neither an object nor an array, a plain number included, give '(none)'.
    for (const QJsonValue& none : {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue(3)})
        EXPECT_EQ(Log::excerpt(none), "(none)");
}

// With the program's handler, standard error carries the program's own lines; what the libraries
// write shows only while the debug lines are on, cut like any outside text; a fatal message
// always shows.
TEST(LogTest, TheHandlerWritesTheProgramsLinesAndTheLibrariesOnlyWhenVerbose)
{
    const QString megabyte(1 << 20, u'x');
    // Builds a message context with only the category set, as a logging call under that category
    // would.
    const auto line = [](QtMsgType type, const char* category, const QString& message) {
        const QMessageLogContext context(nullptr, 0, nullptr, category);
        return Log::handledLine(type, context, message);
    };
    struct Case
    {
        const char* name;
        QtMsgType type;
        const char* category;
        QString message;
        QString quiet;   // at the default level
        QString verbose; // with --verbose
    };
    // The verbose form of a library's megabyte: no prefix for the 'default' category, and cut as
    // Log::excerpt cuts it.
    const QString cut = QString(Log::excerptLength, u'x') + "… (1048576 characters)";
    // 'yarro' and categories under 'yarro.' are the program's own and show at both levels with
    // their prefix; 'yarrow' only shares letters and counts as a library. Library lines are empty
    // when quiet. With verbose, an embedded newline becomes a space, so a forged 'yarro:' stays
    // inside the library's one line.
    const QList<Case> cases{
        {"own warning", QtWarningMsg, "yarro", "No reply from http://a/", "yarro: No reply from http://a/",
         "yarro: No reply from http://a/"},
        {"own sub-category", QtWarningMsg, "yarro.tick", "w", "yarro.tick: w", "yarro.tick: w"},
        {"a decoder", QtWarningMsg, "default", "libpng error: Read Error", "", "libpng error: Read Error"},
        {"Qt's image reader", QtWarningMsg, "qt.gui.imageio.jpeg", "Corrupt JPEG data", "",
         "qt.gui.imageio.jpeg: Corrupt JPEG data"},
        {"the engine's set-up", QtInfoMsg, "qt.webenginecontext", "GL Type: disabled", "",
         "qt.webenginecontext: GL Type: disabled"},
        {"a name like ours", QtWarningMsg, "yarrow", "w", "", "yarrow: w"},
        {"a library's megabyte", QtCriticalMsg, "default", megabyte, "", cut},
        {"a library's line breaks", QtWarningMsg, "default", "a\nyarro: forged", "", "a yarro: forged"},
        {"fatal", QtFatalMsg, "default", "cannot go on", "cannot go on", "cannot go on"},
    };
    // Qt's own default.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    // Each row is formatted twice, quiet then verbose, under the pattern above, which adds
    // 'category: ' only for categories other than 'default'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::setVerbose(false);
        EXPECT_EQ(line(c.type, c.category, c.message).toStdString(), c.quiet.toStdString());
        Log::setVerbose(true);
        EXPECT_EQ(line(c.type, c.category, c.message).toStdString(), c.verbose.toStdString());
    }
    // Verbose is global, so the test leaves it off for the tests that follow.
    Log::setVerbose(false);
}
