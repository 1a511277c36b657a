// Feeds arbitrary bytes through reply decoding and every list parse operation: whatever a peer
// sends must never crash the client.
#include "Json.h"
#include "NetWorkPaser.h"
#include "NetWorkRequest.h"
#include "TripleDES.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// Runs every list parser over one decoded reply and drops the results, so the only thing tested is
// that no parser crashes on whatever shape the reply has.
void parseAll(const QJsonValue& value)
{
    // Each key is tried with both the dictionary parsers and, through Json::value, the array
    // parsers, so an array under any of these keys reaches the array parsers.
    static const QString keys[] = {"datas", "recommendList", "watchingList", "videoDatas", "videoData",
                                   "episodes", "serviceinfo", "epginfo", "zhujiang", "southRibao"};
    NetWorkPaser::paseTVListByDic(value);
    NetWorkPaser::paseMovieListByDic(value);
    NetWorkPaser::paseTVPlayUrlListByDic(value);
    NetWorkPaser::paseCWHTLiveChannelListByDic(value);
    NetWorkPaser::paseLiveChannelListByDic(value);
    for (const QString& key : keys) {
        NetWorkPaser::paseHotSecondListByDic(value, key);
        NetWorkPaser::paseTuijianListByDic(value, key);
        const QJsonValue inner = Json::value(value, key);
        // Each array parser runs both with "south" and with no source, so the code for both cases
        // sees the same input.
        NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(inner, QStringLiteral("south"));
        NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(inner, std::nullopt);
        NetWorkPaser::paseLiveListByArray(inner, QStringLiteral("south"));
        NetWorkPaser::paseLiveListByArray(inner, std::nullopt);
        NetWorkPaser::paseLiveListTimeOrDescriptionByArray(inner);
    }
    // A reply that is itself a list, as the regional sources send.
    NetWorkPaser::paseSouthAndZhujiangLiveChannelListByArr(value, QStringLiteral("south"));
    NetWorkPaser::paseLiveListByArray(value, QStringLiteral("south"));
    NetWorkPaser::paseLiveListTimeOrDescriptionByArray(value);
    Json::intValue(value, QStringLiteral("status"));
    Json::text(value, QStringLiteral("message"));
    Json::count(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The same bytes go through both the JSON and the "ifo" decoding, so each parser sees whatever
    // either decoder makes of them.
    parseAll(NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Json, bytes));
    parseAll(NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Ifo, bytes));
    const QJsonValue live = NetWorkRequest::decodeReply(NetWorkRequest::ReplyKind::Live, bytes);
    // Only a live reply that decodes to a string goes on to the DES decoding and the time cutting,
    // since those work on text.
    if (live.isString()) {
        TripleDES::decodeString(live.toString());
        TripleDES::decryptUseDES(live.toString(), QStringLiteral("k3vt9qzm"));
        NetWorkPaser::cutSouthTime(live);
    }
    return 0;
}
