/*
 * Turns a profile reply into a map that can be stored, and converts the stored nickname and sex
 * fields for the profile editor.
 */
#include "UserInfoRecord.h"

#include "TripleDES.h"

#include <QJsonArray>
#include <QVariantList>

namespace {
// Converts recursively to QVariant and drops null and undefined members of objects and elements of
// arrays, so [1, null, 2] becomes a two-element list.
QVariant withoutNulls(const QJsonValue& value)
{
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->isNull() || it->isUndefined())
                continue;
            map.insert(it.key(), withoutNulls(*it));
        }
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : value.toArray())
            if (!element.isNull() && !element.isUndefined())
                list.append(withoutNulls(element));
        return list;
    }
    return value.toVariant();
}
}

QVariantMap UserInfoRecord::storable(const QJsonObject& userInfo)
{
    QJsonObject record = userInfo;
    const QJsonValue nickName = record.value(QStringLiteral("nickName"));
    // Inserted before the nulls are stripped, so the nickname survives as empty text instead of
    // being dropped.
    if (nickName.isNull() || nickName.isUndefined())
        record.insert(QStringLiteral("nickName"), QString());
    return withoutNulls(record).toMap();
}

std::optional<QString> UserInfoRecord::decodedNickName(const QString& nickName)
{
    // Two passes of TripleDES::decodeString; if either pass fails, the result is none.
    const auto once = TripleDES::decodeString(nickName);
    if (!once)
        return std::nullopt;
    return TripleDES::decodeString(*once);
}

QString UserInfoRecord::sexText(const QVariant& code)
{
    const QString text = code.toString();
    if (text == u"0")
        return QStringLiteral("男");
    if (text == u"1")
        return QStringLiteral("女");
    if (text == u"2" || text.isEmpty())
        return QString();
    // Any other value passes through unchanged: a stored 3 comes back as "3".
    return text;
}

int UserInfoRecord::sexCode(const QString& text)
{
    if (text == u"男")
        return 0;
    if (text == u"女")
        return 1;
    return 2;
}
