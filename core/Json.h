#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reading of decoded replies (and writing records back in their shape). A reply is whatever a peer sent, so every reader here takes any
// value and never fails: null, a value of the wrong type, a missing key and an index out of range
// all read as absent. A reply that is not JSON at all is held as an undefined value.
class Json
{
public:
    // The bytes read as a JSON object or array; undefined when they are not one (a top-level
    // number or text, an HTML page, an empty body, broken UTF-8). A leading UTF-8 byte-order mark
    // is allowed.
    static QJsonValue read(const QByteArray& bytes);

    // The value at key of an object; undefined when value is not an object or has no such key.
    static QJsonValue value(const QJsonValue& object, const QString& key);
    // The element at index of an array; undefined when value is not an array or index is out of
    // range.
    static QJsonValue at(const QJsonValue& array, qsizetype index);

    // The value as text: a text as it stands, a number as its decimal text (whole numbers without
    // a fraction, others in their shortest form), true and false as "1" and "0". Null, arrays,
    // objects and undefined are absent.
    static std::optional<QString> text(const QJsonValue& value);
    static std::optional<QString> text(const QJsonValue& object, const QString& key);
    // text(), with the empty text for absent.
    static QString string(const QJsonValue& value);
    static QString string(const QJsonValue& object, const QString& key);

    // The integer value: for a text its leading integer (blanks skipped, an optional sign, the
    // digits up to the first other character; "12ab" is 12, "ab" is 0; clamped to the int range),
    // for a number the number with its fraction dropped (clamped), for true 1; 0 for everything
    // else, absent included.
    static int intValue(const QJsonValue& value);
    static int intValue(const QJsonValue& object, const QString& key);
    // The same over 64 bits.
    static qint64 integerValue(const QJsonValue& value);
    static qint64 integerValue(const QJsonValue& object, const QString& key);

    // The value as a list or object; absent for anything else. An empty list is a list: "no list"
    // and "an empty list" stay apart.
    static std::optional<QJsonArray> array(const QJsonValue& value);
    static std::optional<QJsonArray> array(const QJsonValue& object, const QString& key);
    static std::optional<QJsonObject> object(const QJsonValue& value);
    static std::optional<QJsonObject> object(const QJsonValue& object, const QString& key);

    // Number of entries of an object or elements of an array; 0 for anything else. A reply "has
    // entries" when this is above 0.
    static qsizetype count(const QJsonValue& value);
    // JSON null (not a missing value).
    static bool isNull(const QJsonValue& value) { return value.isNull(); }

    // The other way, for a record stored as a reply reads: field under key when it is present,
    // nothing when it is absent, so that text() reads it back as it was.
    static void insert(QJsonObject& object, const char* key, const std::optional<QString>& field);
};
