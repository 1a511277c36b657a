#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The profile record kept under "userInfo" in the user defaults: the last profile reply's
// `userInfo`, as the personal centre stores it and the profile editor reads it. The nickname
// travels percent-escaped twice; the sex as a code (0 "男", 1 "女", 2 not given).
class UserInfoRecord
{
public:
    // The record to store for a reply's userInfo: a missing or null nickname becomes the empty
    // text, and every other null (at any depth) is left out, so that the record can be stored.
    static QVariantMap storable(const QJsonObject& userInfo);

    // The nickname with both escapings undone; absent when the escapes do not give UTF-8.
    static std::optional<QString> decodedNickName(const QString& nickName);

    // The text of a stored sex code: "男" for 0, "女" for 1, empty for 2 or an empty value, any
    // other value its own text.
    static QString sexText(const QVariant& code);
    // The code sent for a typed sex: 0 for "男", 1 for "女", 2 for anything else.
    static int sexCode(const QString& text);
};
