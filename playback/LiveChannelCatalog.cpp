/*
 * Maps a live category label to its request type code and cache file, sends the channel-list
 * request, judges and parses replies, and stores and reads back each category's list. Replies
 * become channels through channelsOf. writeCache turns channels back into a reply-shaped
 * dictionary via storedReply, so readCache and readCacheInBackground feed the same parser.
 * Separate helpers store the portal's own servicelist and filter channels by per-category id
 * lists; the local category (地方台) keeps no portal file and no ids.
 */
#include "LiveChannelCatalog.h"

#include "AppConfig.h"
#include "Json.h"
#include "NetWorkPaser.h"
#include "RecordLimit.h"
#include "RequestEnvelope.h"
#include "storage/BackgroundFileReader.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"
#include "views/ShownText.h"

#include <QVariant>

#include <algorithm>

namespace {

// One row of the category table; all three strings point to static literals.
struct Category
{
    const char16_t* label;
    const char16_t* typeCode;
    const char16_t* cacheFile;
};

constexpr Category kCategories[] = {
    {u"全国", u"1", u"all.plist"},
    {u"央视", u"2", u"cctv.plist"},
    {u"卫视", u"3", u"weishi.plist"},
    {u"地方台", u"4", u"difangtai.plist"},
};

// Linear search over the rows by exact label; null for any other label, which callers turn into
// type "1" or no cache.
const Category* categoryOf(const QString& backTpye)
{
    for (const Category& category : kCategories) {
        if (backTpye == QStringView(category.label))
            return &category;
    }
    return nullptr;
}

// A channel under the keys of its kind of reply element.
QJsonObject storedChannel(const LiveChannelListModel& channel, bool south)
{
    // Uses the southRibao key names for a regional channel and the portal's otherwise, so
    // channelsOf reads it back from the matching array.
    QJsonObject element;
    // The id goes back to the portal in the type it came in.
    if (channel.channelId)
        element.insert(QLatin1String(south ? "channelId" : "id"), channel.channelIdJson);
    Json::insert(element, south ? "channelLogo" : "imageLink", channel.channelImageLink);
    // A name is kept no longer than a view shows it, so that a megabyte name is not read back
    // whole at every opening.
    Json::insert(element, south ? "channelName" : "name", ShownText::kept(channel.channelName));
    Json::insert(element, south ? "screenshotUrl" : "posterLink", channel.channelPosterLink);
    return element;
}

const QStringList& cctvIds()
{
    // Only membership matters to filteredByCategory, so the order here does not change its output.
    static const QStringList ids = {"601", "602", "603", "604", "605", "606", "607", "608", "609",
                                    "610", "11",  "612", "613", "13",  "614", "15",  "619"};
    return ids;
}

const QStringList& weishiIds()
{
    static const QStringList ids = {"631", "632", "633", "637", "621", "657", "638", "653", "36", "50",
                                    "643", "673", "47",  "45",  "665", "651", "49",  "52",  "35", "44",
                                    "46",  "59",  "58",  "654", "634", "642", "30",  "65"};
    return ids;
}

const QStringList& allIds()
{
    // The all-channels list is the CCTV ids followed by a second list, so ids such as 605 and 619
    // appear twice; contains() is unaffected by the repeats.
    static const QStringList ids = cctvIds()
        + QStringList{"631", "632", "633", "637", "621", "605", "619", "657", "638", "653",
                      "36",  "50",  "643", "673", "47",  "45",  "665", "651", "49",  "52",
                      "35",  "44",  "46",  "59",  "58",  "654", "634", "642", "30",  "65"};
    return ids;
}

} // namespace

QString LiveChannelCatalog::typeCode(const QString& backTpye)
{
    const Category* category = categoryOf(backTpye);
    // An unknown label still requests category "1".
    return category ? QString::fromUtf16(category->typeCode) : QStringLiteral("1");
}

std::optional<QString> LiveChannelCatalog::cacheFileName(const QString& backTpye)
{
    const Category* category = categoryOf(backTpye);
    if (!category)
        return std::nullopt;
    return QString::fromUtf16(category->cacheFile);
}

QString LiveChannelCatalog::cachePath(const QString& fileName)
{
    // The file name is joined to the documents folder as given; callers here pass only names from
    // the table.
    return Storage::documentsPath() + u'/' + fileName;
}

QString LiveChannelCatalog::channelListUrl()
{
    return QStringLiteral("%1%2").arg(AppConfig::apiBaseUrl(), QStringLiteral("/channelList"));
}

void LiveChannelCatalog::requestChannelList(QObject* context, const QString& typeCode, NetWorkCallBack callBack)
{
    // The type code travels as the single "type" parameter of a POST; context and callBack are
    // handed on unchanged.
    RequestEnvelope::post(channelListUrl(),
                          RequestEnvelope::paramText({{QStringLiteral("type"), typeCode}}), context,
                          std::move(callBack));
}

bool LiveChannelCatalog::isSuccess(const QJsonValue& reply)
{
    // A non-object or an empty object fails before status is looked at.
    if (!reply.isObject() || Json::count(reply) == 0)
        return false;
    const QJsonValue status = Json::value(reply, QStringLiteral("status"));
    if (status.isUndefined() || status.isNull())
        return true; // no status reads as 0
    // For example, a status of 0 or "0" passes, "1" or 2 fails, and true fails because only
    // numbers and strings are read.
    return (status.isDouble() || status.isString()) && Json::intValue(status) == 0;
}

bool LiveChannelCatalog::isRead(const LiveChannelListModel& channel)
{
    return channel.channelId || channel.channelImageLink || channel.channelName || channel.channelPosterLink;
}

QList<LiveChannelListModel> LiveChannelCatalog::channelsOf(const QJsonValue& reply)
{
    const QJsonValue datas = Json::value(reply, QStringLiteral("datas"));
    QList<LiveChannelListModel> channels;
    // Portal channels are taken first, so they use the list limit before regional ones.
    if (const auto portal = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(
            RecordLimit::first(Json::value(datas, QStringLiteral("zhujiang"))), QStringLiteral("zhujiang")))
        channels += *portal;
    // Regional channels get only what is left of perList: if the portal gave 10 and perList were
    // 30, at most 20 southRibao elements are parsed.
    if (const auto south = NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(
            RecordLimit::first(Json::value(datas, QStringLiteral("southRibao")), RecordLimit::perList - channels.size()),
            QStringLiteral("south")))
        channels += *south;
    // Elements that yielded no field at all read as no channels, so a reply of blank objects gives
    // an empty list.
    if (std::none_of(channels.cbegin(), channels.cend(), isRead))
        channels.clear();
    return channels;
}

std::optional<QJsonObject> LiveChannelCatalog::readCache(const QString& backTpye)
{
    const auto fileName = cacheFileName(backTpye);
    if (!fileName)
        return std::nullopt;
    return readCacheFile(cachePath(*fileName));
}

void LiveChannelCatalog::readCacheInBackground(const QString& backTpye, QObject* context,
                                               std::function<void(std::optional<QList<LiveChannelListModel>>)> done)
{
    using Channels = std::optional<QList<LiveChannelListModel>>;
    const auto fileName = cacheFileName(backTpye);
    // The path is made here: the data folder is the asking thread's to change.
    const QString path = fileName ? cachePath(*fileName) : QString();
    BackgroundFileReader::read<Channels>(
        context,
        [path]() -> Channels {
            // An empty path stands for a label with no cache file and makes the worker return
            // none.
            if (path.isEmpty())
                return std::nullopt;
            const auto stored = readCacheFile(path);
            // A file holding an empty dictionary gives none rather than an empty channel list.
            if (!stored || stored->isEmpty())
                return std::nullopt;
            // Parsing also runs on the worker; only the finished list reaches done.
            return channelsOf(*stored);
        },
        std::move(done));
}

std::optional<QJsonObject> LiveChannelCatalog::readCacheFile(const QString& path)
{
    // Only a dictionary root is accepted; it becomes a JSON object through its QVariantMap.
    const auto stored = PropertyList::readDictionary(path, RecordLimit::maxStoredListBytes);
    if (!stored)
        return std::nullopt;
    return QJsonObject::fromVariantMap(*stored);
}

void LiveChannelCatalog::writeCache(const QString& backTpye, const QList<LiveChannelListModel>& channels)
{
    // Labels outside the table write nothing; the dictionary is built here and handed to the
    // background writer.
    if (const auto fileName = cacheFileName(backTpye))
        PropertyList::writeFileInBackground(cachePath(*fileName), storedReply(channels).toVariantMap());
}

QJsonObject LiveChannelCatalog::storedReply(const QList<LiveChannelListModel>& channels)
{
    QJsonArray portal;
    QJsonArray south;
    for (const LiveChannelListModel& channel : channels) {
        // A channel counts as regional only when its channelType is exactly "south"; a missing
        // type files it under zhujiang.
        const bool isSouth = channel.channelType && *channel.channelType == u"south";
        (isSouth ? south : portal).append(storedChannel(channel, isSouth));
    }
    // Both arrays are present even when empty, so the result is never an empty dictionary.
    return QJsonObject{{QStringLiteral("datas"),
                        QJsonObject{{QStringLiteral("zhujiang"), portal}, {QStringLiteral("southRibao"), south}}}};
}

std::optional<QString> LiveChannelCatalog::portalCacheFileName(const QString& backTpye)
{
    const Category* category = categoryOf(backTpye);
    // 地方台 has a file for its channel list but keeps no portal list.
    if (!category || backTpye == u"地方台")
        return std::nullopt;
    return QString::fromUtf16(category->cacheFile);
}

bool LiveChannelCatalog::writePortalCache(const QString& backTpye, const QJsonArray& servicelist)
{
    const auto fileName = portalCacheFileName(backTpye);
    if (!fileName)
        return false;
    // Returns the writer's result; labels without a portal file give false before any write.
    return PropertyList::writeFile(cachePath(*fileName), servicelist.toVariantList());
}

QStringList LiveChannelCatalog::keptPortalIds(const QString& backTpye)
{
    // Any label other than these three keeps no ids, so filteredByCategory returns nothing for it.
    if (backTpye == u"央视")
        return cctvIds();
    if (backTpye == u"卫视")
        return weishiIds();
    if (backTpye == u"全国")
        return allIds();
    return {};
}

QList<LiveChannelListModel> LiveChannelCatalog::filteredByCategory(const QList<LiveChannelListModel>& channels,
                                                                   const QString& backTpye)
{
    const QStringList kept = keptPortalIds(backTpye);
    QList<LiveChannelListModel> result;
    for (const LiveChannelListModel& channel : channels) {
        // A channel without an id never matches; contains() scans the id list once per channel.
        if (channel.channelId && kept.contains(*channel.channelId))
            result.append(channel);
    }
    return result;
}
