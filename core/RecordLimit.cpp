/*
 * Cuts over-long JSON arrays down to their first records, returning the input untouched whenever
 * there is nothing to cut.
 */
#include "RecordLimit.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

QJsonValue RecordLimit::first(const QJsonValue& list, qsizetype most)
{
    if (!list.isArray())
        return list;
    const QJsonArray whole = list.toArray();
    // A negative count reads as zero and gives an empty array. 1,500 records with most 1,000 keep
    // indices 0 to 999.
    most = std::max<qsizetype>(most, 0);
    if (whole.size() <= most)
        return list;
    QJsonArray kept;
    for (qsizetype i = 0; i < most; ++i)
        kept.append(whole.at(i));
    return kept;
}

QJsonValue RecordLimit::withListCut(const QJsonValue& reply, const QString& key, qsizetype most)
{
    if (!reply.isObject())
        return reply;
    QJsonObject object = reply.toObject();
    const auto entry = object.constFind(key);
    if (entry == object.constEnd() || !entry->isArray() || entry->toArray().size() <= std::max<qsizetype>(most, 0))
        return reply;
    object.insert(key, first(*entry, most));
    return object;
}
