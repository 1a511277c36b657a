/*
 * Tests the Analytics recorder, which ignores events until started and then appends each one as a
 * line to a file under the data root with mode 0600, starting with its own "start" event.
 * recordedEvents reads back only the newest maxEvents, while trimming of the file itself is
 * checked separately. SetUp and TearDown stop it, so each test begins unstarted.
 */
#include "storage/Analytics.h"

#include "FileMode.h"
#include "YarroTest.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class AnalyticsTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        Analytics::stop();
    }
    void TearDown() override
    {
        Analytics::stop();
        YarroTest::TearDown();
    }
    static QStringList eventNames()
    {
        QStringList names;
        for (const QJsonObject& event : Analytics::recordedEvents())
            names.append(event["event"].toString());
        return names;
    }
};

TEST_F(AnalyticsTest, RecordsLocallyOnlyOnceStarted)
{
    Analytics::event("before");
    EXPECT_FALSE(Analytics::isStarted());
    // An event before start writes nothing, and not even the file is created.
    EXPECT_FALSE(QFile::exists(Analytics::eventsFilePath()));

    Analytics::startWithAppKey("e82e6ace006063d90a829bfc");
    Analytics::event("play", {{"contentId", "1001"}});
    EXPECT_EQ(eventNames(), (QStringList{"start", "play"}));
    EXPECT_EQ(Analytics::recordedEvents().last()["attributes"].toObject()["contentId"].toString(), "1001");
    EXPECT_TRUE(Analytics::eventsFilePath().startsWith(dataRoot()));
    EXPECT_EQ(fileMode(Analytics::eventsFilePath()), 0600);

    QFile file(Analytics::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("e82e6ace006063d90a829bfc")) << "the app key stays out of the file";
}

TEST_F(AnalyticsTest, KeepsTheNewestEvents)
{
    Analytics::startWithAppKey("k");
    // Together with the start event this makes maxEvents + 6 entries. The read-back keeps the
    // newest maxEvents, so start and e0 to e4 drop and the list runs from e5 to e(maxEvents + 4).
    for (int i = 0; i < Analytics::maxEvents + 5; ++i)
        Analytics::event(QString("e%1").arg(i));
    const QStringList names = eventNames();
    ASSERT_EQ(names.size(), Analytics::maxEvents);
    EXPECT_EQ(names.first(), "e5");
    EXPECT_EQ(names.last(), QString("e%1").arg(Analytics::maxEvents + 4));

    // The file itself is cut back once it holds twice as many.
    for (int i = Analytics::maxEvents + 5; i < 2 * Analytics::maxEvents; ++i)
        Analytics::event(QString("e%1").arg(i));
    QFile file(Analytics::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), Analytics::maxEvents);
    EXPECT_EQ(eventNames().last(), QString("e%1").arg(2 * Analytics::maxEvents - 1));
    // The file is rewritten when trimmed, and the rewrite keeps mode 0600.
    EXPECT_EQ(fileMode(Analytics::eventsFilePath()), 0600);
}

TEST_F(AnalyticsTest, UnreadableLinesAreSkipped)
{
    Analytics::startWithAppKey("k");
    QFile file(Analytics::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A line that isn't JSON and one that parses as an array rather than an object are both
    // skipped on read-back, while later events still append after them.
    file.write("{not json\n[1,2]\n");
    file.close();
    Analytics::event("next");
    EXPECT_EQ(eventNames(), (QStringList{"start", "next"}));
}

} // namespace
