#pragma once

#include "HotListModel.h"
#include "LiveChannelListModel.h"
#include "LiveIfoListModel.h"
#include "LiveListModel.h"
#include "MovieListModel.h"
#include "TVListModel.h"
#include "TVPlayUrlModel.h"
#include "TuijianListModel.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Turns the lists of decoded replies into lists of records, one record per list element, in
// order. Fields take the element's values as they stand; a value that is a number or a boolean
// is held as its text, and null, a nested list or object, or a missing key leave the field
// absent. A list value that is not a list (null, missing, a text, an object) gives an empty list,
// elements that are not objects are skipped, and a reply that is not an object has no lists.
class NetWorkPaser
{
public:
    // "datas" of the reply.
    static QList<TVListModel> paseTVListByDic(const QJsonValue& dic);
    static QList<MovieListModel> paseMovieListByDic(const QJsonValue& dic);
    // The list under dataStr ("recommendList", "watchingList").
    static QList<HotListModel> paseHotSecondListByDic(const QJsonValue& dic, const QString& dataStr);
    // The list under withType ("datas", "videoDatas", "videoData").
    static QList<TuijianListModel> paseTuijianListByDic(const QJsonValue& dic, const QString& withType);
    // "episodes" of a series detail object.
    static QList<TVPlayUrlModel> paseTVPlayUrlListByDic(const QJsonValue& dic);
    // A channel list of one live source: dataType "south" (exactly) reads the regional keys,
    // anything else the portal's. No list at all (not an empty one) when arr has no elements or
    // is not a list.
    static std::optional<QList<LiveChannelListModel>> paseSouthAndZhujiangLiveChannelListByArr(
        const QJsonValue& arr, const std::optional<QString>& dataType);
    // "serviceinfo" of a portal channel reply; channelType stays absent.
    static QList<LiveChannelListModel> paseCWHTLiveChannelListByDic(const QJsonValue& dic);
    // Programme-guide rows. With type "south" (exactly) the title comes from "description" and the
    // times are cut to "HH:MM" (see cutSouthTime); otherwise every key is taken as it stands.
    static QList<LiveListModel> paseLiveListByArray(const QJsonValue& array, const std::optional<QString>& type);
    static QList<LiveListModel> paseLiveListTimeOrDescriptionByArray(const QJsonValue& array);
    // "datas" as channels with three stream addresses.
    static QList<LiveIfoListModel> paseLiveChannelListByDic(const QJsonValue& dic);

    // A regional time: the last blank-separated piece of the text, its first 5 characters when it
    // is longer than 4, else absent ("2016-06-03 19:30:00" gives "19:30", "7:30" nothing). A
    // value that is not a text gives nothing.
    static std::optional<QString> cutSouthTime(const QJsonValue& value);
};
