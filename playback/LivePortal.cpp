/*
 * Builds the portal and regional-source addresses from AppConfig and the JSON request bodies,
 * sends the requests through the shared NetWorkRequest, and reads replies into optional values or
 * lists. Each ReplyHandler is wrapped by replyOnly, which folds the network layer's reply and
 * error into the single failed flag the screens use; getPlaylist alone bypasses it and passes on
 * only text replies. The readers take a reply value and do not depend on the request functions.
 */
#include "LivePortal.h"

#include "AppConfig.h"
#include "Json.h"
#include "LiveVariantChoice.h"
#include "NetWorkPaser.h"
#include "NetWorkRequest.h"
#include "NetWorkTest.h"
#include "time/Clock.h"

#include <QDate>
#include <QDateTime>

namespace {

NetWorkCallBack replyOnly(LivePortal::ReplyHandler done)
{
    // An empty handler is tolerated: the reply then arrives and is dropped. failed comes from
    // NetWorkRequest::isFailedReply, which is given both the reply and the error.
    return [done = std::move(done)](const QJsonValue& reply, const std::optional<NetWorkError>& error) {
        if (done)
            done(reply, NetWorkRequest::isFailedReply(reply, error));
    };
}

} // namespace

QString LivePortal::guestLoginUrl()
{
    // Each portal address is a configured base plus a fixed path: a user base B gives
    // B/guestLogin.
    return QStringLiteral("%1%2").arg(AppConfig::livePortalUserUrl(), QStringLiteral("/guestLogin"));
}

QString LivePortal::tvPlayUrl()
{
    return QStringLiteral("%1%2").arg(AppConfig::livePortalEpgUrl(), QStringLiteral("/tvPlay"));
}

QString LivePortal::currentEventListUrl()
{
    return QStringLiteral("%1%2").arg(AppConfig::livePortalEpgUrl(), QStringLiteral("/currentEventList"));
}

QString LivePortal::channelListUrl()
{
    return QStringLiteral("%1%2").arg(AppConfig::livePortalEpgUrl(), QStringLiteral("/channelList"));
}

QString LivePortal::southSourceUrl(const QJsonValue& channelId)
{
    // Unlike the bodies, which carry the id in its given JSON type, the address carries it through
    // Json::intValue.
    return AppConfig::liveSourceUrl()
        + QStringLiteral("/Plazo/ToFerova_LiveSource.jsp?channelId=%1").arg(Json::intValue(channelId));
}

QString LivePortal::southProgramUrl(const QJsonValue& channelId, const QDate& day)
{
    // The two chained arg calls fill %1 and then %2; yyyy-MM-dd zero-pads a one-digit month or
    // day.
    return AppConfig::liveSourceUrl()
        + QStringLiteral("/Plazo/ToFerova_LiveProgram.jsp?channelId=%1&dateTime=%2")
              .arg(Json::intValue(channelId))
              .arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QDate LivePortal::today()
{
    // The date part of the program clock's current date-time, so the programme page asks for the
    // clock's day.
    return Clock::current().currentDateTime().date();
}

QJsonObject LivePortal::guestLoginBody()
{
    // The device id from NetWorkTest is the only field; no token is held before this login.
    return QJsonObject{{QStringLiteral("deviceID"), NetWorkTest::GetDeviceUUID()}};
}

QJsonObject LivePortal::tvPlayBody(const QString& token, const QJsonValue& channelId)
{
    // terminal_type is sent as the text "1", not a number; the token is "" when the screen holds
    // none.
    return QJsonObject{{QStringLiteral("token"), token},
                       {QStringLiteral("id"), channelId},
                       {QStringLiteral("terminal_type"), QStringLiteral("1")}};
}

QJsonObject LivePortal::currentEventListBody(const QJsonValue& channelId)
{
    return QJsonObject{{QStringLiteral("id"), channelId},
                       {QStringLiteral("terminal_type"), QStringLiteral("1")},
                       {QStringLiteral("count"), QStringLiteral("100")}};
}

QJsonObject LivePortal::channelListBody(const QString& token)
{
    // type is sent as an empty text rather than left out.
    return QJsonObject{{QStringLiteral("token"), token},
                       {QStringLiteral("terminal_type"), QStringLiteral("1")},
                       {QStringLiteral("lookbackFlag"), QStringLiteral("2")},
                       {QStringLiteral("type"), QString()}};
}

std::optional<QString> LivePortal::tokenOf(const QJsonValue& reply)
{
    const QJsonValue token = Json::value(reply, QStringLiteral("token"));
    // An empty or non-text token reads as none, so the screen never stores a blank token.
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

std::optional<LivePortal::PlayInfo> LivePortal::playInfoOf(const QJsonValue& reply)
{
    const QJsonValue info = Json::value(reply, QStringLiteral("serviceinfo"));
    // An empty serviceinfo object reads as none before any field is looked at.
    if (!info.isObject() || Json::count(info) == 0)
        return std::nullopt;
    const QJsonValue playLink = Json::value(info, QStringLiteral("playLink"));
    // Only the link is validated; name is taken as Json::string gives it.
    if (!playLink.isString() || !LiveVariantChoice::isPlayableAddress(playLink.toString()))
        return std::nullopt;
    return PlayInfo{Json::string(info, QStringLiteral("name")), playLink.toString()};
}

QList<LiveListModel> LivePortal::portalProgrammeOf(const QJsonValue& reply)
{
    // Each Json step is applied to the previous step's result, with index 0 taking the first
    // element at both list levels.
    const QJsonValue serviceinfo = Json::value(Json::at(Json::value(reply, QStringLiteral("servicelist")), 0),
                                               QStringLiteral("serviceinfo"));
    const QJsonValue epginfo = Json::value(Json::at(serviceinfo, 0), QStringLiteral("epginfo"));
    return NetWorkPaser::paseLiveListByArray(epginfo, std::nullopt);
}

QList<LiveListModel> LivePortal::southProgrammeOf(const QJsonValue& reply)
{
    // The same parser as the portal guide, given the "south" tag instead of none.
    return NetWorkPaser::paseLiveListByArray(reply, QStringLiteral("south"));
}

std::optional<LivePortal::SouthSource> LivePortal::southSourceOf(const QJsonValue& reply)
{
    // An empty reply reads as none before H_resUrl is looked for.
    if (Json::count(reply) == 0)
        return std::nullopt;
    const QJsonValue address = Json::value(reply, QStringLiteral("H_resUrl"));
    if (!address.isString() || !LiveVariantChoice::isPlayableAddress(address.toString()))
        return std::nullopt;
    return SouthSource{Json::string(reply, QStringLiteral("channelName")), address.toString()};
}

QList<LiveChannelListModel> LivePortal::portalChannelsOf(const QJsonValue& reply)
{
    QList<LiveChannelListModel> channels;
    // A missing or non-array servicelist gives an empty list; each element may add any number of
    // channels, appended in order.
    const auto servicelist = Json::array(reply, QStringLiteral("servicelist"));
    if (!servicelist)
        return channels;
    for (const QJsonValue& element : *servicelist)
        channels += NetWorkPaser::paseCWHTLiveChannelListByDic(element);
    return channels;
}

void LivePortal::postGuestLogin(QObject* context, ReplyHandler done)
{
    NetWorkRequest::shareNetWorkRequest()->postJsonNetWordByApiUrl(guestLoginUrl(), guestLoginBody(), context,
                                                                   replyOnly(std::move(done)));
}

void LivePortal::postTvPlay(QObject* context, const QString& token, const QJsonValue& channelId, ReplyHandler done)
{
    NetWorkRequest::shareNetWorkRequest()->postJsonNetWordByApiUrl(tvPlayUrl(), tvPlayBody(token, channelId),
                                                                   context, replyOnly(std::move(done)));
}

void LivePortal::postCurrentEventList(QObject* context, const QJsonValue& channelId, ReplyHandler done)
{
    NetWorkRequest::shareNetWorkRequest()->postJsonNetWordByApiUrl(
        currentEventListUrl(), currentEventListBody(channelId), context, replyOnly(std::move(done)));
}

void LivePortal::postChannelList(QObject* context, const QString& token, ReplyHandler done)
{
    NetWorkRequest::shareNetWorkRequest()->postJsonNetWordByApiUrl(channelListUrl(), channelListBody(token),
                                                                   context, replyOnly(std::move(done)));
}

void LivePortal::getPlaylist(QObject* context, const QString& playLink, std::function<void(const QString&)> done)
{
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(
        playLink, QStringLiteral("live"), context,
        [done = std::move(done)](const QJsonValue& reply, const std::optional<NetWorkError>&) {
            // The error is ignored; any reply that is not a JSON string never calls done, so a
            // caller waiting on it simply gets no callback.
            if (done && reply.isString())
                done(reply.toString());
        });
}

void LivePortal::getSouthSource(QObject* context, const QJsonValue& channelId, ReplyHandler done)
{
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(southSourceUrl(channelId), std::nullopt, context,
                                                              replyOnly(std::move(done)));
}

void LivePortal::getSouthProgram(QObject* context, const QJsonValue& channelId, ReplyHandler done)
{
    // The day is read when the request is made, so a request sent just after midnight asks for the
    // new day.
    NetWorkRequest::shareNetWorkRequest()->GetNetWordByApiUrl(southProgramUrl(channelId, today()),
                                                              QStringLiteral("ifo"), context,
                                                              replyOnly(std::move(done)));
}
