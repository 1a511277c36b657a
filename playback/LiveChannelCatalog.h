#pragma once

#include "LiveChannelListModel.h"
#include "NetWorkRequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;

// The live channel categories: the label a live screen is opened with decides the type code of
// its channel-list request to the video back end and the file in the Documents folder that
// keeps the category's last list. Labels are compared exactly: "全国" "1" (all.plist), "央视" "2"
// (cctv.plist), "卫视" "3" (weishi.plist), "地方台" "4" (difangtai.plist); any other label lists
// category "1" and keeps nothing.
//
// A cache file holds the whole reply of the last successful request that listed a channel, as a
// property list. It is replaced in one step: a reply that cannot be written as a property list
// (one holding a JSON null, say) leaves the previous file as it was, and a file that cannot be
// read counts as none.
class LiveChannelCatalog
{
public:
    static QString typeCode(const QString& backTpye);
    static std::optional<QString> cacheFileName(const QString& backTpye);
    static QString cachePath(const QString& fileName);

    // Sends the channel-list request of a type code ("type=<code>", enciphered) to the back end.
    static void requestChannelList(QObject* context, const QString& typeCode, NetWorkCallBack callBack);
    // A reply counts when it has entries and its "status" is a number or a text that reads as 0;
    // a missing (or null) status counts as 0, a status of any other type (a list, an object,
    // true or false) does not count.
    static bool isSuccess(const QJsonValue& reply);
    // Whether a channel was read from its element: at least one of its id, logo, name and
    // poster came from it.
    static bool isRead(const LiveChannelListModel& channel);
    // The channels of a reply: "datas"/"zhujiang" (portal channels), then "datas"/"southRibao"
    // (regional channels); none when not one of them was read (lists of numbers, texts or blank
    // objects list no channel).
    static QList<LiveChannelListModel> channelsOf(const QJsonValue& reply);

    // The category's stored reply; none when the category keeps none, the file is missing or
    // unreadable, or it holds no dictionary.
    static std::optional<QJsonObject> readCache(const QString& backTpye);
    // Stores the reply for the category; false (and the old file kept) when it cannot be.
    static bool writeCache(const QString& backTpye, const QJsonObject& reply);

    // --- the portal's own channel list ---
    // Where the portal's channel list is kept: "全国" "all.plist", "央视" "cctv.plist", "卫视"
    // "weishi.plist"; no other label keeps one.
    static std::optional<QString> portalCacheFileName(const QString& backTpye);
    // Stores the portal's "servicelist" array for the category, in one step as above.
    static bool writePortalCache(const QString& backTpye, const QJsonArray& servicelist);
    // The portal channel ids kept for the category, in the order listed (some twice).
    static QStringList keptPortalIds(const QString& backTpye);
    // The channels whose id (compared as text) is on the category's list, in their order.
    static QList<LiveChannelListModel> filteredByCategory(const QList<LiveChannelListModel>& channels,
                                                          const QString& backTpye);
};
