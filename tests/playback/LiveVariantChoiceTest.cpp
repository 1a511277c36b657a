// The variant choice of the live screens over master playlist texts.
#include "LiveVariantChoice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

const QString P = QStringLiteral("http://portal/play/master.m3u8");

// A master playlist: one attribute line per variant (attributes[i] after the tag), then its
// address.
QString master(const QStringList& addresses, const QStringList& attributes = {})
{
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n");
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (i < attributes.size())
            text += "#EXT-X-STREAM-INF:" + attributes.at(i) + "\n";
        text += addresses.at(i) + "\n";
    }
    return text;
}

QStringList urls(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("http://cdn/u%1.m3u8").arg(i);
    return list;
}

struct Case
{
    const char* name;
    QString playlist;
    QString live;             // played by the live channel screen
    QStringList liveList;     // its menu list (empty: none made)
    QString sport;            // played by the sports screen
    QStringList sportList;
};

TEST(LiveVariantChoiceTest, PlaysAndOffersByEachScreensRule)
{
    const QStringList u = urls(5);
    const QStringList rising = {"BANDWIDTH=1", "BANDWIDTH=22", "BANDWIDTH=333"};
    const QStringList equal = {"BANDWIDTH=100", "BANDWIDTH=200", "BANDWIDTH=300"};
    const QStringList falling = {"BANDWIDTH=333", "BANDWIDTH=22", "BANDWIDTH=1"};
    const QList<Case> cases = {
        // A first attribute line shorter than the last: the variants are taken in reverse.
        {"three, first attribute line shorter", master(u.mid(0, 3), rising), u[0], {u[0], u[1], P}, u[1],
         {u[1], u[0], P}},
        {"three, attribute lines as long", master(u.mid(0, 3), equal), u[2], {u[2], u[1], P}, u[1], {u[1], u[2], P}},
        {"three, first attribute line longer", master(u.mid(0, 3), falling), u[2], {u[2], u[1], P}, u[1],
         {u[1], u[2], P}},
        {"two without attribute lines", master(u.mid(0, 2)), u[1], {u[1], u[0], P}, u[1], {u[1], P}},
        {"one", master(u.mid(0, 1), {"BANDWIDTH=1"}), u[0], {u[0], P}, u[0], {u[0], P}},
        // Only the second and the last are ever offered.
        {"five", master(u), u[4], {u[4], u[1], P}, u[1], {u[1], u[4], P}},
        {"three, the second the same as the last", master({u[0], u[2], u[2]}), u[2], {u[2], P}, u[2], {u[2], P}},
        // Lines split at "\n" only: the carriage return stays in the list.
        {"carriage returns", master({u[0] + "\r", u[1] + "\r"}), u[1] + "\r", {u[1] + "\r", u[0] + "\r", P},
         u[1] + "\r", {u[1] + "\r", P}},
        // No variant: the play link plays and no list is made.
        {"empty text", QString(), P, {}, P, {}},
        {"no http line", QStringLiteral("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/index.m3u8\n"), P, {}, P, {}},
        {"lines beginning HTTP (case counts)", master({"HTTP://cdn/a.m3u8"}), P, {}, P, {}},
        // Lines that begin with "http" but are no web address are no variants.
        {"no web address", master({"httpfile:///etc/passwd", "http//cdn/x", "http://", u[0]}), u[0], {u[0], P}, u[0],
         {u[0], P}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LiveVariantChoice::Choice live = LiveVariantChoice::liveChoice(c.playlist, P);
        EXPECT_EQ(live.play, c.live);
        EXPECT_EQ(live.list, c.liveList);
        EXPECT_EQ(live.showsQualityButton(), !c.liveList.isEmpty());
        const LiveVariantChoice::Choice sport = LiveVariantChoice::sportChoice(c.playlist, P);
        EXPECT_EQ(sport.play, c.sport);
        EXPECT_EQ(sport.list, c.sportList);
    }
}

TEST(LiveVariantChoiceTest, MenuLabelsFollowTheLengthOfTheList)
{
    const QStringList none = {"自适应"};
    EXPECT_EQ(LiveVariantChoice::liveMenuLabels(0), none);
    EXPECT_EQ(LiveVariantChoice::liveMenuLabels(1), none);
    EXPECT_EQ(LiveVariantChoice::liveMenuLabels(2), (QStringList{"畅清", "自适应"}));
    EXPECT_EQ(LiveVariantChoice::liveMenuLabels(3), (QStringList{"畅清", "高清", "自适应"}));
    EXPECT_EQ(LiveVariantChoice::liveMenuLabels(7), (QStringList{"畅清", "高清", "自适应"}));
    EXPECT_EQ(LiveVariantChoice::sportMenuLabels(1), none);
    EXPECT_EQ(LiveVariantChoice::sportMenuLabels(2), (QStringList{"高清", "自适应"}));
    EXPECT_EQ(LiveVariantChoice::sportMenuLabels(3), (QStringList{"高清", "畅清", "自适应"}));
}

TEST(LiveVariantChoiceTest, OnlyWebAddressesArePlayable)
{
    for (const char* address : {"http://a/b.m3u8", "https://a/b", " http://a/b\r\n", "HTTP://A/B"})
        EXPECT_TRUE(LiveVariantChoice::isPlayableAddress(address)) << address;
    for (const char* address : {"", "file:///etc/passwd", "av://lavfi:testsrc", "edl://x", "/local/file.m3u8",
                                "http://", "rtmp://a/b", "ytdl://x", "memory://abc"})
        EXPECT_FALSE(LiveVariantChoice::isPlayableAddress(address)) << address;
    EXPECT_EQ(LiveVariantChoice::trimmedAddress(" \thttp://a/b\r\n"), QStringLiteral("http://a/b"));
}

} // namespace
