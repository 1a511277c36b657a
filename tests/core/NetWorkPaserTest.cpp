/*
 * Tests NetWorkPaser, which turns parsed reply values into lists of model records. Each list
 * parser looks up one key of the reply object, skips elements that are not objects and copies
 * fields through Json::text, so a field stays absent unless the reply gave a text, number or
 * boolean. Channel and guide parsers choose their key names by a source type, where only the exact
 * text "south" picks the regional keys. Bad shapes give empty lists, except from the channel array
 * parser, which gives no list at all.
 */
#include "NetWorkPaser.h"

#include "Json.h"

#include <gtest/gtest.h>

namespace {

// Goes through Json::read so the parsers see exactly what a reply body turns into, undefined
// included.
QJsonValue reply(const char* json)
{
    return Json::read(QByteArray(json));
}

TEST(NetWorkPaserTest, ListsFromTheListKey)
{
    // The TV list reads "datas": cid, imgUrl, screenShotUrl and serieName land in the TV-prefixed
    // fields.
    const QJsonValue r = reply(R"({"status":0,"datas":[
        {"cid":"11","imgUrl":"http://i/1.jpg","screenShotUrl":"http://i/1w.jpg","serieName":"甲"},
        {"cid":"12"}]})");
    const QList<TVListModel> tv = NetWorkPaser::paseTVListByDic(r);
    ASSERT_EQ(tv.size(), 2);
    EXPECT_EQ(tv[0].TVcid, QStringLiteral("11"));
    EXPECT_EQ(tv[0].TVimgUrl, QStringLiteral("http://i/1.jpg"));
    EXPECT_EQ(tv[0].TVscreenShotUrl, QStringLiteral("http://i/1w.jpg"));
    EXPECT_EQ(tv[0].TVserieName, QStringLiteral("甲"));
    // An element with only cid: the other fields stay absent.
    EXPECT_EQ(tv[1].TVcid, QStringLiteral("12"));
    EXPECT_EQ(tv[1].TVimgUrl, std::nullopt);
    EXPECT_EQ(tv[1].TVserieName, std::nullopt);

    // The movie list also reads "datas" but maps cid to movieId and contentName to
    // movieContentName.
    const QJsonValue m = reply(R"({"datas":[{"cid":"7","imgUrl":"a","contentName":"片","playUrl":"p",
        "hplayUrl":"h","sdPlayUrl":"s","superPlayUrl":"u"}]})");
    const MovieListModel movie = NetWorkPaser::paseMovieListByDic(m).value(0);
    EXPECT_EQ(movie.movieId, QStringLiteral("7"));
    EXPECT_EQ(movie.movieImgUrl, QStringLiteral("a"));
    EXPECT_EQ(movie.movieContentName, QStringLiteral("片"));
    EXPECT_EQ(movie.moviePlayUrl, QStringLiteral("p"));
    EXPECT_EQ(movie.movieHplayUrl, QStringLiteral("h"));
    EXPECT_EQ(movie.movieSdPlayUrl, QStringLiteral("s"));
    EXPECT_EQ(movie.movieSuperPlayUrl, QStringLiteral("u"));

    // Episode lists read "episodes" instead of "datas", with field names equal to the keys.
    const QJsonValue d = reply(R"({"episodes":[{"cid":"e1","episodenum":"1","epsiodesOrder":"2",
        "fluencyUrl":"f","hplayUrl":"h","sdPlayUrl":"s","superPlayUrl":"u"}]})");
    const TVPlayUrlModel ep = NetWorkPaser::paseTVPlayUrlListByDic(d).value(0);
    EXPECT_EQ(ep.cid, QStringLiteral("e1"));
    EXPECT_EQ(ep.episodenum, QStringLiteral("1"));
    EXPECT_EQ(ep.epsiodesOrder, QStringLiteral("2"));
    EXPECT_EQ(ep.fluencyUrl, QStringLiteral("f"));
    EXPECT_EQ(ep.hplayUrl, QStringLiteral("h"));
    EXPECT_EQ(ep.sdPlayUrl, QStringLiteral("s"));
    EXPECT_EQ(ep.superPlayUrl, QStringLiteral("u"));

    const QJsonValue i = reply(R"({"datas":[{"cPlayUrl":"c","hPlayUrl":"h","logo":"l","name":"n",
        "sPlayUrl":"s","screenshot":"p","type":"t"}]})");
    // Live channels read "datas" too; cPlayUrl, hPlayUrl and sPlayUrl become liveCplayUrl,
    // liveHplayUrl and liveSplayUrl.
    const LiveIfoListModel ifo = NetWorkPaser::paseLiveChannelListByDic(i).value(0);
    EXPECT_EQ(ifo.liveCplayUrl, QStringLiteral("c"));
    EXPECT_EQ(ifo.liveHplayUrl, QStringLiteral("h"));
    EXPECT_EQ(ifo.liveLogo, QStringLiteral("l"));
    EXPECT_EQ(ifo.liveName, QStringLiteral("n"));
    EXPECT_EQ(ifo.liveSplayUrl, QStringLiteral("s"));
    EXPECT_EQ(ifo.liveScreenshot, QStringLiteral("p"));
    EXPECT_EQ(ifo.liveType, QStringLiteral("t"));
}

TEST(NetWorkPaserTest, NamedListsReadOnlyTheirOwnKey)
{
    const QJsonValue r = reply(R"({
        "recommendList":[{"contentId":"r1","contentName":"推荐","imgUrl":"i","screenShotUrl":"s"}],
        "watchingList":[{"contentId":"w1"},{"contentId":"w2"}],
        "videoDatas":[{"cid":"v","name":"n","imgUrl":"i","description":"d","videoType":"02"}]})");
    // The key is passed in, so one reply can hold several named lists and each call reads only its
    // own.
    const QList<HotListModel> recommend = NetWorkPaser::paseHotSecondListByDic(r, "recommendList");
    ASSERT_EQ(recommend.size(), 1);
    EXPECT_EQ(recommend[0].hotContentId, QStringLiteral("r1"));
    EXPECT_EQ(recommend[0].hotContentName, QStringLiteral("推荐"));
    EXPECT_EQ(recommend[0].hotImgUrl, QStringLiteral("i"));
    EXPECT_EQ(recommend[0].hotScreenShotUrl, QStringLiteral("s"));
    EXPECT_EQ(NetWorkPaser::paseHotSecondListByDic(r, "watchingList").size(), 2);

    const QList<TuijianListModel> t = NetWorkPaser::paseTuijianListByDic(r, "videoDatas");
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].TuijianCId, QStringLiteral("v"));
    EXPECT_EQ(t[0].TuijianName, QStringLiteral("n"));
    EXPECT_EQ(t[0].TuijianImgUrl, QStringLiteral("i"));
    EXPECT_EQ(t[0].TuijianDescription, QStringLiteral("d"));
    EXPECT_EQ(t[0].TuijianVideoType, QStringLiteral("02"));
    // Key lookup is exact: "videoData" finds nothing and gives an empty list.
    EXPECT_TRUE(NetWorkPaser::paseTuijianListByDic(r, "videoData").isEmpty());
}

TEST(NetWorkPaserTest, ListValuesThatAreNotListsGiveEmptyLists)
{
    // Every value under "datas" that is not a list, a missing key and a top-level array all give
    // an empty list rather than a failure.
    const char* replies[] = {
        R"({"datas":null})",
        R"({"status":0})",
        R"({"datas":[]})",
        R"({"datas":"text"})",
        R"({"datas":{"cid":"1"}})",
        R"({"datas":7})",
        R"([{"datas":[{"cid":"1"}]}])",  // a reply that is a list, not an object
    };
    for (const char* json : replies) {
        EXPECT_TRUE(NetWorkPaser::paseTVListByDic(reply(json)).isEmpty()) << json;
        EXPECT_TRUE(NetWorkPaser::paseMovieListByDic(reply(json)).isEmpty()) << json;
        EXPECT_TRUE(NetWorkPaser::paseLiveChannelListByDic(reply(json)).isEmpty()) << json;
    }
    // Undefined and an empty object, as a bad body would give, are empty too.
    EXPECT_TRUE(NetWorkPaser::paseTVListByDic(QJsonValue(QJsonValue::Undefined)).isEmpty());
    EXPECT_TRUE(NetWorkPaser::paseTVListByDic(QJsonObject()).isEmpty());
}

TEST(NetWorkPaserTest, ElementsKeepTheirOrderAndEqualElementsGiveEqualRecords)
{
    const QJsonValue r = reply(R"({"datas":[{"cid":"b"},{"cid":"a"},{"cid":"b"},"junk",null,[1],{"cid":"c"}]})");
    const QList<TVListModel> tv = NetWorkPaser::paseTVListByDic(r);
    // Of the seven elements the string, the null and the nested array are skipped, leaving four in
    // reply order.
    ASSERT_EQ(tv.size(), 4);  // elements that are not objects are skipped
    EXPECT_EQ(tv[0].TVcid, QStringLiteral("b"));
    EXPECT_EQ(tv[1].TVcid, QStringLiteral("a"));
    EXPECT_EQ(tv[3].TVcid, QStringLiteral("c"));
    // Equal elements give records that compare equal; differing cids do not.
    EXPECT_EQ(tv[0], tv[2]);
    EXPECT_FALSE(tv[0] == tv[1]);
}

TEST(NetWorkPaserTest, ValuesThatAreNotTextsAreHeldAsTextOrLeftAbsent)
{
    // Numbers and booleans become text by Json::text's rules, 123 as "123", true as "1", 2.5 as
    // "2.5"; null, objects and arrays leave the field absent.
    const QJsonValue r = reply(R"({"datas":[{"cid":123,"imgUrl":null,"screenShotUrl":{"u":1},
        "serieName":["x"]},{"cid":true,"serieName":2.5}]})");
    const QList<TVListModel> tv = NetWorkPaser::paseTVListByDic(r);
    ASSERT_EQ(tv.size(), 2);
    EXPECT_EQ(tv[0].TVcid, QStringLiteral("123"));
    EXPECT_EQ(tv[0].TVimgUrl, std::nullopt);
    EXPECT_EQ(tv[0].TVscreenShotUrl, std::nullopt);
    EXPECT_EQ(tv[0].TVserieName, std::nullopt);
    EXPECT_EQ(tv[1].TVcid, QStringLiteral("1"));
    EXPECT_EQ(tv[1].TVserieName, QStringLiteral("2.5"));
}

TEST(NetWorkPaserTest, ChannelListsBySource)
{
    // With the type exactly "south" the regional keys channelId, channelLogo, channelName and
    // screenshotUrl are read; id and name in the same element are ignored.
    const QJsonValue south = reply(R"([{"channelId":"s1","channelLogo":"l","channelName":"南方",
        "screenshotUrl":"p","id":"x","name":"x"}])");
    const auto s = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(south, QStringLiteral("south"));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->size(), 1);
    EXPECT_EQ(s->at(0).channelId, QStringLiteral("s1"));
    EXPECT_EQ(s->at(0).channelImageLink, QStringLiteral("l"));
    EXPECT_EQ(s->at(0).channelName, QStringLiteral("南方"));
    EXPECT_EQ(s->at(0).channelPosterLink, QStringLiteral("p"));
    // On this regional path the type given is stored as channelType.
    EXPECT_EQ(s->at(0).channelType, QStringLiteral("south"));

    const QJsonValue portal = reply(R"([{"id":"z1","imageLink":"l","name":"珠江","posterLink":"p",
        "channelId":"x"}])");
    // Any type but "south" exactly, none included, reads the portal keys.
    for (const std::optional<QString>& type : {std::optional<QString>("zhujiang"), std::optional<QString>("South"),
                                               std::optional<QString>(), std::optional<QString>("")}) {
        // "South" differs in case and is not the regional type; for every such type channelType is
        // set to "zhujiang", not to the type given.
        const auto z = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(portal, type);
        ASSERT_TRUE(z);
        ASSERT_EQ(z->size(), 1);
        EXPECT_EQ(z->at(0).channelId, QStringLiteral("z1"));
        EXPECT_EQ(z->at(0).channelImageLink, QStringLiteral("l"));
        EXPECT_EQ(z->at(0).channelName, QStringLiteral("珠江"));
        EXPECT_EQ(z->at(0).channelPosterLink, QStringLiteral("p"));
        EXPECT_EQ(z->at(0).channelType, QStringLiteral("zhujiang"));
    }

    // No elements: no list at all, not an empty one.
    for (const char* json : {"[]", "{}", R"({"a":1})"})
        EXPECT_EQ(NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(reply(json), QStringLiteral("south")),
                  std::nullopt) << json;
    // An empty array, objects, null and a plain text give nullopt whatever the type, unlike the
    // other list parsers, which give an empty list.
    EXPECT_EQ(NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(QJsonValue(QJsonValue::Null), {}), std::nullopt);
    EXPECT_EQ(NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(QJsonValue("abc"), {}), std::nullopt);

    // The CWHT list reads "serviceinfo" with the portal keys and sets no channel type.
    const QJsonValue cwht = reply(R"({"serviceinfo":[{"id":"c1","imageLink":"l","name":"n","posterLink":"p"}]})");
    const QList<LiveChannelListModel> c = NetWorkPaser::paseCWHTLiveChannelListByDic(cwht);
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].channelId, QStringLiteral("c1"));
    EXPECT_EQ(c[0].channelType, std::nullopt);
}

TEST(NetWorkPaserTest, ChannelIdsKeepTheTypeTheReplyGaveThem)
{
    const auto portal = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(
        reply(R"([{"id":601},{"id":"601"},{"name":"x"}])"), QStringLiteral("zhujiang"));
    ASSERT_TRUE(portal);
    ASSERT_EQ(portal->size(), 3);
    // channelId holds the id as text while channelIdJson keeps the JSON value itself, number 601
    // or text "601", and stays undefined when the key is missing.
    EXPECT_EQ(portal->at(0).channelId, QStringLiteral("601"));
    EXPECT_EQ(portal->at(0).channelIdJson, QJsonValue(601));
    EXPECT_EQ(portal->at(1).channelId, QStringLiteral("601"));
    EXPECT_EQ(portal->at(1).channelIdJson, QJsonValue(QStringLiteral("601")));
    EXPECT_TRUE(portal->at(2).channelIdJson.isUndefined());

    // Regional rows fill channelIdJson from channelId, not from id.
    const auto south = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(
        reply(R"([{"channelId":123,"id":"x"}])"), QStringLiteral("south"));
    ASSERT_TRUE(south);
    EXPECT_EQ(south->at(0).channelIdJson, QJsonValue(123));
}

TEST(NetWorkPaserTest, PortalGuideRowsKeepEveryValue)
{
    const QJsonValue rows = reply(R"([{"description":"d","endTime":"2016-06-03 20:05:00","id":"7",
        "eventName":"新闻","eventType":"1","startTime":"2016-06-03 19:30:00"}])");
    // Portal rows, read with no type, with "South" or by the time-and-description parser, copy all
    // six fields unchanged.
    for (const QList<LiveListModel>& list : {NetWorkPaser::paseLiveListByArray(rows, std::nullopt),
                                             NetWorkPaser::paseLiveListByArray(rows, QStringLiteral("South")),
                                             NetWorkPaser::paseLiveListTimeOrDescriptionByArray(rows)}) {
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].liveListEventName, QStringLiteral("新闻"));
        EXPECT_EQ(list[0].liveListDescription, QStringLiteral("d"));
        EXPECT_EQ(list[0].liveListId, QStringLiteral("7"));
        EXPECT_EQ(list[0].liveListStartTime, QStringLiteral("2016-06-03 19:30:00"));
        EXPECT_EQ(list[0].liveListEndTime, QStringLiteral("2016-06-03 20:05:00"));
        EXPECT_EQ(list[0].liveListEventType, QStringLiteral("1"));
    }
}

TEST(NetWorkPaserTest, RegionalGuideRowsTakeTheTitleFromTheDescriptionAndCutTheTimes)
{
    const QJsonValue rows = reply(R"([{"description":"晚间新闻","channelId":"9","eventName":"x",
        "eventType":"1","id":"x","startTime":"2016-06-03 19:30:00","endTime":"2016-06-03 20:05:00"}])");
    // A "south" type switches to the regional reading: the title comes from description, the id
    // from channelId, the times are cut to hours and minutes, and description and eventType stay
    // absent.
    const QList<LiveListModel> list = NetWorkPaser::paseLiveListByArray(rows, QStringLiteral("south"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].liveListEventName, QStringLiteral("晚间新闻"));
    EXPECT_EQ(list[0].liveListId, QStringLiteral("9"));
    EXPECT_EQ(list[0].liveListStartTime, QStringLiteral("19:30"));
    EXPECT_EQ(list[0].liveListEndTime, QStringLiteral("20:05"));
    EXPECT_EQ(list[0].liveListDescription, std::nullopt);
    EXPECT_EQ(list[0].liveListEventType, std::nullopt);

    // The cases expect the last space-separated piece cut to two-digit hours and minutes, so
    // "2016-06-03 19:30:00" gives "19:30"; a one-digit hour, no colon, an empty last piece or a
    // value that is not text gives nullopt.
    struct Case
    {
        QJsonValue time;
        std::optional<QString> cut;
    } cases[] = {
        {QJsonValue("2016-06-03 19:30:00"), QStringLiteral("19:30")},
        {QJsonValue("19:30"), QStringLiteral("19:30")},
        {QJsonValue("20:05:00"), QStringLiteral("20:05")},
        {QJsonValue("7:30"), std::nullopt},
        {QJsonValue("1930"), std::nullopt},
        {QJsonValue("2016-06-03 19:30:00 "), std::nullopt},  // the last piece is empty
        {QJsonValue(""), std::nullopt},
        {QJsonValue(1930), std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
    };
    // Values that are not text print as empty in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(NetWorkPaser::cutSouthTime(c.time), c.cut) << c.time.toString().toStdString();
}

} // namespace
