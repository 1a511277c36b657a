#pragma once

#include "MovieListModel.h"
#include "TVListModel.h"
#include "TuijianListModel.h"

#include <QJsonValue>
#include <QList>
#include <QString>

// What the home screens do with the records of their poster lists, by record type: parsing a
// reply's list, the filler that completes a block, and what a poster cell shows.
class HomeRecords
{
public:
    // The title of a filler: a record with no id, no poster and no stream.
    static const QString fillerTitle;

    // The records of the list under key in reply (series and variety, movies and VR always read
    // "datas"; recommendations the key given).
    template <class Record>
    static QList<Record> parse(const QJsonValue& reply, const QString& key);

    template <class Record>
    static Record filler();

    // Caption and poster address of a cell. A series or variety poster falls back to the wide
    // screenshot when the poster address is absent or empty.
    static QString title(const TVListModel& record);
    static QString title(const MovieListModel& record);
    static QString title(const TuijianListModel& record);
    static QString posterUrl(const TVListModel& record);
    static QString posterUrl(const MovieListModel& record);
    static QString posterUrl(const TuijianListModel& record);

    // An optional text that is there and not empty.
    static bool isPresent(const std::optional<QString>& text) { return text && !text->isEmpty(); }
};

template <>
QList<TVListModel> HomeRecords::parse<TVListModel>(const QJsonValue& reply, const QString& key);
template <>
QList<MovieListModel> HomeRecords::parse<MovieListModel>(const QJsonValue& reply, const QString& key);
template <>
QList<TuijianListModel> HomeRecords::parse<TuijianListModel>(const QJsonValue& reply, const QString& key);
template <>
TVListModel HomeRecords::filler<TVListModel>();
template <>
MovieListModel HomeRecords::filler<MovieListModel>();
template <>
TuijianListModel HomeRecords::filler<TuijianListModel>();
