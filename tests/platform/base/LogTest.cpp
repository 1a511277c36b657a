#include "LogCapture.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

TEST(LogTest, DebugLinesAreOffUntilAskedForAndTheTickStaysOffWithVerbose)
{
    const auto writeEach = [] {
        yLog() << "a debug line";
        yTick() << "a tick line";
        yWarn() << "a warning";
    };
    {
        LogCapture log(LogCapture::Lines::AsConfigured);
        writeEach();
        EXPECT_EQ(log.text(), "a warning");
    }
    {
        LogCapture log(LogCapture::Lines::AsConfigured);
        Log::setVerbose(true);
        writeEach();
        Log::setVerbose(false);
        yLog() << "after";
        EXPECT_EQ(log.text(), "a debug line\na warning");
    }
    {
        // The tick has a rule of its own.
        LogCapture log(LogCapture::Lines::AsConfigured);
        QLoggingCategory::setFilterRules(QStringLiteral("yarro.tick.debug=true"));
        writeEach();
        Log::setVerbose(false);
        EXPECT_EQ(log.text(), "a tick line\na warning");
    }
}

TEST(LogTest, AnExcerptIsOneShortLine)
{
    const QString megabyte(1024 * 1024, u'x');
    const QString limit(Log::excerptLength, u'y');
    // U+1F4FA: two UTF-16 units, the first of them where the text is cut.
    const QString tv = QString(Log::excerptLength - 1, u'z') + QString::fromUtf8("\U0001F4FA") + "tail";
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
        {"a pair at the cut", tv,
         QString(Log::excerptLength - 1, u'z') + QString("… (%1 characters)").arg(Log::excerptLength + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = Log::excerpt(c.text);
        EXPECT_TRUE(shown == c.expected) << shown.left(400).toStdString();
    }

    // A reply of a megabyte: its start, as compact JSON, and its size.
    const QJsonObject reply{{"datas", QJsonArray{QJsonObject{{"name", megabyte}}}}, {"status", 0}};
    const QString line = Log::excerpt(reply);
    EXPECT_TRUE(line.startsWith("{\"datas\":[{\"name\":\"xxx")) << line.toStdString();
    EXPECT_LE(line.size(), Log::excerptLength + 30) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" characters)")) << line.toStdString();
    EXPECT_EQ(Log::excerpt(QJsonArray{1, 2}), "[1,2]");
    for (const QJsonValue& none : {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue(3)})
        EXPECT_EQ(Log::excerpt(none), "(none)");
}
