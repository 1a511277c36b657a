#include "HomeListCache.h"

#include "storage/PropertyList.h"
#include "storage/Storage.h"

#include <QJsonArray>
#include <QVariant>

namespace {

// The value as a property-list value, nulls (and undefined values) left out.
QVariant withoutNulls(const QJsonValue& value)
{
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
    default:
        return value.toVariant();
    }
}

} // namespace

QString HomeListCache::path(const QString& fileName)
{
    return Storage::documentsPath() + u'/' + fileName;
}

std::optional<QJsonObject> HomeListCache::read(const QString& fileName)
{
    const auto value = PropertyList::readFile(path(fileName));
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QJsonObject contents = QJsonObject::fromVariantMap(value->toMap());
    if (contents.isEmpty())
        return std::nullopt;
    return contents;
}

void HomeListCache::write(const QString& fileName, const QJsonObject& contents)
{
    PropertyList::writeFileInBackground(path(fileName), withoutNulls(contents));
}
