// Addresses, bodies and reply reading of the live-TV portal and the regional live source.
#include "LivePortal.h"

#include "Json.h"
#include "YarroTest.h"
#include "time/ManualClock.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

class LivePortalTest : public YarroTest
{
};

QJsonValue reply(const char* json)
{
    return Json::read(QByteArray(json));
}

TEST_F(LivePortalTest, AddressesComeFromTheSettings)
{
    // Out of the box: the local stand-in on the portal's port and contexts.
    EXPECT_EQ(LivePortal::guestLoginUrl(), QStringLiteral("http://127.0.0.1:8080/UPORTAL/guestLogin"));
    // guestLogin sits under the user context (UPORTAL), while tvPlay, currentEventList and
    // channelList sit under the EPG context (EPGPORTAL). Each path is added after a slash.
    EXPECT_EQ(LivePortal::tvPlayUrl(), QStringLiteral("http://127.0.0.1:8080/EPGPORTAL/tvPlay"));
    EXPECT_EQ(LivePortal::currentEventListUrl(), QStringLiteral("http://127.0.0.1:8080/EPGPORTAL/currentEventList"));
    EXPECT_EQ(LivePortal::channelListUrl(), QStringLiteral("http://127.0.0.1:8080/EPGPORTAL/channelList"));

    setSetting("LivePortalUserUrl", "http://portal.example:9000/U");
    setSetting("LivePortalEpgUrl", "http://portal.example:9000/E");
    // LiveSourceUrl is only the base of both south addresses below; the fixed /Plazo/... page and
    // its query are added to it.
    setSetting("LiveSourceUrl", "http://south.example");
    EXPECT_EQ(LivePortal::guestLoginUrl(), QStringLiteral("http://portal.example:9000/U/guestLogin"));
    EXPECT_EQ(LivePortal::tvPlayUrl(), QStringLiteral("http://portal.example:9000/E/tvPlay"));

    // The channel id as the integer value of its text; the day as yyyy-MM-dd.
    struct Case
    {
        QJsonValue id;
        int query;
    };
    // "0123" gives 123, the number 123 passes as is, and "12ab" stops at the first non-digit and
    // gives 12. "ab" and an undefined value give 0, so an unreadable id still yields an address,
    // never none.
    for (const Case& c : {Case{QJsonValue("0123"), 123}, Case{QJsonValue(123), 123}, Case{QJsonValue("12ab"), 12},
                          Case{QJsonValue("ab"), 0}, Case{QJsonValue(QJsonValue::Undefined), 0}}) {
        EXPECT_EQ(LivePortal::southSourceUrl(c.id),
                  QStringLiteral("http://south.example/Plazo/ToFerova_LiveSource.jsp?channelId=%1").arg(c.query));
        // The day is written as yyyy-MM-dd, so 3 June 2016 becomes 2016-06-03 in both addresses.
        EXPECT_EQ(LivePortal::southProgramUrl(c.id, QDate(2016, 6, 3)),
                  QStringLiteral("http://south.example/Plazo/ToFerova_LiveProgram.jsp?channelId=%1&dateTime=2016-06-03")
                      .arg(c.query));
    }

    // Today is the date in the device's time zone, also where UTC has another one.
    struct Day
    {
        QDateTime now;
        QDate today;
    };
    // The readings are the last local minute of a year, 07:00 at UTC+8 (still 2 June in UTC) and
    // 20:00 at UTC-7 (already 4 June in UTC). Each must give the date as written in its own zone,
    // never the UTC date.
    for (const Day& d : {Day{QDateTime(QDate(2016, 12, 31), QTime(23, 59)), QDate(2016, 12, 31)},
                         Day{QDateTime(QDate(2016, 6, 3), QTime(7, 0), QTimeZone(8 * 3600)), QDate(2016, 6, 3)},
                         Day{QDateTime(QDate(2016, 6, 3), QTime(20, 0), QTimeZone(-7 * 3600)), QDate(2016, 6, 3)}}) {
        // The ISO text carries the offset, so a failure names which reading broke.
        SCOPED_TRACE(d.now.toString(Qt::ISODate).toStdString());
        // today() reads this manual clock, so its result depends only on the value set here.
        clock().setCurrentDateTime(d.now);
        EXPECT_EQ(LivePortal::today(), d.today);
    }
}

TEST_F(LivePortalTest, BodiesCarryTextsAndTheIdInItsOwnType)
{
    // The guest body has exactly one key. Only the 36-character length of its deviceID is pinned,
    // not its content.
    const QJsonObject guest = LivePortal::guestLoginBody();
    EXPECT_EQ(guest.keys(), QStringList{"deviceID"});
    EXPECT_EQ(guest.value("deviceID").toString().size(), 36);

    // The id keeps its JSON type: a number stays a number, and text "601" stays text. The fixed
    // fields are always texts ("1", "100", "2").
    EXPECT_EQ(LivePortal::tvPlayBody("tok", QJsonValue(601)),
              (QJsonObject{{"token", "tok"}, {"id", 601}, {"terminal_type", "1"}}));
    EXPECT_EQ(LivePortal::tvPlayBody("tok", QJsonValue("601")).value("id"), QJsonValue("601"));
    EXPECT_EQ(LivePortal::currentEventListBody(QJsonValue("5")),
              (QJsonObject{{"id", "5"}, {"terminal_type", "1"}, {"count", "100"}}));
    EXPECT_EQ(LivePortal::channelListBody("tok"),
              (QJsonObject{{"token", "tok"}, {"terminal_type", "1"}, {"lookbackFlag", "2"}, {"type", ""}}));
}

TEST_F(LivePortalTest, TheTokenIsANonEmptyText)
{
    // Only a non-empty string counts. An empty, null, numeric or array token, a missing key, a
    // top-level array and an undefined value all give nullopt.
    EXPECT_EQ(LivePortal::tokenOf(reply(R"({"token":"abc"})")), QStringLiteral("abc"));
    for (const char* json : {R"({"token":""})", R"({"token":null})", R"({"token":17})", R"({"token":["a"]})", "{}",
                             "[]", R"(["token"])"})
        EXPECT_EQ(LivePortal::tokenOf(reply(json)), std::nullopt) << json;
    EXPECT_EQ(LivePortal::tokenOf(QJsonValue(QJsonValue::Undefined)), std::nullopt);
}

TEST_F(LivePortalTest, APlayReplyCountsOnlyWithAWebPlayLink)
{
    const auto info = LivePortal::playInfoOf(reply(R"({"serviceinfo":{"name":"CCTV-1","playLink":"http://a/m.m3u8"}})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, QStringLiteral("CCTV-1"));
    EXPECT_EQ(info->playLink, QStringLiteral("http://a/m.m3u8"));
    // A missing name reads as none.
    EXPECT_EQ(LivePortal::playInfoOf(reply(R"({"serviceinfo":{"name":null,"playLink":"https://a/m"}})"))->name, QString());

    // No info when serviceinfo is not an object or playLink is missing, null, not text or empty.
    // The same holds when the link has a non-web scheme or the whole reply is wrapped in an array.
    for (const char* json : {R"({"serviceinfo":{}})", R"({"serviceinfo":[]})", R"({"serviceinfo":"x"})", "{}",
                             R"({"serviceinfo":{"name":"n"}})", R"({"serviceinfo":{"playLink":null}})",
                             R"({"serviceinfo":{"playLink":42}})", R"({"serviceinfo":{"playLink":["http://a"]}})",
                             R"({"serviceinfo":{"playLink":"file:///etc/passwd"}})",
                             R"({"serviceinfo":{"playLink":"av://lavfi:testsrc"}})",
                             R"({"serviceinfo":{"playLink":""}})", R"([{"serviceinfo":{"playLink":"http://a"}}])"})
        EXPECT_FALSE(LivePortal::playInfoOf(reply(json))) << json;
}

TEST_F(LivePortalTest, ProgrammeGuidesReadAsRowsOrNone)
{
    // The rows come from servicelist, then serviceinfo, then epginfo. The second event lacks both
    // times yet still makes a row, so two rows come out.
    const auto rows = LivePortal::portalProgrammeOf(reply(
        R"({"servicelist":[{"serviceinfo":[{"epginfo":[{"eventName":"新闻","startTime":"19:00","endTime":"19:30"},
        {"eventName":"天气"}]}]}]})"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].liveListEventName, QStringLiteral("新闻"));
    EXPECT_EQ(rows[0].liveListStartTime, QStringLiteral("19:00"));

    // Any break in that nesting gives an empty list, never an error: a missing key, a wrong type,
    // null or an empty array.
    for (const char* json : {"{}", R"({"servicelist":[]})", R"({"servicelist":{}})", R"({"servicelist":[{}]})",
                             R"({"servicelist":[{"serviceinfo":[]}]})", R"({"servicelist":[{"serviceinfo":{}}]})",
                             R"({"servicelist":[{"serviceinfo":[{}]}]})", R"({"servicelist":[{"serviceinfo":[{"epginfo":null}]}]})",
                             R"({"servicelist":[{"serviceinfo":[{"epginfo":[]}]}]})", R"({"servicelist":[null]})",
                             R"({"servicelist":"x"})"})
        EXPECT_TRUE(LivePortal::portalProgrammeOf(reply(json)).isEmpty()) << json;

    // The south guide is a top-level array, and its description becomes the event name. Full
    // "yyyy-MM-dd HH:mm:ss" times are cut to HH:mm, so "2016-06-03 19:30:00" gives 19:30.
    const auto south = LivePortal::southProgrammeOf(
        reply(R"([{"description":"晚间新闻","channelId":"9","startTime":"2016-06-03 19:30:00","endTime":"2016-06-03 20:05:00"}])"));
    ASSERT_EQ(south.size(), 1);
    EXPECT_EQ(south[0].liveListEventName, QStringLiteral("晚间新闻"));
    EXPECT_EQ(south[0].liveListStartTime, QStringLiteral("19:30"));
    EXPECT_EQ(south[0].liveListEndTime, QStringLiteral("20:05"));
    // Only a top-level array is read; an object, even one holding an array, yields no rows.
    for (const char* json : {"[]", "{}", R"({"a":[1]})"})
        EXPECT_TRUE(LivePortal::southProgrammeOf(reply(json)).isEmpty()) << json;
    EXPECT_TRUE(LivePortal::southProgrammeOf(QJsonValue(QJsonValue::Undefined)).isEmpty());
}

TEST_F(LivePortalTest, ARegionalStreamNeedsAWebAddress)
{
    // The address is kept exactly as sent, with its leading space and trailing newline. The
    // web-address check accepts that padding, but southSourceOf does not trim it away.
    const auto source = LivePortal::southSourceOf(reply(R"({"channelName":"南方卫视","H_resUrl":" http://s/live.m3u8\n"})"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->channelName, QStringLiteral("南方卫视"));
    EXPECT_EQ(source->address, QStringLiteral(" http://s/live.m3u8\n"));
    // There is no source when H_resUrl is missing, null or not text, names a non-web scheme, or is
    // a bare path. An array reply also gives none.
    for (const char* json : {"{}", "[]", R"({"channelName":"x"})", R"({"H_resUrl":null})", R"({"H_resUrl":7})",
                             R"({"H_resUrl":"edl://x"})", R"({"H_resUrl":"/etc/passwd"})", R"(["H_resUrl"])"})
        EXPECT_FALSE(LivePortal::southSourceOf(reply(json))) << json;
}

TEST_F(LivePortalTest, PortalChannelListsJoinEveryServiceInOrder)
{
    // Channels from every servicelist entry are joined in order. The entry whose serviceinfo is
    // null and the bare 7 add nothing, so three channels come out.
    const auto channels = LivePortal::portalChannelsOf(reply(
        R"({"servicelist":[{"serviceinfo":[{"id":"601","name":"a"},{"id":"602","name":"b"}]},
        {"serviceinfo":[{"id":631,"name":"c"}]},{"serviceinfo":null},7]})"));
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[0].channelId, QStringLiteral("601"));
    // channelIdJson keeps the id's own JSON type, so the third channel keeps the number 631.
    EXPECT_EQ(channels[2].channelIdJson, QJsonValue(631));
    // A servicelist that is an object rather than an array yields no channels.
    EXPECT_TRUE(LivePortal::portalChannelsOf(reply(R"({"servicelist":{}})")).isEmpty());
}

} // namespace
