/*
 * Stores and reads the home lists' first pages as property-list files in the documents folder.
 * write strips nulls before handing the dictionary to the background writer. Both read paths share
 * readFile, which reads with a byte limit and cuts the list to the requested count.
 */
#include "HomeListCache.h"

#include "storage/BackgroundFileReader.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <QJsonArray>
#include <QVariant>

namespace {

// The value as a property-list value, nulls (and undefined values) left out.
QVariant withoutNulls(const QJsonValue& value)
{
    // Recurses through objects and arrays and marks a null with an invalid QVariant, which the
    // caller drops: {"a":null,"b":[1,null]} becomes {"b":[1]}.
    switch (value.type()) {
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QVariant entry = withoutNulls(it.value());
            if (entry.isValid())
                map.insert(it.key(), entry);
        }
        return map;
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& element : value.toArray()) {
            const QVariant entry = withoutNulls(element);
            if (entry.isValid())
                list.append(entry);
        }
        return list;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    // Strings, numbers and booleans go through QJsonValue::toVariant.
    default:
        return value.toVariant();
    }
}

} // namespace

QString HomeListCache::path(const QString& fileName)
{
    return Storage::documentsPath() + u'/' + fileName;
}

std::optional<QJsonObject> HomeListCache::read(const QString& fileName, qsizetype most)
{
    return readFile(path(fileName), most);
}

void HomeListCache::readInBackground(const QString& fileName, qsizetype most, QObject* context,
                                     std::function<void(std::optional<QJsonObject>)> done)
{
    // The path is made here: the data folder is the asking thread's to change.
    BackgroundFileReader::read<std::optional<QJsonObject>>(
        context, [filePath = path(fileName), most] { return readFile(filePath, most); }, std::move(done));
}

std::optional<QJsonObject> HomeListCache::readFile(const QString& filePath, qsizetype most)
{
    const auto stored = PropertyList::readDictionary(filePath, RecordLimit::maxStoredListBytes);
    // An empty dictionary reads as none, like a missing or oversized file, so callers such as
    // loadCache leave their list alone.
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return RecordLimit::withListCut(QJsonObject::fromVariantMap(*stored), listKey(), most).toObject();
}

void HomeListCache::write(const QString& fileName, const QJsonObject& contents)
{
    PropertyList::writeFileInBackground(path(fileName), withoutNulls(contents));
}
