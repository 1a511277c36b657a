/*
 * Answers the live-TV requests of three local HTTP servers from a fixed list of eleven channels.
 * The constructor registers every route. Channel-list, play-link and guide replies build JSON or
 * text from channels(), the catalogue's picture addresses and a guide made up per channel name.
 * The /live/ routes serve HLS playlists: a master playlist per channel, and variant playlists
 * whose sliding window MediaLibrary computes from the seconds since construction. Channels flagged
 * south are served through the web server's JSP routes, the others through the portal routes.
 */
#include "LiveBackEnd.h"

#include "MediaLibrary.h"
#include "StandinCatalogue.h"
#include "StandinServer.h"
#include "VideoBackEnd.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTime>

namespace {

// The channel id of a portal request body, a text or a number, as text.
QString bodyChannelId(const QByteArray& body)
{
    // A missing body or id yields an empty string, which find() matches with no channel.
    const QJsonValue id = QJsonDocument::fromJson(body).object().value(QStringLiteral("id"));
    // A numeric 631 becomes "631", so number and text ids find the same channel.
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

// Today's guide of a channel: a programme every hour and a half, from six in the morning.
QList<std::pair<QTime, QString>> guide(const QString& channelName)
{
    // Ten show names; the guide cycles through them.
    static const QStringList shows = {"早间新闻", "健康生活", "纪录片", "午间剧场", "少儿天地",
                                      "体育时间", "晚间新闻", "黄金剧场", "午夜电影", "音乐时光"};
    QList<std::pair<QTime, QString>> rows;
    // The shift picks which show opens the day, so channels differ. The same name gives the same
    // shift within a run.
    const int shift = int(qHash(channelName) % quint32(shows.size()));
    // Twelve slots 90 minutes apart: 06:00, 07:30 and so on up to 22:30.
    for (int i = 0; i < 12; ++i)
        rows.append({QTime(6, 0).addSecs(i * 90 * 60), shows[(i + shift) % shows.size()]});
    return rows;
}

} // namespace

// Each entry gives an id, a name, a south flag and a category code. The list is a function-local
// static, so the pointers find() returns stay valid for the whole run.
const QList<LiveBackEnd::Channel>& LiveBackEnd::channels()
{
    // Portal channel ids are among those the live screen keeps for its categories.
    static const QList<Channel> list = {
        {"601", "星河一台", false, "2"}, {"602", "星河新闻", false, "2"}, {"603", "星河体育", false, "2"},
        {"604", "星河影视", false, "2"}, {"631", "东海卫视", false, "3"}, {"632", "西山卫视", false, "3"},
        {"633", "北原卫视", false, "3"}, {"637", "南湖卫视", false, "3"}, {"1", "南城新闻", true, "4"},
        {"2", "南城生活", true, "4"},    {"3", "南城少儿", true, "4"},
    };
    return list;
}

// Linear search by id. Null when no channel has that id.
const LiveBackEnd::Channel* LiveBackEnd::find(const QString& id)
{
    for (const Channel& channel : channels()) {
        if (channel.id == id)
            return &channel;
    }
    return nullptr;
}

LiveBackEnd::LiveBackEnd(StandinServer& api, StandinServer& portal, StandinServer& web,
                         const StandinCatalogue& catalogue, const MediaLibrary& media, QObject* parent)
    : QObject(parent)
    , m_web(web)
    , m_catalogue(catalogue)
    , m_media(media)
{
    // Starts the clock whose elapsed seconds move the live playlists' windows.
    m_clock.start();
    api.on(QLatin1String(VideoBackEnd::contextPath) + QStringLiteral("/channelList"), [this](const StandinRequest& request) {
        const auto p = VideoBackEnd::parameters(request.body);
        return channelList(p ? p->value("type") : QString());
    });
    // Every guest login succeeds, with a fresh random 64-bit token in hex.
    portal.on("/UPORTAL/guestLogin", [](const StandinRequest&) {
        return StandinReply::json({{"retcode", "0"},
                                   {"token", QString::number(QRandomGenerator::system()->generate64(), 16)}});
    });
    portal.on("/EPGPORTAL/tvPlay", [this](const StandinRequest& request) { return tvPlay(request.body); });
    portal.on("/EPGPORTAL/currentEventList",
              [this](const StandinRequest& request) { return currentEventList(request.body); });
    portal.on("/EPGPORTAL/channelList", [this](const StandinRequest&) { return portalChannelList(); });
    web.on("/Plazo/ToFerova_LiveSource.jsp", [this](const StandinRequest& request) {
        return southSource(request.query.queryItemValue(QStringLiteral("channelId")));
    });
    web.on("/Plazo/ToFerova_LiveProgram.jsp", [this](const StandinRequest& request) {
        return southProgram(request.query.queryItemValue(QStringLiteral("channelId")));
    });
    // mid(6) drops "/live/": "/live/601.m3u8" goes to masterPlaylist, and "/live/a3/index.m3u8" to
    // variantPlaylist.
    web.onPrefix("/live/", [this](const StandinRequest& request) {
        const QString rest = request.path.mid(6);
        return rest.contains(u'/') ? variantPlaylist(rest) : masterPlaylist(rest);
    });
}

QString LiveBackEnd::playLink(const Channel& channel) const
{
    return m_web.origin() + QStringLiteral("/live/%1.m3u8").arg(channel.id);
}

// Type "1" lists every channel; any other code lists only its category. An empty code, given when
// the body has no parameters, lists none. Code "3" gives 631, 632, 633 and 637.
StandinReply LiveBackEnd::channelList(const QString& typeCode) const
{
    QJsonArray zhujiang;
    QJsonArray south;
    for (const Channel& channel : channels()) {
        if (typeCode != u"1" && channel.category != typeCode)
            continue;
        // South channels and the others carry their fields under different key names, in two
        // separate arrays.
        if (channel.south) {
            south.append(QJsonObject{{"channelId", channel.id}, {"channelName", channel.name},
                                     {"channelLogo", m_catalogue.picture("logo", channel.name)},
                                     {"screenshotUrl", m_catalogue.picture("shot", channel.name)}});
        } else {
            zhujiang.append(QJsonObject{{"id", channel.id}, {"name", channel.name},
                                        {"imageLink", m_catalogue.picture("logo", channel.name)},
                                        {"posterLink", m_catalogue.picture("shot", channel.name)}});
        }
    }
    return StandinReply::json({{"status", 0}, {"datas", QJsonObject{{"zhujiang", zhujiang}, {"southRibao", south}}}});
}

// Lists only the channels that are not south, all in one serviceinfo array.
StandinReply LiveBackEnd::portalChannelList() const
{
    QJsonArray serviceinfo;
    for (const Channel& channel : channels()) {
        if (!channel.south)
            serviceinfo.append(QJsonObject{{"id", channel.id}, {"name", channel.name},
                                           {"imageLink", m_catalogue.picture("logo", channel.name)},
                                           {"posterLink", m_catalogue.picture("shot", channel.name)}});
    }
    return StandinReply::json({{"servicelist", QJsonArray{QJsonObject{{"serviceinfo", serviceinfo}}}}});
}

// Fails with retcode 1 for an unknown or south channel, or when the request carries no token.
StandinReply LiveBackEnd::tvPlay(const QByteArray& body) const
{
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    const Channel* channel = find(bodyChannelId(body));
    if (!channel || channel->south || request.value(QStringLiteral("token")).toString().isEmpty())
        return StandinReply::json({{"retcode", "1"}, {"serviceinfo", QJsonObject()}});
    return StandinReply::json(
        {{"retcode", "0"}, {"serviceinfo", QJsonObject{{"name", channel->name}, {"playLink", playLink(*channel)}}}});
}

// An unknown channel gets the same nesting with an empty epginfo array.
StandinReply LiveBackEnd::currentEventList(const QByteArray& body) const
{
    const Channel* channel = find(bodyChannelId(body));
    QJsonArray rows;
    if (channel) {
        const auto shows = guide(channel->name);
        for (qsizetype i = 0; i < shows.size(); ++i) {
            // The last slot, from 22:30, ends at 23:59.
            const QTime end = i + 1 < shows.size() ? shows[i + 1].first : QTime(23, 59);
            rows.append(QJsonObject{{"id", channel->id}, {"eventName", shows[i].second},
                                    {"startTime", shows[i].first.toString("HH:mm")}, {"endTime", end.toString("HH:mm")},
                                    {"eventType", "1"}, {"description", shows[i].second}});
        }
    }
    const QJsonObject service{{"serviceinfo", QJsonArray{QJsonObject{{"epginfo", rows}}}}};
    return StandinReply::json({{"servicelist", QJsonArray{service}}});
}

// An empty JSON object answers unknown channels and channels that are not south.
StandinReply LiveBackEnd::southSource(const QString& channelId) const
{
    const Channel* channel = find(channelId);
    if (!channel || !channel->south)
        return StandinReply::json({});
    return StandinReply::json({{"channelName", channel->name}, {"H_resUrl", playLink(*channel)}});
}

StandinReply LiveBackEnd::southProgram(const QString& channelId) const
{
    const Channel* channel = find(channelId);
    QJsonArray rows;
    if (channel && channel->south) {
        // The times carry today's date: "yyyy-MM-dd HH:mm:ss".
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        const auto shows = guide(channel->name);
        for (qsizetype i = 0; i < shows.size(); ++i) {
            const QTime end = i + 1 < shows.size() ? shows[i + 1].first : QTime(23, 59);
            rows.append(QJsonObject{{"channelId", channel->id}, {"description", shows[i].second},
                                    {"startTime", day + u' ' + shows[i].first.toString("HH:mm:ss")},
                                    {"endTime", day + u' ' + end.toString("HH:mm:ss")}});
        }
    }
    // The page puts eight characters of its own in front of the list, and nothing after it.
    return StandinReply::text("callback" + QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

// Answers 404 unless the name is a known id followed by ".m3u8"; chopped(5) turns "601.m3u8" into
// "601".
StandinReply LiveBackEnd::masterPlaylist(const QString& fileName) const
{
    if (!fileName.endsWith(QLatin1String(".m3u8")))
        return StandinReply::notFound();
    const Channel* channel = find(fileName.chopped(5));
    if (!channel)
        return StandinReply::notFound();
    // Channels alternate between the two live pictures. The attribute lines have one length, so
    // the variants count in the order listed: rising bandwidth.
    const QString picture = (channel->id.toInt() % 2) ? QStringLiteral("a") : QStringLiteral("b");
    // Odd ids such as 601 get picture "a"; even ones such as 602 get "b".
    const QStringList variants = MediaLibrary::liveVariants(picture);
    const QStringList attributes = {"BANDWIDTH=0300000,RESOLUTION=256x144", "BANDWIDTH=0600000,RESOLUTION=426x240",
                                    "BANDWIDTH=1000000,RESOLUTION=640x360"};
    QString text = QStringLiteral("#EXTM3U\n");
    // The i-th variant is paired with the i-th attribute line, from 300 kbit/s at 256x144 up to 1
    // Mbit/s at 640x360.
    for (qsizetype i = 0; i < variants.size(); ++i)
        text += QStringLiteral("#EXT-X-STREAM-INF:PROGRAM-ID=1,%1\n%2/%3/index.m3u8\n")
                    .arg(attributes[i], m_web.origin(), variants[i]);
    return StandinReply::text(text.toUtf8(), "application/vnd.apple.mpegurl");
}

StandinReply LiveBackEnd::variantPlaylist(const QString& path) const
{
    // "a3/index.m3u8" below "/live/": the sliding window over the loop "live/a3".
    if (!path.endsWith(QLatin1String("/index.m3u8")))
        return StandinReply::notFound();
    // chopped(11) removes "/index.m3u8", so "a3/index.m3u8" names the stream "live/a3".
    const QString stream = QStringLiteral("live/") + path.chopped(11);
    // The window moves with whole seconds since construction. Segment addresses are built under
    // the web server's "/media".
    const QString text = m_media.livePlaylist(stream, m_clock.elapsed() / 1000, m_web.origin() + QStringLiteral("/media"));
    // An empty playlist from MediaLibrary is answered with 404.
    if (text.isEmpty())
        return StandinReply::notFound();
    return StandinReply::text(text.toUtf8(), "application/vnd.apple.mpegurl");
}
