#include "media/proxy/ProxyCookieJar.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// "name=value; Path=/" with a value that makes name and value size bytes together.
QByteArray cookieOfSize(const QByteArray& name, qsizetype size, const QByteArray& attributes = "; Path=/")
{
    return name + '=' + QByteArray(size - name.size(), 'v') + attributes;
}

QByteArray jarCookie(int i)
{
    return "c" + QByteArray::number(i) + "=v; Path=/";
}

// The names of the cookies the jar sends to url.
QSet<QByteArray> namesSentTo(const ProxyCookieJar& jar, const QUrl& url)
{
    QSet<QByteArray> names;
    const QByteArray header = jar.headerFor(url);
    if (header.isEmpty())
        return names;
    for (const QByteArray& pair : header.split(';'))
        names.insert(pair.trimmed().split('=').value(0));
    return names;
}

QUrl hostUrl(int host)
{
    return QUrl(QStringLiteral("http://h%1.example/live/index.m3u8").arg(host));
}

struct JarCase
{
    const char* name;
    // Fills the jar as servers would.
    std::function<void(ProxyCookieJar&)> fill;
    int count;
    // What the jar is then asked for, and the names it sends there (all of them when empty:
    // the count is checked then).
    QUrl asked;
    QSet<QByteArray> sent;
};

void PrintTo(const JarCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProxyCookieJarTest : public ::testing::TestWithParam<JarCase>
{
};

TEST_P(ProxyCookieJarTest, KeepsTheNewestWithinItsBounds)
{
    ProxyCookieJar jar;
    GetParam().fill(jar);
    EXPECT_EQ(jar.count(), GetParam().count);
    EXPECT_LE(jar.bytes(), ProxyCookieJar::mostBytes);
    if (!GetParam().sent.isEmpty() || !GetParam().asked.isEmpty()) {
        EXPECT_EQ(namesSentTo(jar, GetParam().asked), GetParam().sent);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ProxyCookieJarTest,
    ::testing::Values(
        JarCase{"OneDomainKeepsItsNewest",
                [](ProxyCookieJar& jar) {
                    for (int i = 0; i < 60; ++i)
                        jar.takeFrom(hostUrl(0), {jarCookie(i)});
                },
                ProxyCookieJar::mostPerDomain, hostUrl(0),
                [] {
                    QSet<QByteArray> newest;
                    for (int i = 10; i < 60; ++i)
                        newest.insert("c" + QByteArray::number(i));
                    return newest;
                }()},
        // A cookie set again is as new as it gets: the one after it pushes out the next oldest.
        JarCase{"ACookieSetAgainIsNew",
                [](ProxyCookieJar& jar) {
                    for (int i = 0; i < ProxyCookieJar::mostPerDomain; ++i)
                        jar.takeFrom(hostUrl(0), {jarCookie(i)});
                    jar.takeFrom(hostUrl(0), {jarCookie(0)});
                    jar.takeFrom(hostUrl(0), {jarCookie(50)});
                },
                ProxyCookieJar::mostPerDomain, QUrl("http://h0.example/c1"),
                [] {
                    QSet<QByteArray> kept;
                    for (int i = 0; i <= 50; ++i)
                        kept.insert("c" + QByteArray::number(i));
                    kept.remove("c1");
                    return kept;
                }()},
        // Of one reply, the first ones, whether each in a header of its own or not.
        JarCase{"OneReplySetsAFewOnly",
                [](ProxyCookieJar& jar) {
                    QList<QByteArray> headers;
                    for (int i = 0; i < 80; ++i)
                        headers.append(jarCookie(i));
                    jar.takeFrom(hostUrl(0), headers);
                    QList<QByteArray> elsewhere;
                    for (int i = 0; i < 30; ++i)
                        elsewhere.append(jarCookie(2 * i) + '\n' + jarCookie(2 * i + 1));
                    jar.takeFrom(hostUrl(1), elsewhere);
                },
                2 * ProxyCookieJar::mostPerReply, {}, {}},
        JarCase{"ACookieTooLargeIsRefused",
                [](ProxyCookieJar& jar) {
                    jar.takeFrom(hostUrl(0), {cookieOfSize("fits", ProxyCookieJar::mostCookieBytes),
                                              cookieOfSize("over", ProxyCookieJar::mostCookieBytes + 1),
                                              "path=v; Path=/" + QByteArray(ProxyCookieJar::mostAttributeBytes, 'p'),
                                              "domain=v; Domain=" + QByteArray(ProxyCookieJar::mostAttributeBytes, 'd') +
                                                  ".h0.example"});
                },
                1, hostUrl(0), {"fits"}},
        // One for https only is taken from https alone, and sent there alone.
        JarCase{"ACookieForHttpsOnlyComesFromHttps",
                [](ProxyCookieJar& jar) {
                    jar.takeFrom(hostUrl(0), {"plain=v; Secure; Path=/"});
                    jar.takeFrom(QUrl("https://h0.example/"), {"secure=v; Secure; Path=/"});
                },
                1, QUrl("https://h0.example/live/index.m3u8"), {"secure"}},
        // Many domains (names of one server's, each read once), each within its own bound.
        JarCase{"ManyDomainsKeepTheNewestInAll",
                [](ProxyCookieJar& jar) {
                    for (int host = 0; host < 70; ++host) {
                        QList<QByteArray> headers;
                        for (int i = 0; i < ProxyCookieJar::mostPerDomain; ++i)
                            headers.append("c" + QByteArray::number(i) + "=v");
                        jar.takeFrom(hostUrl(host), headers);
                    }
                },
                ProxyCookieJar::mostCookies, hostUrl(9), {}},
        JarCase{"LargeCookiesOfManyDomainsKeepTheNewestBytes",
                [](ProxyCookieJar& jar) {
                    for (int host = 0; host < 300; ++host)
                        jar.takeFrom(hostUrl(host), {cookieOfSize("big", ProxyCookieJar::mostCookieBytes)});
                },
                int(ProxyCookieJar::mostBytes / (ProxyCookieJar::mostCookieBytes + QByteArray("h000.example/").size())),
                hostUrl(299), {"big"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The oldest are the ones that went when the bounds of all were reached.
TEST(ProxyCookieJarBoundsTest, WhatGoesPastTheBoundsOfAllIsTheOldest)
{
    ProxyCookieJar jar;
    for (int host = 0; host < 300; ++host)
        jar.takeFrom(hostUrl(host), {cookieOfSize("big", ProxyCookieJar::mostCookieBytes)});
    const int kept = jar.count();
    for (int host = 0; host < 300; ++host)
        EXPECT_EQ(namesSentTo(jar, hostUrl(host)).size(), host >= 300 - kept ? 1 : 0) << host;
}

// What goes with one request is bounded too: the most specific cookies first.
TEST(ProxyCookieJarBoundsTest, WhatARequestSendsIsBounded)
{
    ProxyCookieJar jar;
    QList<QByteArray> headers;
    for (int i = 0; i < 40; ++i)
        headers.append(cookieOfSize("c" + QByteArray::number(i), 1000));
    headers.append(cookieOfSize("deep", 1000, "; Path=/live"));
    jar.takeFrom(hostUrl(0), headers);
    const QByteArray header = jar.headerFor(hostUrl(0));
    EXPECT_LE(header.size(), ProxyCookieJar::mostSentBytes);
    EXPECT_GT(header.size(), ProxyCookieJar::mostSentBytes - 1100);
    EXPECT_TRUE(header.startsWith("deep=")) << header.left(20).constData();
}

// What every jar holds is counted, and a jar's cookies go with it.
TEST(ProxyCookieJarBoundsTest, ItsCookiesGoWithIt)
{
    const qint64 before = ProxyCookieJar::bytesHeld();
    auto jar = std::make_unique<ProxyCookieJar>();
    for (int i = 0; i < 200; ++i)
        jar->takeFrom(hostUrl(i), {cookieOfSize("c", 1200)});
    EXPECT_EQ(ProxyCookieJar::bytesHeld() - before, jar->bytes());
    EXPECT_GT(jar->bytes(), 200 * 1200);
    jar.reset();
    EXPECT_EQ(ProxyCookieJar::bytesHeld(), before);
}

}  // namespace
