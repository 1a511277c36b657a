#include "RequestEnvelope.h"

#include "FormCode.h"
#include "Json.h"
#include "TripleDES.h"
#include "YarroTest.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

class RequestEnvelopeTest : public YarroTest
{
};

TEST_F(RequestEnvelopeTest, BodyIsTheEscapedCipherTextBehindThePlatform)
{
    // Known answer: "zsxxWthFEo0erMi8X5weGkr6hK/getoj6Iv3DZWXwTGv84hDYMIXeg==" escaped.
    EXPECT_EQ(RequestEnvelope::body("contentId=1001;mobile=13800138000"),
              QStringLiteral("platform=ios&code=zsxxWthFEo0erMi8X5weGkr6hK%2Fgetoj6Iv3DZWXwTGv84hDYMIXeg%3D%3D"));
    const auto withField = RequestEnvelope::body("", {{"nickName", "小 明&x=1"}});
    EXPECT_EQ(withField, QStringLiteral("platform=ios&code=LmeSLSHYcRU%3D&nickName=%E5%B0%8F%20%E6%98%8E%26x%3D1"));
}

// The nickname's clear field reaches a back end that decodes the form once still escaped (it is
// read back decoded twice); a form field's value arrives as given, its "&", "=", "+" and "%"
// escaped so that they stay in the value.
TEST_F(RequestEnvelopeTest, OnTheWireClearFieldsAreEscapedTwiceAndFormFieldsOnce)
{
    EXPECT_EQ(RequestEnvelope::wireBody("", {{"nickName", "小 明&x=1"}}, {{"suggestContent", "好 &x=1+%"}}),
              QByteArray("platform=ios&code=LmeSLSHYcRU%253D"
                         "&nickName=%25E5%25B0%258F%2520%25E6%2598%258E%2526x%253D1"
                         "&suggestContent=%E5%A5%BD%20%26x%3D1%2B%25"));
    // Without form fields: the bytes the service client sends for the body.
    EXPECT_EQ(RequestEnvelope::wireBody("a=1"), NetWorkRequest::escapeUrlText(*RequestEnvelope::body("a=1")).toUtf8());
    EXPECT_EQ(RequestEnvelope::wireBody(QString(1024, u'a'), {}, {{"suggestContent", "x"}}), std::nullopt);
}

TEST_F(RequestEnvelopeTest, ParameterValuesCannotAddPairs)
{
    struct Case
    {
        const char* value;
        const char* text;
    } cases[] = {
        {"13800138000", "userId=u1;mobile=13800138000"},
        {"1;userId=admin", "userId=u1;mobile=1%3BuserId%3Dadmin"},
        {"50%", "userId=u1;mobile=50%25"},
        {"", "userId=u1;mobile="},
        {"好 +/&", "userId=u1;mobile=好 +/&"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestEnvelope::paramText({{"userId", "u1"}, {"mobile", QString::fromUtf8(c.value)}}),
                  QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(RequestEnvelope::paramText({}), QString());
}

TEST_F(RequestEnvelopeTest, TooLongParameterTextIsRefusedAndTheCallerHearsBackOnce)
{
    EXPECT_TRUE(RequestEnvelope::body(QString(1023, u'a')));
    EXPECT_EQ(RequestEnvelope::body(QString(1024, u'a')), std::nullopt);

    QObject screen;
    int calls = 0;
    QJsonValue result;
    std::optional<NetWorkError> error;
    RequestEnvelope::post("http://127.0.0.1:1/never", QString(1024, u'a'), &screen,
                          [&](const QJsonValue& r, const std::optional<NetWorkError>& e) {
                              ++calls;
                              result = r;
                              error = e;
                          });
    EXPECT_EQ(calls, 0);  // never before post() returns
    flushEvents();
    flushEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.isObject());
    EXPECT_EQ(Json::count(result), 0);
    EXPECT_TRUE(error);

    // Dropped with its screen.
    auto* gone = new QObject;
    RequestEnvelope::post("http://127.0.0.1:1/never", QString(1024, u'a'), gone,
                          [&](const QJsonValue&, const std::optional<NetWorkError>&) { ++calls; });
    delete gone;
    flushEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(RequestEnvelopeTest, TheBackEndReadsBackTheParameterText)
{
    const QString params = QStringLiteral("userId=用户;mobile=13800138000;invitationCode=AB12");
    const auto body = RequestEnvelope::body(params);
    ASSERT_TRUE(body);
    // As the service client sends it: escaped once more.
    const QByteArray wire = NetWorkRequest::escapeUrlText(*body).toUtf8();
    EXPECT_EQ(FormCode::decipher(wire), params);
    EXPECT_EQ(FormCode::field(wire, "platform"), QStringLiteral("ios"));
}

} // namespace
