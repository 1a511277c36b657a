/*
 * Implements the record-type parts of HomeRecords. The parse specializations hand the reply to
 * NetWorkPaser. A filler is a default record with only its title set to fillerTitle. Title and
 * posterUrl give empty text for absent fields. Stored writes each present field under the reply
 * key it is read from.
 */
#include "HomeRecords.h"

#include "Json.h"
#include "NetWorkPaser.h"

#include "views/ShownText.h"

const QString HomeRecords::fillerTitle = QStringLiteral("敬请期待");

template <>
QList<TVListModel> HomeRecords::parse<TVListModel>(const QJsonValue& reply, const QString&)
{
    return NetWorkPaser::paseTVListByDic(reply);
}

template <>
QList<MovieListModel> HomeRecords::parse<MovieListModel>(const QJsonValue& reply, const QString&)
{
    return NetWorkPaser::paseMovieListByDic(reply);
}

template <>
QList<TuijianListModel> HomeRecords::parse<TuijianListModel>(const QJsonValue& reply, const QString& key)
{
    // Only recommendations pass the key on, which is how a meWatching reply is read under
    // videoDatas.
    return NetWorkPaser::paseTuijianListByDic(reply, key);
}

template <>
TVListModel HomeRecords::filler<TVListModel>()
{
    // Every other field stays absent. The title alone makes the filler differ from a default
    // record, so isRead counts it as read.
    TVListModel record;
    record.TVserieName = fillerTitle;
    return record;
}

template <>
MovieListModel HomeRecords::filler<MovieListModel>()
{
    MovieListModel record;
    record.movieContentName = fillerTitle;
    return record;
}

template <>
TuijianListModel HomeRecords::filler<TuijianListModel>()
{
    TuijianListModel record;
    record.TuijianName = fillerTitle;
    return record;
}

QString HomeRecords::title(const TVListModel& record)
{
    // value_or gives an empty caption when the title is absent.
    return record.TVserieName.value_or(QString());
}

QString HomeRecords::title(const MovieListModel& record)
{
    return record.movieContentName.value_or(QString());
}

QString HomeRecords::title(const TuijianListModel& record)
{
    return record.TuijianName.value_or(QString());
}

QString HomeRecords::posterUrl(const TVListModel& record)
{
    // isPresent rejects absent and empty addresses alike. An empty poster falls back to the
    // screenshot, and when both are empty or absent the address is empty and the cell keeps its
    // placeholder.
    if (isPresent(record.TVimgUrl))
        return *record.TVimgUrl;
    if (isPresent(record.TVscreenShotUrl))
        return *record.TVscreenShotUrl;
    return QString();
}

QString HomeRecords::posterUrl(const MovieListModel& record)
{
    // There is no fallback here: an absent address gives empty text, and an empty one is returned
    // as it is.
    return record.movieImgUrl.value_or(QString());
}

QString HomeRecords::posterUrl(const TuijianListModel& record)
{
    return record.TuijianImgUrl.value_or(QString());
}

QJsonObject HomeRecords::stored(const TVListModel& record)
{
    QJsonObject element;
    // The keys are the reply's keys, not the field names: TVcid goes under cid and TVserieName
    // under serieName.
    Json::insert(element, "cid", record.TVcid);
    Json::insert(element, "imgUrl", record.TVimgUrl);
    Json::insert(element, "screenShotUrl", record.TVscreenShotUrl);
    Json::insert(element, "serieName", ShownText::kept(record.TVserieName));
    return element;
}

QJsonObject HomeRecords::stored(const MovieListModel& record)
{
    QJsonObject element;
    Json::insert(element, "cid", record.movieId);
    Json::insert(element, "imgUrl", record.movieImgUrl);
    // Only the title goes through ShownText::kept; the play addresses are stored whole.
    Json::insert(element, "contentName", ShownText::kept(record.movieContentName));
    Json::insert(element, "playUrl", record.moviePlayUrl);
    Json::insert(element, "hplayUrl", record.movieHplayUrl);
    Json::insert(element, "sdPlayUrl", record.movieSdPlayUrl);
    Json::insert(element, "superPlayUrl", record.movieSuperPlayUrl);
    return element;
}

QJsonObject HomeRecords::stored(const TuijianListModel& record)
{
    QJsonObject element;
    // Name and description are shortened, while the id, poster and videoType are stored as they
    // were read.
    Json::insert(element, "cid", record.TuijianCId);
    Json::insert(element, "name", ShownText::kept(record.TuijianName));
    Json::insert(element, "imgUrl", record.TuijianImgUrl);
    Json::insert(element, "description", ShownText::kept(record.TuijianDescription));
    Json::insert(element, "videoType", record.TuijianVideoType);
    return element;
}
