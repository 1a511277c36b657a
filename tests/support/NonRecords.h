#pragma once

#include <QJsonArray>
#include <QJsonObject>

// A reply list none of whose elements gives a record of any list: a number, a text, a null, a
// list, true, and an object whose record keys (of the poster, recommendation and channel records)
// hold only lists, objects and nulls.
inline QJsonArray nonRecords()
{
    const QJsonObject wrongTypes{
        {"cid", QJsonArray{1}},         {"serieName", QJsonObject{{"a", 1}}}, {"contentName", QJsonArray{}},
        {"name", QJsonObject{}},        {"imgUrl", QJsonValue::Null},         {"videoType", QJsonArray{"01"}},
        {"id", QJsonArray{601}},        {"channelId", QJsonObject{}},         {"channelName", QJsonArray{}},
        {"playUrl", QJsonObject{}},     {"posterLink", QJsonValue::Null},
    };
    return QJsonArray{7, "text", QJsonValue::Null, QJsonArray{1, 2}, true, wrongTypes};
}
