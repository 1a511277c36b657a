#include "media/MediaEngineRules.h"
#include "media/MediaPlayer.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int kStatusWaitMs = 60000;

// The protocols an item's stream may open beyond its own address, as its load command says.
QStringList protocolsOf(const QVariantMap& load)
{
    QString list = load.value("options").toMap().value("demuxer-lavf-o").toString();
    const QString prefix = QStringLiteral("protocol_whitelist=[");
    if (!list.startsWith(prefix) || !list.endsWith(']'))
        return {};
    list = list.mid(prefix.size(), list.size() - prefix.size() - 1);
    return list.split(',');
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

// A remote item may pull more only over http(s), a bundled one only from files; either is read
// as a media stream and starts where asked (only a start above 0 is passed on).
TEST_P(MediaEngineRulesLoadTest, LoadsTheItemAsAStreamWithItsOwnProtocols)
{
    const LoadCase& item = GetParam();
    const QVariantMap load = MediaEngineRules::loadCommand(QString::fromUtf8(item.address), item.start);
    EXPECT_EQ(load.value("name").toString(), "loadfile");
    EXPECT_EQ(load.value("url").toString(), QString::fromUtf8(item.address));
    EXPECT_EQ(load.value("flags").toString(), "replace");
    const QVariantMap options = load.value("options").toMap();
    EXPECT_EQ(options.value("demuxer").toString(), "lavf");

    const QStringList protocols = protocolsOf(load);
    ASSERT_FALSE(protocols.isEmpty());
    EXPECT_EQ(protocols.contains("file"), item.bundled);
    EXPECT_EQ(protocols.contains("http") || protocols.contains("https") || protocols.contains("tcp"),
              !item.bundled);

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

}  // namespace
