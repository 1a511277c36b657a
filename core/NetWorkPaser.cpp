/*
 * Each public parser picks a list value, either a key of the reply through Json::value or the
 * value itself. It hands that list to walk together with a maker that builds one record from one
 * object element. Makers read each field through field(), that is Json::text, which is where
 * numbers and booleans become text and null, nested or missing values become absent. The channel
 * and programme-guide parsers choose between the portal maker and the regional maker with isSouth
 * on the type they are given.
 */
#include "NetWorkPaser.h"

#include "Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Calls make for each object element of the list value, in order.
template <typename Record, typename Make>
QList<Record> walk(const QJsonValue& list, Make make)
{
    // Json::array returns nullopt for anything that is not an array, so null, text, objects and
    // undefined all yield an empty list here.
    QList<Record> records;
    const auto elements = Json::array(list);
    if (!elements)
        return records;
    // The reservation counts all elements, including non-objects that the loop then skips.
    records.reserve(elements->size());
    for (const QJsonValue& element : *elements) {
        if (element.isObject())
            records.append(make(element.toObject()));
    }
    return records;
}

std::optional<QString> field(const QJsonObject& element, const char* key)
{
    // A missing key gives undefined and a JSON null gives null; Json::text turns both into absent.
    return Json::text(element.value(QLatin1String(key)));
}

TVListModel makeTV(const QJsonObject& e)
{
    TVListModel r;
    r.TVcid = field(e, "cid");
    r.TVimgUrl = field(e, "imgUrl");
    r.TVscreenShotUrl = field(e, "screenShotUrl");
    r.TVserieName = field(e, "serieName");
    return r;
}

MovieListModel makeMovie(const QJsonObject& e)
{
    MovieListModel r;
    r.movieId = field(e, "cid");
    r.movieImgUrl = field(e, "imgUrl");
    r.movieContentName = field(e, "contentName");
    r.moviePlayUrl = field(e, "playUrl");
    r.movieHplayUrl = field(e, "hplayUrl");
    r.movieSdPlayUrl = field(e, "sdPlayUrl");
    r.movieSuperPlayUrl = field(e, "superPlayUrl");
    return r;
}

HotListModel makeHot(const QJsonObject& e)
{
    HotListModel r;
    r.hotContentId = field(e, "contentId");
    r.hotContentName = field(e, "contentName");
    r.hotImgUrl = field(e, "imgUrl");
    r.hotScreenShotUrl = field(e, "screenShotUrl");
    return r;
}

TuijianListModel makeTuijian(const QJsonObject& e)
{
    TuijianListModel r;
    r.TuijianCId = field(e, "cid");
    r.TuijianName = field(e, "name");
    r.TuijianImgUrl = field(e, "imgUrl");
    r.TuijianDescription = field(e, "description");
    r.TuijianVideoType = field(e, "videoType");
    return r;
}

TVPlayUrlModel makeEpisode(const QJsonObject& e)
{
    TVPlayUrlModel r;
    r.cid = field(e, "cid");
    r.episodenum = field(e, "episodenum");
    r.epsiodesOrder = field(e, "epsiodesOrder");
    r.fluencyUrl = field(e, "fluencyUrl");
    r.hplayUrl = field(e, "hplayUrl");
    r.sdPlayUrl = field(e, "sdPlayUrl");
    r.superPlayUrl = field(e, "superPlayUrl");
    return r;
}

LiveChannelListModel makePortalChannel(const QJsonObject& e)
{
    LiveChannelListModel r;
    r.channelId = field(e, "id");
    // The raw id is kept next to its text form; for a missing key QJsonObject::value gives
    // undefined, matching the field's default.
    r.channelIdJson = e.value(QLatin1String("id"));
    r.channelImageLink = field(e, "imageLink");
    r.channelName = field(e, "name");
    r.channelPosterLink = field(e, "posterLink");
    return r;
}

LiveChannelListModel makeSouthChannel(const QJsonObject& e)
{
    LiveChannelListModel r;
    r.channelId = field(e, "channelId");
    // The regional source names its fields differently: channelLogo fills the image link and
    // screenshotUrl the poster link.
    r.channelIdJson = e.value(QLatin1String("channelId"));
    r.channelImageLink = field(e, "channelLogo");
    r.channelName = field(e, "channelName");
    r.channelPosterLink = field(e, "screenshotUrl");
    // Only the regional maker sets the type itself; the portal maker leaves it absent, and the
    // "zhujiang" value is added by the lambda below.
    r.channelType = QStringLiteral("south");
    return r;
}

LiveListModel makePortalRow(const QJsonObject& e)
{
    LiveListModel r;
    r.liveListDescription = field(e, "description");
    r.liveListEndTime = field(e, "endTime");
    r.liveListId = field(e, "id");
    r.liveListEventName = field(e, "eventName");
    r.liveListEventType = field(e, "eventType");
    r.liveListStartTime = field(e, "startTime");
    return r;
}

LiveListModel makeSouthRow(const QJsonObject& e)
{
    LiveListModel r;
    // In regional rows "description" becomes the event name. The row's description and event type
    // stay absent, and channelId fills the row id.
    r.liveListEventName = field(e, "description");
    r.liveListId = field(e, "channelId");
    // The raw values go to cutSouthTime, which accepts text only; a numeric time therefore stays
    // absent here, where field() would have turned it into text.
    r.liveListStartTime = NetWorkPaser::cutSouthTime(e.value(QLatin1String("startTime")));
    r.liveListEndTime = NetWorkPaser::cutSouthTime(e.value(QLatin1String("endTime")));
    return r;
}

LiveIfoListModel makeIfo(const QJsonObject& e)
{
    LiveIfoListModel r;
    r.liveCplayUrl = field(e, "cPlayUrl");
    r.liveHplayUrl = field(e, "hPlayUrl");
    r.liveLogo = field(e, "logo");
    r.liveName = field(e, "name");
    r.liveSplayUrl = field(e, "sPlayUrl");
    r.liveScreenshot = field(e, "screenshot");
    r.liveType = field(e, "type");
    return r;
}

bool isSouth(const std::optional<QString>& type)
{
    // Exact, case-sensitive comparison: "South" or an absent type counts as portal.
    return type && *type == u"south";
}

} // namespace

QList<TVListModel> NetWorkPaser::paseTVListByDic(const QJsonValue& dic)
{
    return walk<TVListModel>(Json::value(dic, QStringLiteral("datas")), makeTV);
}

QList<MovieListModel> NetWorkPaser::paseMovieListByDic(const QJsonValue& dic)
{
    return walk<MovieListModel>(Json::value(dic, QStringLiteral("datas")), makeMovie);
}

QList<HotListModel> NetWorkPaser::paseHotSecondListByDic(const QJsonValue& dic, const QString& dataStr)
{
    return walk<HotListModel>(Json::value(dic, dataStr), makeHot);
}

QList<TuijianListModel> NetWorkPaser::paseTuijianListByDic(const QJsonValue& dic, const QString& withType)
{
    return walk<TuijianListModel>(Json::value(dic, withType), makeTuijian);
}

QList<TVPlayUrlModel> NetWorkPaser::paseTVPlayUrlListByDic(const QJsonValue& dic)
{
    return walk<TVPlayUrlModel>(Json::value(dic, QStringLiteral("episodes")), makeEpisode);
}

std::optional<QList<LiveChannelListModel>> NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(
    const QJsonValue& arr, const std::optional<QString>& dataType)
{
    // Json::count is 0 for an empty array and for any non-container, so an empty list gives
    // nullopt rather than an empty list. The isArray test also rules out an object that has
    // entries.
    if (Json::count(arr) == 0 || !arr.isArray())
        return std::nullopt;
    if (isSouth(dataType))
        return walk<LiveChannelListModel>(arr, makeSouthChannel);
    // Portal channels reached through this parser are tagged "zhujiang";
    // paseCWHTLiveChannelListByDic uses the same maker without the tag.
    return walk<LiveChannelListModel>(arr, [](const QJsonObject& e) {
        LiveChannelListModel r = makePortalChannel(e);
        r.channelType = QStringLiteral("zhujiang");
        return r;
    });
}

QList<LiveChannelListModel> NetWorkPaser::paseCWHTLiveChannelListByDic(const QJsonValue& dic)
{
    return walk<LiveChannelListModel>(Json::value(dic, QStringLiteral("serviceinfo")), makePortalChannel);
}

QList<LiveListModel> NetWorkPaser::paseLiveListByArray(const QJsonValue& array, const std::optional<QString>& type)
{
    if (isSouth(type))
        return walk<LiveListModel>(array, makeSouthRow);
    return walk<LiveListModel>(array, makePortalRow);
}

QList<LiveListModel> NetWorkPaser::paseLiveListTimeOrDescriptionByArray(const QJsonValue& array)
{
    // Always the portal keys, whatever source the rows came from.
    return walk<LiveListModel>(array, makePortalRow);
}

QList<LiveIfoListModel> NetWorkPaser::paseLiveChannelListByDic(const QJsonValue& dic)
{
    return walk<LiveIfoListModel>(Json::value(dic, QStringLiteral("datas")), makeIfo);
}

std::optional<QString> NetWorkPaser::cutSouthTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Only the piece after the last blank is kept; with no blank the whole text is used, so
    // "19:30" alone gives "19:30". A trailing blank leaves an empty piece, which is absent.
    const qsizetype blank = text.lastIndexOf(u' ');
    const QString last = blank < 0 ? text : text.mid(blank + 1);
    if (last.size() <= 4)
        return std::nullopt;
    return last.left(5);
}
