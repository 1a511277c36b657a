#pragma once

#include "LiveChannelListModel.h"
#include "NetWorkRequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The live channel categories: the label a live screen is opened with decides the type code of
// its channel-list request to the video back end and the file in the Documents folder that
// keeps the category's last list. Labels are compared exactly: "全国" "1" (all.plist), "央视" "2"
// (cctv.plist), "卫视" "3" (weishi.plist), "地方台" "4" (difangtai.plist); any other label lists
// category "1" and keeps nothing.
//
// A cache file holds the channels of the last successful request that listed one, as a property
// list read like a reply: each channel under "datas"/"zhujiang" (portal channels) or
// "datas"/"southRibao" (regional ones), with only the keys the list reads, so that the file's
// size follows the channels and not what else a reply carried. Files of earlier versions, which
// hold the whole reply, read the same way. A file is replaced in one step on the background
// writer's thread, or left as it was when it cannot be written; a read after a write gives what
// was written; a file that cannot be read, or is longer than RecordLimit::maxStoredListBytes,
// counts as none. A screen reads it on a worker thread (readCacheInBackground).
//
// A category lists at most RecordLimit::perList channels, the first ones of its reply.
class LiveChannelCatalog
{
public:
    static QString typeCode(const QString& backTpye);
    static std::optional<QString> cacheFileName(const QString& backTpye);
    static QString cachePath(const QString& fileName);

    // The address of the channel-list request.
    static QString channelListUrl();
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
    // (regional channels), RecordLimit::perList at most; none when not one of them was read
    // (lists of numbers, texts or blank objects list no channel).
    static QList<LiveChannelListModel> channelsOf(const QJsonValue& reply);

    // The category's stored list, read like a reply (channelsOf); none when the category keeps
    // none, the file is missing, unreadable or too long, or it holds no dictionary. Read on the
    // calling thread.
    static std::optional<QJsonObject> readCache(const QString& backTpye);
    // The channels of the category's stored list (channelsOf of readCache), read and made on a
    // worker thread; they come to done on context's thread unless context has gone by then (none
    // when readCache gives none or an empty dictionary).
    static void readCacheInBackground(const QString& backTpye, QObject* context,
                                      std::function<void(std::optional<QList<LiveChannelListModel>>)> done);
    // Stores the channels for the category (nothing for a label outside the four).
    static void writeCache(const QString& backTpye, const QList<LiveChannelListModel>& channels);
    // The channels as a cache file keeps them: a reply that channelsOf reads back to them, each
    // channel's id (in the type its reply gave it), logo, name and poster under the keys they
    // were read from, absent ones left out; a name longer than any view shows keeps only the
    // start a view can show (ShownText::kept).
    static QJsonObject storedReply(const QList<LiveChannelListModel>& channels);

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

private:
    static std::optional<QJsonObject> readCacheFile(const QString& path);
};
