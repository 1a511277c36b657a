// The variant choice of the live screens over master playlist texts.
#include "LiveVariantChoice.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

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
        {"no http line and no attribute line", QStringLiteral("#EXTM3U\nlow/index.m3u8\n<html>busy</html>\n"), P, {},
         P, {}},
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

// Masters as servers write them: addresses relative to the master, audio-only renditions beside
// the pictures, and a media playlist where a master was expected.
TEST(LiveVariantChoiceTest, MastersAsServersWriteThem)
{
    const QString master = QStringLiteral("http://portal:8080/live/ch1/master.m3u8?token=abc");
    const QString dir = QStringLiteral("http://portal:8080/live/ch1/");
    const QString audio = QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\n");
    const QString low = QStringLiteral(
        "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS=\"avc1.4d401e,mp4a.40.2\"\n");
    const QString mid = QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=1400000,CODECS=\"avc1.4d401f,mp4a.40.2\"\n");
    const QString high = QStringLiteral(
        "#EXT-X-STREAM-INF:BANDWIDTH=2800000,RESOLUTION=1280x720,CODECS=\"avc1.640028,mp4a.40.2\"\n");
    struct MasterCase
    {
        const char* name;
        QString playlist;
        QStringList variants;  // in the order the rules count them
    };
    const QList<MasterCase> cases = {
        // Relative to the master's folder (its query is not the variants'), to the host's root,
        // one folder up, and to the scheme.
        {"relative addresses",
         "#EXTM3U\n" + low + "low/index.m3u8\n" + mid + "/ch1/mid.m3u8\n" + high + "../ch1-hd/index.m3u8?k=1\n",
         {"http://portal:8080/live/ch1-hd/index.m3u8?k=1", "http://portal:8080/ch1/mid.m3u8", dir + "low/index.m3u8"}},
        {"relative addresses with carriage returns",
         "#EXTM3U\r\n" + QString(low).replace("\n", "\r\n") + "low.m3u8\r\n" + QString(high).replace("\n", "\r\n")
             + "high.m3u8\r\n",
         {dir + "high.m3u8", dir + "low.m3u8"}},
        {"scheme-relative address", "#EXTM3U\n" + low + "//cdn.example/ch1/low.m3u8\n",
         {"http://cdn.example/ch1/low.m3u8"}},
        // A relative line that names another scheme is no web address.
        {"relative line of another scheme", "#EXTM3U\n" + low + "file:///etc/passwd\n" + high + "high.m3u8\n",
         {dir + "high.m3u8"}},
        // The audio-only rendition is no picture quality; its attribute line does not count either.
        {"audio-only rendition first",
         "#EXTM3U\n" + audio + "audio/index.m3u8\n" + low + "http://cdn/low.m3u8\n" + high + "http://cdn/high.m3u8\n",
         {"http://cdn/high.m3u8", "http://cdn/low.m3u8"}},
        {"audio-only rendition last, absolute",
         "#EXTM3U\n" + low + "http://cdn/low.m3u8\n" + high + "http://cdn/high.m3u8\n" + audio
             + "http://cdn/audio.m3u8\n",
         {"http://cdn/high.m3u8", "http://cdn/low.m3u8"}},
        // A picture known by its codecs alone, or by its resolution alone, stays; codec names
        // are read without regard to case.
        {"pictures by codec or resolution",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"mp4a.40.2,HVC1.1.6.L93.B0\"\nhttp://cdn/a.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=2,RESOLUTION=320x180,CODECS=\"ec-3\"\nhttp://cdn/b.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=3,CODECS=\"ac-3\"\nhttp://cdn/c.m3u8\n",
         {"http://cdn/a.m3u8", "http://cdn/b.m3u8"}},
        // Where the master says nothing of codecs, every variant counts.
        {"no codecs named",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000\nhttp://cdn/a.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=900000\nhttp://cdn/b.m3u8\n",
         {"http://cdn/b.m3u8", "http://cdn/a.m3u8"}},
        {"only an audio-only rendition", "#EXTM3U\n" + audio + "http://cdn/audio.m3u8\n", {}},
        // A media playlist is the stream itself, whatever its segment addresses look like.
        {"media playlist of absolute segments",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:6\n#EXTINF:2.0,\n"
         "http://cdn/seg6.ts\n#EXTINF:2.0,\nhttp://cdn/seg7.ts\n#EXTINF:2.0,\nhttp://cdn/seg8.ts\n",
         {}},
        {"media playlist without target duration", "#EXTM3U\n#EXTINF:2.0,\nhttp://cdn/seg1.ts\n", {}},
    };
    for (const MasterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveVariantChoice::variantAddresses(c.playlist, master), c.variants);
        const LiveVariantChoice::Choice live = LiveVariantChoice::liveChoice(c.playlist, master);
        if (c.variants.isEmpty()) {
            EXPECT_EQ(live, (LiveVariantChoice::Choice{master, {}}));
        } else {
            EXPECT_EQ(live.play, c.variants.last());
            EXPECT_EQ(live.list.value(live.list.size() - 1), master);
        }
    }
}

std::atomic<QThread*> ruleThread{nullptr};

LiveVariantChoice::Choice recordingRule(const QString& playlist, const QString& playLink)
{
    ruleThread = QThread::currentThread();
    return LiveVariantChoice::liveChoice(playlist, playLink);
}

// The choice is made on a worker thread (a long master never holds the main thread up) and
// handed back on the main thread; a context gone by then gets nothing.
TEST(LiveVariantChoiceTest, ChoosesInTheBackgroundAndAnswersOnTheMainThread)
{
    const QString playlist = QStringLiteral("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n");
    auto context = std::make_unique<QObject>();
    std::optional<LiveVariantChoice::Choice> answer;
    QThread* answeredOn = nullptr;
    ruleThread = nullptr;
    LiveVariantChoice::chooseInBackground(context.get(), &recordingRule, playlist, P,
                                          [&](const LiveVariantChoice::Choice& choice) {
                                              answer = choice;
                                              answeredOn = QThread::currentThread();
                                          });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, LiveVariantChoice::liveChoice(playlist, P));
    EXPECT_EQ(answer->play, QStringLiteral("http://portal/play/low.m3u8"));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    ASSERT_NE(ruleThread.load(), nullptr);
    EXPECT_NE(ruleThread.load(), QThread::currentThread());

    bool late = false;
    ruleThread = nullptr;
    LiveVariantChoice::chooseInBackground(context.get(), &recordingRule, playlist, P,
                                          [&](const LiveVariantChoice::Choice&) { late = true; });
    context.reset();
    ASSERT_TRUE(waitUntil([&] { return ruleThread.load() != nullptr; }));
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(late);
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
