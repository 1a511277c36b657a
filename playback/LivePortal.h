#pragma once

#include "LiveChannelListModel.h"
#include "LiveListModel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QDate;
class QObject;

// The live-TV portal and the regional live source as the live screens speak to them: the
// addresses (from the settings), the request bodies, the requests themselves and what is read
// from their replies. Replies are read defensively: a value of the wrong type, a missing key or
// an empty list reads as "nothing", and an address is taken only when it is an http or https
// address.
//
// Every request completes on the main thread, and not at all once its context is destroyed.
class LivePortal
{
public:
    // --- addresses ---
    static QString guestLoginUrl();
    static QString tvPlayUrl();
    static QString currentEventListUrl();
    static QString channelListUrl();
    // The regional channel page and programme page: the channel id enters the query as the
    // integer value of its text ("0123" is 123), the day as "yyyy-MM-dd".
    static QString southSourceUrl(const QJsonValue& channelId);
    static QString southProgramUrl(const QJsonValue& channelId, const QDate& day);
    // Today in the device's time zone (from the program's clock).
    static QDate today();

    // --- bodies (fixed values are texts; the channel id goes in the type it was given) ---
    static QJsonObject guestLoginBody();
    static QJsonObject tvPlayBody(const QString& token, const QJsonValue& channelId);
    static QJsonObject currentEventListBody(const QJsonValue& channelId);
    static QJsonObject channelListBody(const QString& token);

    // --- replies ---
    // The guest token: "token" when it is a text other than "".
    static std::optional<QString> tokenOf(const QJsonValue& reply);
    struct PlayInfo
    {
        QString name;
        QString playLink;
    };
    // "serviceinfo" of a play reply, when it has members and its "playLink" is an address.
    static std::optional<PlayInfo> playInfoOf(const QJsonValue& reply);
    // The rows of a portal programme guide: servicelist[0].serviceinfo[0].epginfo; none when
    // any step is missing, of another type or empty.
    static QList<LiveListModel> portalProgrammeOf(const QJsonValue& reply);
    // The rows of a regional programme page (its reply read as a list).
    static QList<LiveListModel> southProgrammeOf(const QJsonValue& reply);
    struct SouthSource
    {
        QString channelName;
        QString address;
    };
    // A regional channel page's stream, when the reply has members and "H_resUrl" is an address.
    static std::optional<SouthSource> southSourceOf(const QJsonValue& reply);
    // The channels of a portal channel-list reply: the "serviceinfo" channels of every
    // "servicelist" element, in order.
    static QList<LiveChannelListModel> portalChannelsOf(const QJsonValue& reply);

    // --- requests ---
    // The reply, and whether the request failed: no reply came (the peer is out of reach, the
    // time ran out) or what came reads as no JSON (an error page; NetWorkRequest::isFailedReply).
    using ReplyHandler = std::function<void(const QJsonValue& reply, bool failed)>;
    static void postGuestLogin(QObject* context, ReplyHandler done);
    static void postTvPlay(QObject* context, const QString& token, const QJsonValue& channelId, ReplyHandler done);
    static void postCurrentEventList(QObject* context, const QJsonValue& channelId, ReplyHandler done);
    static void postChannelList(QObject* context, const QString& token, ReplyHandler done);
    // Fetches a master playlist as text. done gets the text ("" when nothing came back); a body
    // that is not UTF-8 text never reaches it.
    static void getPlaylist(QObject* context, const QString& playLink, std::function<void(const QString& text)> done);
    static void getSouthSource(QObject* context, const QJsonValue& channelId, ReplyHandler done);
    static void getSouthProgram(QObject* context, const QJsonValue& channelId, ReplyHandler done);
};
