/*
 * Parses reply bytes and reads values out of them, turning any type mismatch into an absent value
 * or 0 instead of an error. read() parses, value() and at() step into the tree, and the converters
 * turn the value found into text, integers or containers. Each keyed overload first goes through
 * value(), so a non-object or a missing key arrives as undefined and takes the converter's default
 * branch. integerOf chooses by type: 64-bit integers, from leadingInteger or from a number Qt
 * keeps as an integer, pass through fitted, and other numbers through clampDouble.
 */
#include "Json.h"

#include "base/LeadingInteger.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncates toward zero and compares while still a double, so an out-of-range value never reaches
// the cast: for int, 3e9 meets the upper bound and gives 2147483647, -2.7 gives -2, and infinities
// give max or min. NaN gives 0.
template <typename Int>
Int clampDouble(double d)
{
    if (std::isnan(d))
        return 0;
    const double t = std::trunc(d);
    if (t <= double(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (t >= double(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return Int(t);
}

// A 64-bit integer held to the range of Int.
template <typename Int>
Int fitted(qint64 i)
{
    // For Int = qint64 the clamp keeps every value unchanged; for int, 5000000000 becomes
    // 2147483647.
    return Int(std::clamp<qint64>(i, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

template <typename Int>
Int integerOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return fitted<Int>(leadingInteger(value.toString()));
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return fitted<Int>(v.toLongLong());
        return clampDouble<Int>(value.toDouble());
    }
    default:
        return 0;
    }
}

} // namespace

QJsonValue Json::read(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Any parse error, an empty body included, reads as undefined and not as an empty object.
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    // A document that parsed but is neither an object nor an array reads as undefined as well.
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue Json::value(const QJsonValue& object, const QString& key)
{
    if (!object.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return object.toObject().value(key);
}

QJsonValue Json::at(const QJsonValue& array, qsizetype index)
{
    if (!array.isArray())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonArray list = array.toArray();
    // Negative indexes are checked too, so at() never reaches QJsonArray::at out of range.
    if (index < 0 || index >= list.size())
        return QJsonValue(QJsonValue::Undefined);
    return list.at(index);
}

std::optional<QString> Json::text(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        const double d = value.toDouble();
        // Whole doubles below 1e15 in magnitude print as plain integers, so 1000000.0 gives
        // "1000000" and not the 'g' form "1e+06". The bound keeps the qint64 cast exact. Other
        // values use the shortest round-trip form: 0.1 gives "0.1".
        if (std::trunc(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> Json::text(const QJsonValue& object, const QString& key)
{
    return text(value(object, key));
}

QString Json::string(const QJsonValue& value)
{
    // Absent and the empty text both come out as the empty string here, so callers that must tell
    // them apart use text().
    return text(value).value_or(QString());
}

QString Json::string(const QJsonValue& object, const QString& key)
{
    return text(object, key).value_or(QString());
}

int Json::intValue(const QJsonValue& value)
{
    return integerOf<int>(value);
}

int Json::intValue(const QJsonValue& object, const QString& key)
{
    return intValue(value(object, key));
}

qint64 Json::integerValue(const QJsonValue& value)
{
    return integerOf<qint64>(value);
}

qint64 Json::integerValue(const QJsonValue& object, const QString& key)
{
    return integerValue(value(object, key));
}

std::optional<QJsonArray> Json::array(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<QJsonArray> Json::array(const QJsonValue& object, const QString& key)
{
    return array(value(object, key));
}

std::optional<QJsonObject> Json::object(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonObject> Json::object(const QJsonValue& object, const QString& key)
{
    return Json::object(value(object, key));
}

qsizetype Json::count(const QJsonValue& value)
{
    // Counts only direct entries; an empty object and an empty array both give 0, the same as a
    // scalar.
    if (value.isObject())
        return value.toObject().size();
    if (value.isArray())
        return value.toArray().size();
    return 0;
}

void Json::insert(QJsonObject& object, const char* key, const std::optional<QString>& field)
{
    // An absent field leaves the key out entirely (no null is written), so text() reads it back as
    // absent.
    if (field)
        object.insert(QLatin1String(key), *field);
}
