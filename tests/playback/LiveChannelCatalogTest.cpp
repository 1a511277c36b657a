// Categories, the channel-list reply, the category caches and the portal's id lists.
#include "LiveChannelCatalog.h"

#include "HeldFile.h"
#include "Json.h"
#include "NonRecords.h"
#include "RecordLimit.h"
#include "TestWait.h"
#include "WriteFailure.h"
#include "YarroTest.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Checks LiveChannelCatalog as static functions over JSON and files. channelsOf turns a reply's
// datas lists into LiveChannelListModel values. writeCache and readCache keep those values as
// property lists in the Documents folder through the shared BackgroundFileWriter, and
// filteredByCategory keeps the channels whose ids are in a category's portal id list. Writes
// happen in the background, so each check on a file's bytes first calls waitForAll. The fixture's
// object turns a JSON literal into an object, and fileBytes reads a cache file's raw bytes, giving
// an empty array when the file cannot be opened.
class LiveChannelCatalogTest : public YarroTest
{
protected:
    static QJsonObject object(const char* json) { return Json::read(QByteArray(json)).toObject(); }
    static QByteArray fileBytes(const QString& name)
    {
        QFile file(LiveChannelCatalog::cachePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Two portal channels under zhujiang, one with a numeric id and one with a text id, and one
// regional channel under southRibao, which uses its own key names.
const char* kReply = R"({"status":0,"datas":{
    "zhujiang":[{"id":601,"imageLink":"http://i/1.png","name":"CCTV-1","posterLink":"http://p/1.jpg"},
                {"id":"602","imageLink":"http://i/2.png","name":"CCTV-2","posterLink":"http://p/2.jpg"}],
    "southRibao":[{"channelId":"0123","channelLogo":"http://i/s.png","channelName":"南方卫视","screenshotUrl":"http://p/s.jpg"}]}})";

TEST_F(LiveChannelCatalogTest, LabelsChooseTypeCodeAndCacheFile)
{
    // A std::nullopt file means that label has no cache file or no portal cache file.
    struct Case
    {
        QString label;
        QString code;
        std::optional<QString> file;
        std::optional<QString> portalFile;
    };
    // Only the exact four labels map to codes 1 to 4. A trailing space, an empty label or an
    // unknown label falls back to code 1 and has no file. 地方台 has a cache file but no portal cache
    // file.
    const QList<Case> cases = {
        {"全国", "1", "all.plist", "all.plist"},
        {"央视", "2", "cctv.plist", "cctv.plist"},
        {"卫视", "3", "weishi.plist", "weishi.plist"},
        {"地方台", "4", "difangtai.plist", std::nullopt},
        {"全国 ", "1", std::nullopt, std::nullopt},
        {"", "1", std::nullopt, std::nullopt},
        {"体育", "1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveChannelCatalog::typeCode(c.label), c.code) << c.label.toStdString();
        EXPECT_EQ(LiveChannelCatalog::cacheFileName(c.label), c.file) << c.label.toStdString();
        EXPECT_EQ(LiveChannelCatalog::portalCacheFileName(c.label), c.portalFile) << c.label.toStdString();
    }
}

TEST_F(LiveChannelCatalogTest, RepliesGivePortalChannelsThenRegionalOnes)
{
    // zhujiang channels come first in reply order, then the southRibao ones, typed south. The
    // numeric id 601 keeps its JSON type in channelIdJson.
    const QList<LiveChannelListModel> channels = LiveChannelCatalog::channelsOf(Json::read(kReply));
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[0].channelName, QStringLiteral("CCTV-1"));
    EXPECT_EQ(channels[0].channelType, QStringLiteral("zhujiang"));
    EXPECT_EQ(channels[0].channelIdJson, QJsonValue(601));
    EXPECT_EQ(channels[1].channelId, QStringLiteral("602"));
    EXPECT_EQ(channels[2].channelName, QStringLiteral("南方卫视"));
    EXPECT_EQ(channels[2].channelType, QStringLiteral("south"));
    EXPECT_EQ(channels[2].channelPosterLink, QStringLiteral("http://p/s.jpg"));

    const auto southOnly = LiveChannelCatalog::channelsOf(
        Json::read(R"({"datas":{"southRibao":[{"channelId":"1"},{"channelId":"2"}]}})"));
    ASSERT_EQ(southOnly.size(), 2);
    EXPECT_EQ(southOnly[1].channelType, QStringLiteral("south"));

    // A missing or null datas, lists of the wrong type, and a top-level array each give an empty
    // list rather than failing.
    for (const char* json : {"{}", R"({"datas":null})", R"({"datas":{"zhujiang":{},"southRibao":"x"}})", "[]"})
        EXPECT_TRUE(LiveChannelCatalog::channelsOf(Json::read(json)).isEmpty()) << json;
    // Lists whose elements give no channel list none; a channel read beside them keeps them all.
    const QJsonObject noChannels{{"datas", QJsonObject{{"zhujiang", nonRecords()}, {"southRibao", nonRecords()}}}};
    EXPECT_TRUE(LiveChannelCatalog::channelsOf(noChannels).isEmpty());
    QJsonArray oneSouth = nonRecords();
    oneSouth.append(QJsonObject{{"channelName", "南方卫视"}});
    const auto mixed = LiveChannelCatalog::channelsOf(
        QJsonObject{{"datas", QJsonObject{{"zhujiang", nonRecords()}, {"southRibao", oneSouth}}}});
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed[2].channelName, QStringLiteral("南方卫视"));

    // A missing (or null) status counts as 0; a number or a text must read as 0; a status of
    // another type, an empty reply or a list does not count.
    for (const char* json : {R"({"datas":{}})", R"({"status":null,"datas":{}})", R"({"status":"0"})"})
        EXPECT_TRUE(LiveChannelCatalog::isSuccess(Json::read(json))) << json;
    for (const char* json : {"{}", R"({"status":1})", R"({"status":"2x"})", R"([{"status":0}])", R"({"status":[0]})",
                             R"({"status":[]})", R"({"status":{}})", R"({"status":{"code":0}})", R"({"status":false})",
                             R"({"status":true})"})
        EXPECT_FALSE(LiveChannelCatalog::isSuccess(Json::read(json))) << json;
    // An undefined value is not a success either.
    EXPECT_FALSE(LiveChannelCatalog::isSuccess(QJsonValue(QJsonValue::Undefined)));
}

TEST_F(LiveChannelCatalogTest, TheCacheKeepsWhatTheListReadsWithItsTypes)
{
    // Beside the channels, keys the list never reads: a 5 MB text, nulls and a channel's own.
    const QString unused(5 * 1024 * 1024, u'x');
    QJsonObject reply = object(kReply);
    reply.insert("unused", unused);
    QJsonObject datas = reply.value("datas").toObject();
    QJsonArray portal = datas.value("zhujiang").toArray();
    QJsonObject first = portal[0].toObject();
    first.insert("description", unused);
    first.insert("imageLink", QJsonValue::Null);
    portal[0] = first;
    datas.insert("zhujiang", portal);
    datas.insert("other", QJsonArray{QJsonValue::Null});
    reply.insert("datas", datas);
    // The extra keys, the 5 MB texts and the null imageLink leave the three channels unchanged.
    const QList<LiveChannelListModel> channels = LiveChannelCatalog::channelsOf(reply);
    ASSERT_EQ(channels.size(), 3);

    // readCache is called before the writer is waited for, so the written list must already be
    // readable; 央视 maps to cctv.plist.
    LiveChannelCatalog::writeCache("央视", channels);
    // Read back at once, the ids in their types.
    const auto read = LiveChannelCatalog::readCache("央视");
    ASSERT_TRUE(read);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read), channels);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read)[0].channelIdJson, QJsonValue(601));
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read)[1].channelIdJson, QJsonValue("602"));
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read)[2].channelIdJson, QJsonValue("0123"));

    // A real property list in the Documents folder, of a size that follows the channels.
    BackgroundFileWriter::shared().waitForAll();
    const QByteArray bytes = fileBytes("cctv.plist");
    // Under 4096 bytes shows that neither 5 MB text reached the disk.
    EXPECT_LT(bytes.size(), 4096);
    const auto stored = PropertyList::fromData(bytes);
    ASSERT_TRUE(stored);
    // storedReply rebuilds the reply from the models: CCTV-1's null imageLink is left out rather
    // than stored as null, and 601 stays a number.
    EXPECT_EQ(QJsonObject::fromVariantMap(stored->toMap()), LiveChannelCatalog::storedReply(channels));
    EXPECT_EQ(LiveChannelCatalog::storedReply(channels), object(R"({"datas":{
        "zhujiang":[{"id":601,"name":"CCTV-1","posterLink":"http://p/1.jpg"},
                    {"id":"602","imageLink":"http://i/2.png","name":"CCTV-2","posterLink":"http://p/2.jpg"}],
        "southRibao":[{"channelId":"0123","channelLogo":"http://i/s.png","channelName":"南方卫视",
                       "screenshotUrl":"http://p/s.jpg"}]}})"));

    // Other categories keep their own files.
    EXPECT_FALSE(LiveChannelCatalog::readCache("卫视"));
    // A label outside the four keeps nothing.
    LiveChannelCatalog::writeCache("体育", channels);
    // 体育 has no file name, so nothing is stored and nothing can be read back.
    EXPECT_FALSE(LiveChannelCatalog::readCache("体育"));
    BackgroundFileWriter::shared().waitForAll();
    // cctv.plist is the only file, so neither the 体育 write nor the read of 卫视 created one.
    EXPECT_EQ(QDir(Storage::documentsPath()).entryList(QDir::Files), QStringList{"cctv.plist"});
}

TEST_F(LiveChannelCatalogTest, AMegabyteNameIsKeptOnlyAsFarAsAViewShowsIt)
{
    // One leading character then 1,048,576 more, so the name passes a million UTF-16 units.
    const QString huge = QStringLiteral("长") + QString(1024 * 1024, u'台');
    for (const char* key : {"name", "channelName"}) {
        SCOPED_TRACE(key);
        QJsonObject reply = object(kReply);
        QJsonObject datas = reply.value("datas").toObject();
        // name belongs to zhujiang records and channelName to southRibao records, so each pass
        // lengthens the first channel of one list.
        const char* list = QByteArray(key) == "name" ? "zhujiang" : "southRibao";
        QJsonArray channels = datas.value(list).toArray();
        QJsonObject first = channels[0].toObject();
        first.insert(key, huge);
        channels[0] = first;
        datas.insert(list, channels);
        reply.insert("datas", datas);

        LiveChannelCatalog::writeCache("全国", LiveChannelCatalog::channelsOf(reply));
        BackgroundFileWriter::shared().waitForAll();
        // The file stays under 64 KB, so the name is cut before it is stored.
        EXPECT_LT(fileBytes("all.plist").size(), 64 * 1024);
        const auto read = LiveChannelCatalog::readCache("全国");
        ASSERT_TRUE(read);
        const QList<LiveChannelListModel> kept = LiveChannelCatalog::channelsOf(*read);
        ASSERT_EQ(kept.size(), 3);
        // Index 0 is the portal channel and index 2 the regional one, by the portal-first order.
        const QString name = kept[QByteArray(key) == "name" ? 0 : 2].channelName.value_or(QString());
        // At least the first 1000 characters survive, and the cut is marked by a trailing
        // ellipsis.
        EXPECT_TRUE(name.startsWith(huge.left(1000))) << name.left(20).toStdString();
        EXPECT_TRUE(name.endsWith(u'…'));
        // The other channels' names are kept as they came.
        EXPECT_EQ(kept[1].channelName, "CCTV-2");
    }
}

TEST_F(LiveChannelCatalogTest, AWholeReplyStoredByAnEarlierVersionStillLoads)
{
    // Earlier versions kept the whole reply, unused keys and all.
    QJsonObject reply = object(kReply);
    reply.insert("unused", QString(5 * 1024 * 1024, u'x'));
    // Writes the whole reply, 5 MB text included, straight to all.plist without going through
    // writeCache.
    ASSERT_TRUE(PropertyList::writeFile(LiveChannelCatalog::cachePath("all.plist"), reply.toVariantMap()));
    const auto read = LiveChannelCatalog::readCache("全国");
    ASSERT_TRUE(read);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read), LiveChannelCatalog::channelsOf(reply));
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*read)[0].channelIdJson, QJsonValue(601));
}

TEST_F(LiveChannelCatalogTest, AStoreThatCannotBeWrittenKeepsTheOldCache)
{
    LiveChannelCatalog::writeCache("全国", LiveChannelCatalog::channelsOf(object(kReply)));
    BackgroundFileWriter::shared().waitForAll();
    const QByteArray before = fileBytes("all.plist");
    ASSERT_FALSE(before.isEmpty());
    {
        // The disk is full.
        WriteFailure full(WriteFailure::DiskFull);
        // The new list has one channel, so a replaced file would read back one channel instead of
        // three.
        LiveChannelCatalog::writeCache("全国", LiveChannelCatalog::channelsOf(
            object(R"({"datas":{"zhujiang":[{"id":"602","name":"CCTV-2"}]}})")));
        BackgroundFileWriter::shared().waitForAll();
    }
    // Identical bytes show that the failed write left the old file whole rather than truncated.
    EXPECT_EQ(fileBytes("all.plist"), before);
    EXPECT_EQ(LiveChannelCatalog::channelsOf(*LiveChannelCatalog::readCache("全国")).size(), 3);
}

TEST_F(LiveChannelCatalogTest, ADamagedCacheReadsAsNone)
{
    // XML cut off inside a key, an empty file, a binary-plist header followed by garbage, and a
    // valid property list whose root is an array rather than a dictionary.
    for (const QByteArray& bytes : {QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a"), QByteArray(),
                                    QByteArray("bplist00garbage"), PropertyList::toXml(QVariantList{1, 2})}) {
        ASSERT_TRUE(Storage::writeFileAtomically(LiveChannelCatalog::cachePath("weishi.plist"), bytes));
        // Each damaged form reads as no cache, not as an empty list.
        EXPECT_FALSE(LiveChannelCatalog::readCache("卫视")) << bytes.toStdString();
    }
}

TEST_F(LiveChannelCatalogTest, ACategoryListsAtMostTheChannelsAUserPagesThroughPortalOnesFirst)
{
    // As many channels as a reply under the reply limit can list, in each list.
    QJsonArray portal;
    QJsonArray south;
    for (int i = 0; i < 200000; ++i) {
        portal.append(QJsonObject{{"id", i}});
        south.append(QJsonObject{{"channelId", i}});
    }
    // portalKept is how many zhujiang channels the result should hold: all perList when the portal
    // list alone reaches the limit, or the two given when regional channels fill the rest.
    const struct
    {
        const char* name;
        QJsonObject datas;
        int portalKept;
    } cases[] = {
        {"portal channels only", QJsonObject{{"zhujiang", portal}}, int(RecordLimit::perList)},
        {"both", QJsonObject{{"zhujiang", portal}, {"southRibao", south}}, int(RecordLimit::perList)},
        {"a few portal channels", QJsonObject{{"zhujiang", QJsonArray{portal[0], portal[1]}}, {"southRibao", south}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LiveChannelListModel> channels = LiveChannelCatalog::channelsOf(QJsonObject{{"datas", c.datas}});
        ASSERT_EQ(channels.size(), RecordLimit::perList);
        EXPECT_EQ(channels[c.portalKept - 1].channelType, "zhujiang");
        EXPECT_EQ(channels.last().channelType, c.portalKept == RecordLimit::perList ? "zhujiang" : "south");
        // Ids start at 0 in each list. With perList N and 2 portal channels, N - 2 regional ones
        // follow, the last with id N - 3.
        EXPECT_EQ(channels.last().channelId,
                  QString::number(c.portalKept == RecordLimit::perList ? c.portalKept - 1
                                                                       : RecordLimit::perList - c.portalKept - 1));
    }
}

TEST_F(LiveChannelCatalogTest, AStoredListIsReadOffTheAskingThread)
{
    // Creates the Documents folder first so the held file can be made in it.
    ASSERT_TRUE(Storage::ensureFolder(Storage::documentsPath()));
    const QList<LiveChannelListModel> channels = LiveChannelCatalog::channelsOf(object(kReply));
    // The file gives its contents only when the test lets it (or after 30 s).
    HeldFile file(LiveChannelCatalog::cachePath("all.plist"),
                  PropertyList::toXml(LiveChannelCatalog::storedReply(channels).toVariantMap()), 30000);
    ASSERT_TRUE(file.isMade());
    QObject context;
    // The outer optional records whether the callback ran; the inner one is the read result, empty
    // when nothing is cached.
    std::optional<std::optional<QList<LiveChannelListModel>>> read;
    LiveChannelCatalog::readCacheInBackground("全国", &context, [&](auto stored) { read = stored; });
    EXPECT_FALSE(file.wasReleasedEarly()) << "the asking thread waited for the file";
    flushEvents();
    // While the file is held, flushing events delivers no result.
    EXPECT_FALSE(read);
    file.release();
    // Releasing the file lets the background read finish, and waitUntil waits for the callback to
    // store a value.
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }));
    ASSERT_TRUE(*read);
    EXPECT_EQ(**read, channels);

    // None for a category that keeps none, a missing file, and a file longer than any list kept.
    for (const char* label : {"体育", "卫视"}) {
        // Clearing the outer optional makes the wait below see this label's callback, not the
        // previous one.
        read.reset();
        LiveChannelCatalog::readCacheInBackground(label, &context, [&](auto stored) { read = stored; });
        ASSERT_TRUE(waitUntil([&] { return read.has_value(); })) << label;
        // 体育 keeps no file and no 卫视 file was written, so the callback gets an empty result.
        EXPECT_FALSE(*read) << label;
    }
    QJsonObject tooLong = LiveChannelCatalog::storedReply(channels);
    // Padding with maxStoredListBytes characters makes the file longer than any kept list, so
    // readCache refuses it although its lists are valid.
    tooLong.insert("unused", QString(RecordLimit::maxStoredListBytes, u'x'));
    ASSERT_TRUE(PropertyList::writeFile(LiveChannelCatalog::cachePath("cctv.plist"), tooLong.toVariantMap()));
    EXPECT_FALSE(LiveChannelCatalog::readCache("央视"));
}

TEST_F(LiveChannelCatalogTest, PortalIdsAreComparedAsTexts)
{
    EXPECT_EQ(LiveChannelCatalog::keptPortalIds("央视").size(), 17);
    EXPECT_EQ(LiveChannelCatalog::keptPortalIds("卫视").size(), 28);
    EXPECT_EQ(LiveChannelCatalog::keptPortalIds("全国").size(), 47);
    // 地方台 has no portal ids, in line with its missing portal cache file.
    EXPECT_TRUE(LiveChannelCatalog::keptPortalIds("地方台").isEmpty());

    QList<LiveChannelListModel> channels;
    // 611 and 9999 match no category while 11 is kept, so an id sharing only its ending with a
    // listed id does not match.
    for (const char* id : {"611", "11", "605", "631", "9999", "65"}) {
        LiveChannelListModel channel;
        channel.channelId = QString::fromLatin1(id);
        channels.append(channel);
    }
    channels.append(LiveChannelListModel{});  // no id
    const auto ids = [](const QList<LiveChannelListModel>& list) {
        QStringList out;
        for (const LiveChannelListModel& c : list)
            out << c.channelId.value_or("-");
        return out;
    };
    // Results keep the input order, and the channel without an id is dropped in each category.
    EXPECT_EQ(ids(LiveChannelCatalog::filteredByCategory(channels, "央视")), (QStringList{"11", "605"}));
    EXPECT_EQ(ids(LiveChannelCatalog::filteredByCategory(channels, "卫视")), (QStringList{"631", "65"}));
    // 605 is listed twice for "全国" but kept once.
    EXPECT_EQ(ids(LiveChannelCatalog::filteredByCategory(channels, "全国")), (QStringList{"11", "605", "631", "65"}));
    EXPECT_TRUE(LiveChannelCatalog::filteredByCategory(channels, "地方台").isEmpty());
    // An unknown label filters to nothing rather than passing all channels through.
    EXPECT_TRUE(LiveChannelCatalog::filteredByCategory(channels, "other").isEmpty());
}

} // namespace
