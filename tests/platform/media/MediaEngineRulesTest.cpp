#include "media/MediaEngineRules.h"
#include "media/MediaPlayer.h"
#include "media/proxy/MediaProxy.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

namespace {

// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int kStatusWaitMs = 60000;

// A list among libavformat's options of an item's load command (protocol_whitelist=[a,b],...).
QStringList lavfListOf(const QVariantMap& load, const QString& name)
{
    const QString options = load.value("options").toMap().value("demuxer-lavf-o").toString();
    const QString prefix = name + QStringLiteral("=[");
    const qsizetype start = options.indexOf(prefix);
    const qsizetype end = options.indexOf(']', start);
    if (start < 0 || end < 0 || (start > 0 && options[start - 1] != ','))
        return {};
    return options.mid(start + prefix.size(), end - start - prefix.size()).split(',');
}

// The protocols an item's stream may open beyond its own address, as its load command says.
QStringList protocolsOf(const QVariantMap& load)
{
    return lavfListOf(load, QStringLiteral("protocol_whitelist"));
}

struct LoadCase
{
    const char* name;
    const char* address;
    double start;
    bool bundled;
    const char* startOption;  // nullptr: none
};

void PrintTo(const LoadCase& load, std::ostream* out)
{
    *out << load.name;
}

class MediaEngineRulesLoadTest : public ::testing::TestWithParam<LoadCase>
{
};

// A remote item may pull more only over plain http, through the program's proxy, a bundled one
// only from files; either is read as a media stream and starts where asked (only a start above 0
// is passed on).
TEST_P(MediaEngineRulesLoadTest, LoadsTheItemAsAStreamWithItsOwnProtocols)
{
    const LoadCase& item = GetParam();
    const QString proxy = QStringLiteral("http://127.0.0.1:9");
    const QVariantMap load = MediaEngineRules::loadCommand(QString::fromUtf8(item.address), item.start, proxy);
    EXPECT_EQ(load.value("name").toString(), "loadfile");
    EXPECT_EQ(load.value("url").toString(), QString::fromUtf8(item.address));
    EXPECT_EQ(load.value("flags").toString(), "replace");
    const QVariantMap options = load.value("options").toMap();
    EXPECT_EQ(options.value("demuxer").toString(), "lavf");

    const QStringList protocols = protocolsOf(load);
    ASSERT_FALSE(protocols.isEmpty());
    EXPECT_EQ(protocols.contains("file"), item.bundled);
    EXPECT_EQ(protocols.contains("http") && protocols.contains("tcp"), !item.bundled);
    // Nothing the proxy could not read in the clear.
    EXPECT_FALSE(protocols.contains("https") || protocols.contains("tls") || protocols.contains("httpproxy"));
    EXPECT_EQ(options.value("http-proxy").toString(), item.bundled ? QString() : proxy);

    if (item.startOption)
        EXPECT_EQ(options.value("start").toString(), QString::fromUtf8(item.startOption));
    else
        EXPECT_FALSE(options.contains("start"));
}

INSTANTIATE_TEST_SUITE_P(
    Items, MediaEngineRulesLoadTest,
    ::testing::Values(LoadCase{"Remote", "https://example.com/a.m3u8", 0, false, nullptr},
                      LoadCase{"RemoteFurtherIn", "http://example.com/a.m3u8", 12.25, false, "12.250000"},
                      LoadCase{"Bundled", "/opt/media/vod/index.m3u8", 0, true, nullptr},
                      LoadCase{"BundledFurtherIn", "/opt/media/vod/index.m3u8", 3, true, "3.000000"},
                      LoadCase{"NegativeStart", "https://example.com/a.m3u8", -5, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of a remote playlist that cannot pull local files: a bundled playlist whose
// segments lie on a server fails without a request reaching it.
TEST(MediaEngineRulesTest, ABundledPlaylistCannotPullRemoteAddresses)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    MediaPlayer::setAudioOutput("null");
    FakePeer peer;
    peer.serveFiles("/media", TestMedia::folder());
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    QFile playlist(bundle.path() + "/index.m3u8");
    ASSERT_TRUE(playlist.open(QIODevice::WriteOnly));
    playlist.write(("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + peer.url("/media/vod/seg0.ts") +
                    "\n#EXTINF:1.0,\n" + peer.url("/media/vod/seg1.ts") + "\n#EXT-X-ENDLIST\n")
                       .toUtf8());
    playlist.close();

    MediaPlayer player;
    player.setAllowedFileRoot(bundle.path());
    player.replaceCurrentItem(playlist.fileName());
    ASSERT_FALSE(player.engineAddress().isEmpty());
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.status() != MediaPlayer::Status::Unknown; }, kStatusWaitMs));
    EXPECT_EQ(player.status(), MediaPlayer::Status::Failed);
    EXPECT_TRUE(peer.requests().isEmpty());
}

struct FormatCase
{
    const char* path;  // on the peer
    bool plays;
};

void PrintTo(const FormatCase& format, std::ostream* out)
{
    *out << format.path;
}

// Clips of the same pictures in several containers, made once for the tests below.
class MediaEngineRulesFormatTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        for (const char* container : {"mkv", "nut", "flv", "mov", "ts"}) {
            if (s_error.isEmpty())
                s_error = TestMedia::makeClip(s_folder->filePath(QStringLiteral("clip.") + container), 25);
        }
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline QString s_error;
};

// The engine reads a stream only in the formats of the service's streams, at the item's level and
// as a playlist's segment: a clip in another container (each of which libmpv plays when let)
// fails the item without a frame, while the same pictures in a format on the list play.
TEST_P(MediaEngineRulesFormatTest, OnlyTheServicesFormatsPlay)
{
    ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
    const auto [path, plays] = GetParam();
    MediaPlayer::setAudioOutput("null");
    FakePeer peer;
    peer.serveFiles("/clips", s_folder->path());
    for (const char* segment : {"mkv", "ts"})
        peer.on(QStringLiteral("/clips/%1.m3u8").arg(segment),
                Reply::text(QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nclip.") + segment +
                                "\n#EXT-X-ENDLIST\n",
                            TestMedia::playlistType));
    MediaPlayer player;
    player.setFrameSize(QSize(160, 90));
    player.replaceCurrentItem(peer.url(QString::fromLatin1(path)));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.status() != MediaPlayer::Status::Unknown; }, kStatusWaitMs));
    if (plays) {
        ASSERT_EQ(player.status(), MediaPlayer::Status::ReadyToPlay) << player.errorText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return player.frameNumber() > 0; }, kStatusWaitMs));
    } else {
        EXPECT_EQ(player.status(), MediaPlayer::Status::Failed);
        EXPECT_EQ(player.frameNumber(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, MediaEngineRulesFormatTest,
                         ::testing::Values(FormatCase{"/clips/clip.mov", true}, FormatCase{"/clips/ts.m3u8", true},
                                           FormatCase{"/clips/clip.mkv", false}, FormatCase{"/clips/clip.nut", false},
                                           FormatCase{"/clips/clip.flv", false}, FormatCase{"/clips/mkv.m3u8", false}),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.path).section('/', -1);
                             return name.replace('.', '_').toStdString();
                         });

// How much of a remote stream the engine holds in memory: a file of uncompressed pictures, far
// larger than a player keeps, served with ranges by a peer that counts the bytes the engine takes.
class MediaEngineRulesCacheTest : public ::testing::Test
{
protected:
    static constexpr qint64 kMiB = 1024 * 1024;
    // 480x360 pictures at 2 bytes a pixel, 25 a second: 8.24 MiB a second; 300 of them are 12
    // seconds and 98.9 MiB, more than the engine may keep ahead and behind together.
    static constexpr QSize kPicture{480, 360};
    static constexpr int kFrames = 300;
    static constexpr double kBytesPerSecond = 480 * 360 * 2 * 25;
    static constexpr qint64 kAhead = 32 * kMiB;
    // Read besides what is kept: what waits at the program's proxy on the way to the engine, the
    // engine's probe of the file's start and end on connections it then closes, and the
    // engine's read buffers (8 MiB in all when measured).
    static constexpr qint64 kBesides = 16 * kMiB;
    static constexpr const char* kPath = "/media/pictures.mov";

    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        s_error = s_folder->isValid()
                      ? TestMedia::makeUncompressed(s_folder->filePath("pictures.mov"), kPicture, kFrames)
                      : QStringLiteral("no temporary folder");
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_error.isEmpty()) << s_error.toStdString();
        MediaPlayer::setAudioOutput("null");
        peer.serveFiles("/media", s_folder->path());
        // What waits on the way from the program's proxy to the engine is not read by the engine
        // yet, as what waits in the engine's own connection to a server is not.
        ASSERT_NE(MediaProxy::instance(), nullptr);
        peer.addClientProxyPort(QUrl(MediaProxy::instance()->address()).port());
    }

    // Loads the file, paused, and lets the engine read until it stops.
    void loadAndLetItRead()
    {
        player.replaceCurrentItem(peer.url(kPath));
        ASSERT_TRUE(waitUntil([&] { return player.status() != MediaPlayer::Status::Unknown; }, kStatusWaitMs));
        ASSERT_EQ(player.status(), MediaPlayer::Status::ReadyToPlay) << player.errorText().toStdString();
        ASSERT_TRUE(letItRead());
    }
    // Runs until the engine has taken nothing for a second; false when it still reads after a
    // minute.
    bool letItRead()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 before = -1;
        while (peer.bytesTaken() != before) {
            if (clock.elapsed() > kStatusWaitMs)
                return false;
            before = peer.bytesTaken();
            waitUntil([] { return false; }, 1000);
        }
        return true;
    }
    bool seekTo(double seconds)
    {
        bool done = false;
        bool reached = false;
        player.seek(seconds, nullptr, [&](bool finished) {
            done = true;
            reached = finished;
        });
        return waitUntil([&] { return done; }, kStatusWaitMs) && reached;
    }
    qsizetype reads() const { return peer.requestsTo(kPath).size(); }

    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline QString s_error;
    FakePeer peer;
    MediaPlayer player;
};

// A paused item is read ahead as far as a player needs, not to its end.
TEST_F(MediaEngineRulesCacheTest, AStreamIsReadAheadOnlyAsFarAsThePlayerKeeps)
{
    loadAndLetItRead();
    EXPECT_GT(peer.bytesTaken(), kAhead / 2);
    EXPECT_LE(peer.bytesTaken(), kAhead + kBesides);
}

// What has played is kept for a short way back: a seek back within it reads nothing again, one
// further back reads the stream again from there.
TEST_F(MediaEngineRulesCacheTest, WhatPlayedIsKeptOnlyForAShortWayBack)
{
    loadAndLetItRead();
    const qsizetype before = reads();
    // 3.5 seconds (29 MiB) on, within what was read ahead.
    ASSERT_TRUE(seekTo(3.5));
    ASSERT_TRUE(letItRead());
    EXPECT_EQ(reads(), before);
    EXPECT_LE(peer.bytesTaken(), qint64(3.5 * kBytesPerSecond) + kAhead + kBesides);

    // 1 second (8 MiB) back, then 3 seconds (25 MiB) back.
    ASSERT_TRUE(seekTo(2.5));
    ASSERT_TRUE(letItRead());
    EXPECT_EQ(reads(), before);
    ASSERT_TRUE(seekTo(0.5));
    ASSERT_TRUE(letItRead());
    const QList<RecordedRequest> all = peer.requestsTo(kPath);
    ASSERT_EQ(all.size(), before + 1);
    const qint64 from = all.last().header("Range").mid(6).split('-').first().toLongLong();
    EXPECT_NEAR(double(from), 0.5 * kBytesPerSecond, kBytesPerSecond / 25 * 2);
}

}  // namespace
