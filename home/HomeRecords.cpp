#include "HomeRecords.h"

#include "NetWorkPaser.h"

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
    return NetWorkPaser::paseTuijianListByDic(reply, key);
}

template <>
TVListModel HomeRecords::filler<TVListModel>()
{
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
    if (isPresent(record.TVimgUrl))
        return *record.TVimgUrl;
    if (isPresent(record.TVscreenShotUrl))
        return *record.TVscreenShotUrl;
    return QString();
}

QString HomeRecords::posterUrl(const MovieListModel& record)
{
    return record.movieImgUrl.value_or(QString());
}

QString HomeRecords::posterUrl(const TuijianListModel& record)
{
    return record.TuijianImgUrl.value_or(QString());
}
