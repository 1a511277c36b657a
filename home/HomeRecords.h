#pragma once

#include "MovieListModel.h"
#include "RecordLimit.h"
#include "TVListModel.h"
#include "TuijianListModel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>

// What the home screens do with the records of their poster lists, by record type: parsing a
// reply's list, the filler that completes a block, what a poster cell shows and what a list
// cache keeps of a record. The search screen and the personal centre read their lists of
// recommendation records here too.
class HomeRecords
{
public:
    // The title of a filler: a record with no id, no poster and no stream.
    static const QString fillerTitle;

    // The records of the list under key in reply (series and variety, movies and VR always read
    // "datas", and are given that key; recommendations the key given).
    template <class Record>
    static QList<Record> parse(const QJsonValue& reply, const QString& key);

    // A record was read when at least one of its fields came from its element: an element that
    // is an object holding none of the record's keys as a text or a number gives a blank record.
    template <class Record>
    static bool isRead(const Record& record)
    {
        return !(record == Record{});
    }
    // The records of the first `most` elements of the list under key in reply (RecordLimit), as
    // parse() gives them; none when not one of them was read (a list of numbers, texts, nulls,
    // lists or blank objects holds no record).
    template <class Record>
    static QList<Record> read(const QJsonValue& reply, const QString& key, qsizetype most = RecordLimit::perList)
    {
        QList<Record> records = parse<Record>(RecordLimit::withListCut(reply, key, most), key);
        if (std::none_of(records.cbegin(), records.cend(), isRead<Record>))
            records.clear();
        return records;
    }

    template <class Record>
    static Record filler();

    // The record as a list cache keeps it: its fields under the keys they were read from, absent
    // ones left out. Parsing the element gives the record back, but for a title or description
    // longer than any view shows, which keeps only the start a view can show.
    static QJsonObject stored(const TVListModel& record);
    static QJsonObject stored(const MovieListModel& record);
    static QJsonObject stored(const TuijianListModel& record);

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
