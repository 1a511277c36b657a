/*
 * Tests the Json helpers that turn reply bytes into values and read typed fields from them.
 * Json::read gives undefined for anything but a complete object or array. text, intValue,
 * integerValue, array and object each read one key and report absence as std::nullopt or zero
 * instead of failing. insert is the reverse of text, so a record written back keeps its absent
 * fields absent.
 */
#include "Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <climits>

namespace {

// Uses Qt's own parser so these tests do not rest on Json::read; input that is not an object gives
// an empty one.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(JsonTest, AcceptsObjectsAndArraysOnly)
{
    EXPECT_TRUE(Json::read(R"({"status":0})").isObject());
    EXPECT_TRUE(Json::read("[1,2]").isArray());
    EXPECT_TRUE(Json::read("\xEF\xBB\xBF{}").isObject());
    // Scalars, blank text, an HTML error page, a cut-off object, a string holding a byte that is
    // not valid UTF-8 and text after the object all give undefined, never a partial value.
    const char* notJson[] = {"", "   ", "1", "\"text\"", "null", "<html><body>502</body></html>",
                             "{\"a\":", "{\"a\":\"\xff\"}", "{} trailing"};
    for (const char* bytes : notJson)
        EXPECT_TRUE(Json::read(bytes).isUndefined()) << bytes;
}

TEST(JsonTest, TextsNumbersAndBooleansHaveTextOthersAreAbsent)
{
    const QJsonObject o = parse(R"({"s":"abc","e":"","i":42,"n":-7,"big":12345678901234,
        "d":1.5,"whole":3.0,"t":true,"f":false,"z":null,"a":[1],"o":{"k":1}})");
    EXPECT_EQ(Json::text(o, "s"), QStringLiteral("abc"));
    EXPECT_EQ(Json::text(o, "e"), QString());
    EXPECT_EQ(Json::text(o, "i"), QStringLiteral("42"));
    EXPECT_EQ(Json::text(o, "n"), QStringLiteral("-7"));
    EXPECT_EQ(Json::text(o, "big"), QStringLiteral("12345678901234"));
    EXPECT_EQ(Json::text(o, "d"), QStringLiteral("1.5"));
    // A whole double prints without its fraction, 3.0 as "3", and booleans print as 1 and 0.
    EXPECT_EQ(Json::text(o, "whole"), QStringLiteral("3"));
    EXPECT_EQ(Json::text(o, "t"), QStringLiteral("1"));
    EXPECT_EQ(Json::text(o, "f"), QStringLiteral("0"));
    for (const char* key : {"z", "a", "o", "missing"})
        EXPECT_EQ(Json::text(o, key), std::nullopt) << key;
    // string() folds absence into an empty QString, where text() keeps the two apart.
    EXPECT_EQ(Json::string(o, "missing"), QString());
    // Keys of something that is not an object are absent too.
    EXPECT_EQ(Json::text(QJsonValue(QJsonArray{1}), "s"), std::nullopt);
    EXPECT_EQ(Json::text(QJsonValue(QJsonValue::Undefined), "s"), std::nullopt);
}

// Texts are read like atoi with clamping: leading spaces and a sign are taken, digits stop at the
// first other character (12ab gives 12, 1.9 gives 1), and out-of-range text saturates at INT_MAX
// or INT_MIN. Numbers are cut toward zero (-2.7 gives -2), booleans give 1 or 0, and every other
// type gives 0.
TEST(JsonTest, IntegerValueIsTheLeadingIntegerOfATextAndZeroOtherwise)
{
    struct Case
    {
        QJsonValue value;
        int expected;
    } cases[] = {
        {QJsonValue("0"), 0},
        {QJsonValue("12"), 12},
        {QJsonValue("  -3"), -3},
        {QJsonValue("+8"), 8},
        {QJsonValue("12ab"), 12},
        {QJsonValue("ab12"), 0},
        {QJsonValue("1.9"), 1},
        {QJsonValue(""), 0},
        {QJsonValue("-"), 0},
        {QJsonValue("99999999999"), INT_MAX},
        {QJsonValue("-99999999999"), INT_MIN},
        {QJsonValue("2147483647"), INT_MAX},
        {QJsonValue("-2147483648"), INT_MIN},
        {QJsonValue("2147483648"), INT_MAX},
        {QJsonValue(1), 1},
        {QJsonValue(-2.7), -2},
        {QJsonValue(1e300), INT_MAX},
        {QJsonValue(true), 1},
        {QJsonValue(false), 0},
        {QJsonValue(QJsonValue::Null), 0},
        {QJsonValue(QJsonValue::Undefined), 0},
        {QJsonValue(QJsonArray{5}), 0},
        {QJsonValue(QJsonObject{{"status", 5}}), 0},
    };
    // QJsonDocument holds only an object or an array, so each value is wrapped in one to print it.
    for (const Case& c : cases)
        EXPECT_EQ(Json::intValue(c.value), c.expected) << QJsonDocument(QJsonArray{c.value}).toJson().constData();

    const QJsonObject o = parse(R"({"status":"0","other":"1","big":"9999999999"})");
    EXPECT_EQ(Json::intValue(o, "status"), 0);
    EXPECT_EQ(Json::intValue(o, "other"), 1);
    EXPECT_EQ(Json::intValue(o, "missing"), 0);
    // 9999999999 is past the int range, so the 64-bit integerValue is needed to read it whole.
    EXPECT_EQ(Json::integerValue(o, "big"), 9999999999LL);
}

TEST(JsonTest, NoListIsNotAnEmptyList)
{
    const QJsonObject o = parse(R"({"empty":[],"one":[{"a":1}],"null":null,"text":"x","obj":{}})");
    // An empty array is still present; only a missing key or a value of another type gives
    // nullopt.
    ASSERT_TRUE(Json::array(o, "empty"));
    EXPECT_TRUE(Json::array(o, "empty")->isEmpty());
    EXPECT_EQ(Json::array(o, "one")->size(), 1);
    for (const char* key : {"null", "text", "obj", "missing"})
        EXPECT_EQ(Json::array(o, key), std::nullopt) << key;
    EXPECT_TRUE(Json::object(o, "obj"));
    EXPECT_EQ(Json::object(o, "one"), std::nullopt);

    EXPECT_TRUE(Json::at(o.value("one"), 0).isObject());
    // at gives undefined past the end, at a negative index and on a value that is not an array.
    EXPECT_TRUE(Json::at(o.value("one"), 1).isUndefined());
    EXPECT_TRUE(Json::at(o.value("one"), -1).isUndefined());
    EXPECT_TRUE(Json::at(o.value("text"), 0).isUndefined());
}

TEST(JsonTest, CountsEntriesOfContainersOnly)
{
    EXPECT_EQ(Json::count(QJsonObject()), 0);
    EXPECT_EQ(Json::count(parse(R"({"status":0})")), 1);
    EXPECT_EQ(Json::count(QJsonArray{1, 2}), 2);
    EXPECT_EQ(Json::count(QJsonValue("text")), 0);
    EXPECT_EQ(Json::count(QJsonValue(QJsonValue::Undefined)), 0);
    EXPECT_TRUE(Json::isNull(parse(R"({"a":null})").value("a")));
    // A missing key reads as undefined, which isNull keeps apart from an explicit null.
    EXPECT_FALSE(Json::isNull(parse(R"({"a":null})").value("b")));
}

// A record written back in the shape of a reply reads the same: an absent field stays absent
// (not null, not an empty text), and an empty text stays an empty text.
TEST(JsonTest, InsertKeepsAnAbsentFieldAbsent)
{
    QJsonObject object;
    // nullopt adds no key, while an empty QString is stored as "", so the object ends with two
    // keys.
    Json::insert(object, "absent", std::nullopt);
    Json::insert(object, "empty", QString());
    Json::insert(object, "text", QStringLiteral("abc"));
    EXPECT_FALSE(object.contains("absent"));
    EXPECT_EQ(Json::text(object, "absent"), std::nullopt);
    ASSERT_TRUE(object.contains("empty"));
    EXPECT_EQ(Json::text(object, "empty"), QString(""));
    EXPECT_EQ(Json::text(object, "text"), QStringLiteral("abc"));
    EXPECT_EQ(object.size(), 2);
}

} // namespace
