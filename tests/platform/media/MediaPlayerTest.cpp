#include "LatePositionReads.h"
#include "MpvCallRecorder.h"
#include "base/ModuleLoader.h"
#include "media/proxy/EngineReadLimits.h"
#include "media/MediaPlayer.h"
#include "media/proxy/MediaProxy.h"
#include "media/VideoSurface.h"
#include "time/ManualClock.h"
#include "window/DisplayScale.h"

#include "FakePeer.h"
#include "HostileManifests.h"
#include "HostileStreams.h"
#include "LiveHlsServer.h"
#include "MappedLibraries.h"
#include "ProcessMemory.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <qpa/qplatformbackingstore.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int kLong = 60000;

class MediaPlayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MediaPlayer::setAudioOutput("null"); }

    void SetUp() override
    {
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        peer.serveFiles("/media", TestMedia::folder());
        player = std::make_unique<MediaPlayer>();
        QObject::connect(player.get(), &MediaPlayer::statusChanged,
                         [this](MediaPlayer::Status status) { statuses.append(status); });
        QObject::connect(player.get(), &MediaPlayer::itemDidPlayToEnd, [this] { ++ends; });
    }

    QString mediaUrl(const QString& path) const { return peer.url("/media/" + path); }

    bool waitForStatus(MediaPlayer::Status status)
    {
        return waitUntil([&] { return player->status() == status; }, kLong);
    }

    // How an item that is to fail went: whether it failed, and the process's resident memory
    // before and at its peak meanwhile.
    struct Failure
    {
        bool failed = false;
        double before = 0;
        double peak = 0;
    };
    // The process's memory rose by less than megabytes while the item played, where its figure
    // follows the program (see ProcessMemory).
    static void expectRiseBelow(const Failure& failure, double megabytes)
    {
        if (ProcessMemory::followsTheProgram()) {
            EXPECT_LT(failure.peak - failure.before, megabytes);
        }
    }
    // Plays the address until the item fails.
    Failure playUntilFailed(const QString& address)
    {
        Failure failure;
        EXPECT_TRUE(ProcessMemory::resetPeak());
        failure.before = ProcessMemory::residentMegabytes();
        player->setFrameSize(QSize(160, 90));
        player->replaceCurrentItem(address);
        player->play();
        failure.failed = waitForStatus(MediaPlayer::Status::Failed);
        failure.peak = ProcessMemory::peakResidentMegabytes();
        std::printf("resident %.0f MB before, peak %.0f MB; %lld requests when the item failed\n", failure.before,
                    failure.peak, static_cast<long long>(peer.requests().size()));
        return failure;
    }

    FakePeer peer;
    std::unique_ptr<MediaPlayer> player;
    QList<MediaPlayer::Status> statuses;
    int ends = 0;
};

TEST_F(MediaPlayerTest, VodStreamBecomesReadyPlaysAndReachesItsEnd)
{
    double furthestLoaded = 0;
    QObject::connect(player.get(), &MediaPlayer::loadedTimeRangesChanged, [&] {
        if (!player->loadedTimeRanges().isEmpty())
            furthestLoaded = std::max(furthestLoaded, player->loadedTimeRanges().first().end());
    });
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    player->play();
    EXPECT_EQ(player->status(), MediaPlayer::Status::Unknown);

    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    ASSERT_TRUE(player->duration().has_value());
    EXPECT_NEAR(*player->duration(), 3.0, 0.3);
    EXPECT_EQ(player->rate(), 1.0);

    EXPECT_TRUE(waitUntil([&] { return player->currentTime() > 1.0; }, kLong));
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
    EXPECT_TRUE(player->isAtEnd());
    EXPECT_NEAR(player->currentTime(), 3.0, 0.3);
    EXPECT_GT(furthestLoaded, 1.0);
    // The item stands at its end, paused, as it does after playing through.
    EXPECT_EQ(player->rate(), 0.0);
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::ReadyToPlay});
    EXPECT_EQ(peer.requestsTo("/media/" + TestMedia::vodPath()).isEmpty(), false);
}

TEST_F(MediaPlayerTest, AnItemThatEndedPlaysAgainAfterASeekToTheStart)
{
    // With and without sound, from the peer and from a file.
    player->setAllowedFileRoot(TestMedia::folder());
    const QString items[] = {mediaUrl(TestMedia::silentPath()), mediaUrl(TestMedia::vodPath()),
                             TestMedia::vodPlaylist()};
    for (const QString& item : items) {
        ends = 0;
        player->replaceCurrentItem(item);
        player->play();
        ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong)) << item.toStdString();

        bool done = false;
        player->seek(0, nullptr, [&](bool finished) { done = finished; });
        ASSERT_TRUE(waitUntil([&] { return done; }, kLong)) << item.toStdString();
        EXPECT_FALSE(player->isAtEnd());
        // At the start: the item's first frame, which may lie a little after 0.
        EXPECT_NEAR(player->currentTime(), 0.0, 0.1);
        player->play();
        EXPECT_TRUE(waitUntil([&] { return ends == 2; }, kLong)) << item.toStdString();
    }
}

// Where an item's first frame lies is asked of the engine as the item starts; on a busy machine
// the question can reach the engine late. Here every read of the position reaches it half a
// second late whenever it was last asked to play. The item is asked to play at once, as pages
// do: on a new player, and on one playing another item.
TEST_F(MediaPlayerTest, ASeekToTheStartLandsOnTheFirstFrameThoughTheEngineIsAskedLate)
{
    const LatePositionReads late(0.5);
    const QSize frameSize(160, 90);
    // The item's first picture: what a player that loads it and stands still shows.
    MediaPlayer still;
    still.setFrameSize(frameSize);
    still.replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    ASSERT_TRUE(waitUntil(
        [&] { return still.status() == MediaPlayer::Status::ReadyToPlay && still.frameNumber() > 0; }, kLong));
    const QImage first = still.currentFrame();

    player->setFrameSize(frameSize);
    QList<double> rates;
    QObject::connect(player.get(), &MediaPlayer::rateChanged, [&](double rate) { rates.append(rate); });
    for (const bool playingBefore : {false, true}) {
        SCOPED_TRACE(playingBefore ? "replacing an item that plays" : "on a new player");
        if (playingBefore) {
            player->replaceCurrentItem(mediaUrl(TestMedia::longPath()));
            player->play();
            ASSERT_TRUE(waitUntil([&] { return player->currentTime() > 0.6; }, kLong));
        }
        ends = 0;
        rates.clear();
        player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
        player->play();
        ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
        // The rate read as the caller set it all along: its one change is the pause at the end.
        EXPECT_EQ(rates, (playingBefore ? QList<double>{0.0} : QList<double>{1.0, 0.0}));

        bool done = false;
        player->seek(0, nullptr, [&](bool finished) { done = finished; });
        ASSERT_TRUE(waitUntil([&] { return done; }, kLong));
        EXPECT_NEAR(player->currentTime(), 0.0, 0.1);
        EXPECT_TRUE(waitUntil([&] { return player->currentFrame() == first; }, kLong));
    }
}

TEST_F(MediaPlayerTest, AnItemStartsWhereItIsAskedAndSeeksBackToItsStart)
{
    // With and without sound: the first frame lies where asked, and a seek back to the start
    // lands at the item's first second at the latest (its first frame was never seen), not at
    // its end.
    for (const QString& path : {TestMedia::vodPath(), TestMedia::silentPath()}) {
        SCOPED_TRACE(path.toStdString());
        ends = 0;
        player->replaceCurrentItem(mediaUrl(path), 1.5);
        EXPECT_EQ(player->currentTime(), 1.5);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
        EXPECT_NEAR(player->currentTime(), 1.5, 0.1);
        ASSERT_TRUE(player->duration().has_value());
        EXPECT_NEAR(*player->duration(), 3.0, 0.3);

        bool done = false;
        player->seek(0, nullptr, [&](bool finished) { done = finished; });
        ASSERT_TRUE(waitUntil([&] { return done; }, kLong));
        EXPECT_LE(player->currentTime(), 1.1);
        EXPECT_FALSE(player->isAtEnd());
        EXPECT_EQ(ends, 0);
        player->play();
        ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
        EXPECT_NEAR(player->currentTime(), 3.0, 0.3);
        player->pause();

        // The next item without a start position starts at its beginning.
        player->replaceCurrentItem(mediaUrl(path));
        EXPECT_EQ(player->currentTime(), 0.0);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
        EXPECT_NEAR(player->currentTime(), 0.0, 0.1);
    }
    // Nothing usable as a start is no start.
    for (double start : {-4.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()), start);
        EXPECT_EQ(player->currentTime(), 0.0) << start;
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << start;
        EXPECT_NEAR(player->currentTime(), 0.0, 0.1) << start;
    }
}

struct BadReply
{
    const char* name;
    Reply reply;
};

class MediaPlayerBadReplyTest : public MediaPlayerTest, public ::testing::WithParamInterface<BadReply>
{
};

TEST_P(MediaPlayerBadReplyTest, ReachesFailed)
{
    peer.on("/bad.m3u8", GetParam().reply);
    player->replaceCurrentItem(peer.url("/bad.m3u8"));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    EXPECT_FALSE(player->errorText().isEmpty());
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(player->duration().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    MediaReplies, MediaPlayerBadReplyTest,
    ::testing::Values(
        BadReply{"NotFound", Reply::ofStatus(404)},
        BadReply{"ServerError", Reply::ofStatus(500)},
        BadReply{"HtmlPage", Reply::html("<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>")},
        BadReply{"EmptyBody", Reply::empty()},
        BadReply{"PlaylistOfMissingSegments",
                 Reply::text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nnothing0.ts\n"
                             "#EXTINF:1.0,\nnothing1.ts\n#EXT-X-ENDLIST\n",
                             "application/vnd.apple.mpegurl")},
        BadReply{"ClosedEarly", Reply::closedEarly()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaPlayerTest, LivePlaylistPlaysWithUnknownDuration)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    const double start = player->currentTime();
    EXPECT_TRUE(waitUntil([&] { return player->currentTime() > start + 1.0; }, kLong));
    EXPECT_FALSE(player->duration().has_value());
    EXPECT_EQ(ends, 0);
}

TEST_F(MediaPlayerTest, SeekInALiveStreamCompletesOnce)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    // Ahead of what has arrived: the stream cannot go there.
    QList<bool> results;
    player->seek(player->currentTime() + 30, nullptr, [&](bool finished) { results.append(finished); });
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);

    // Back within what the engine holds: it can.
    ASSERT_TRUE(waitUntil([&] {
        const auto ranges = player->loadedTimeRanges();
        return !ranges.isEmpty() && player->currentTime() > ranges.first().start + 0.5;
    }, kLong));
    const double target = player->loadedTimeRanges().first().start + 0.2;
    results.clear();
    player->seek(target, nullptr, [&](bool finished) { results.append(finished); });
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(results, QList<bool>{true});
}

// A live channel whose stream server goes away (its process ends: nothing answers on its address)
// and comes back. The engine runs in real time; the player's retries are on a manual clock, moved
// on to each retry in turn.
class MediaPlayerLiveOutageTest : public MediaPlayerTest
{
protected:
    void SetUp() override
    {
        Clock::install(&clock);
        MediaPlayerTest::SetUp();
        player->setFrameSize(QSize(160, 90));
    }
    void TearDown() override
    {
        player.reset();
        Clock::install(nullptr);
    }

    // A second of pictures more than now.
    bool picturesMoveOn()
    {
        const quint64 from = player->frameNumber();
        return waitUntil([&] { return player->frameNumber() >= from + 25; }, kLong);
    }
    static qsizetype sent(const char* command) { return MpvCallRecorder::commands(command).size(); }
    // Moves the clock on to the next retry, which opens the item again; true once that attempt
    // has failed (the engine is told to stop what it opened).
    bool nextAttemptFails(qint64* waited)
    {
        *waited = clock.nextDueIn();
        if (*waited < 0)
            return false;
        const qsizetype loads = sent("loadfile");
        const qsizetype stops = sent("stop");
        clock.advance(*waited);
        return sent("loadfile") == loads + 1 && waitUntil([&] { return sent("stop") > stops; }, kLong);
    }

    ManualClock clock;
    LiveHlsServer server;
};

TEST_F(MediaPlayerLiveOutageTest, TheItemWaitsWhileItsServerIsAwayAndPlaysOnByItselfOnceItIsBack)
{
    QList<bool> waiting;
    QObject::connect(player.get(), &MediaPlayer::waitingChanged, [&](bool on) { waiting.append(on); });
    player->replaceCurrentItem(server.playlistUrl());
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    ASSERT_FALSE(player->duration().has_value());
    ASSERT_TRUE(picturesMoveOn());
    const quint64 item = player->itemId();

    // Away: once the engine has played what it held and its reading gives up, the player waits.
    server.goAway();
    ASSERT_TRUE(waitUntil([&] { return player->isRecoveringLiveStream(); }, kLong));
    EXPECT_TRUE(player->isWaiting());
    EXPECT_EQ(waiting.last(), true);
    // Nothing of the lost stream is held meanwhile.
    EXPECT_TRUE(waitUntil([] { return MpvCallRecorder::lastEngineIdle(); }, kLong));

    // It opens the item again after a second, then after twice as long each time, never waiting
    // longer than 4 seconds; between two attempts the engine holds nothing of it.
    QList<qint64> waits;
    for (int attempt = 0; attempt < 5; ++attempt) {
        qint64 waited = 0;
        ASSERT_TRUE(nextAttemptFails(&waited)) << attempt;
        waits.append(waited);
        EXPECT_TRUE(waitUntil([] { return MpvCallRecorder::lastEngineIdle(); }, kLong)) << attempt;
    }
    EXPECT_EQ(waits, (QList<qint64>{1000, 2000, 4000, 4000, 4000}));

    // Paused, it tries nothing at all; played, it tries at once, and from a second again.
    player->pause();
    EXPECT_FALSE(player->isWaiting());
    EXPECT_EQ(clock.pending(), 0u);
    const qsizetype loads = sent("loadfile");
    clock.advance(60000);
    EXPECT_EQ(sent("loadfile"), loads);
    player->play();
    EXPECT_EQ(sent("loadfile"), loads + 1);
    EXPECT_TRUE(player->isWaiting());
    ASSERT_TRUE(waitUntil([&] { return clock.nextDueIn() == 1000; }, kLong));

    // All the while the item stayed ready, played.
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
    EXPECT_EQ(player->itemId(), item);
    EXPECT_EQ(player->rate(), 1.0);

    // Back: the next attempt plays on by itself, at the live edge, with pictures the server sent.
    server.comeBack();
    const int requests = server.segmentRequests();
    clock.advance(clock.nextDueIn());
    ASSERT_TRUE(picturesMoveOn());
    EXPECT_FALSE(player->isRecoveringLiveStream());
    EXPECT_FALSE(player->isWaiting());
    EXPECT_EQ(waiting.last(), false);
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
    EXPECT_EQ(player->itemId(), item);
    EXPECT_GT(server.segmentRequests(), requests);
    EXPECT_EQ(ends, 0);
}

// A broadcast that ended while its server was away: the stream opened again is closed (its
// playlist has an end tag). It is not played again from the start of its last window, again and
// again: the item has reached its end, and nothing more is opened.
TEST_F(MediaPlayerLiveOutageTest, AStreamItsServerEndedMeanwhileEndsTheItem)
{
    player->replaceCurrentItem(server.playlistUrl());
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    ASSERT_TRUE(picturesMoveOn());
    server.goAway();
    ASSERT_TRUE(waitUntil([&] { return player->isRecoveringLiveStream(); }, kLong));

    server.endStream();
    server.comeBack();
    const qsizetype loads = sent("loadfile");
    clock.advance(clock.nextDueIn());
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
    EXPECT_EQ(sent("loadfile"), loads + 1);
    EXPECT_TRUE(player->isAtEnd());
    EXPECT_FALSE(player->isRecoveringLiveStream());
    EXPECT_FALSE(player->isWaiting());
    EXPECT_EQ(player->rate(), 0.0);
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_TRUE(waitUntil([] { return MpvCallRecorder::lastEngineIdle(); }, kLong));
}

// A server that still takes connections but no longer answers (the network gone on the way): the
// engine waits for the playlist's next reading as long as its own timeout lets it. After ten
// seconds of waiting for data, the player opens the item again all the same.
TEST_F(MediaPlayerLiveOutageTest, AnItemThatWaitsForDataTooLongIsOpenedAgain)
{
    player->replaceCurrentItem(server.playlistUrl());
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    ASSERT_TRUE(picturesMoveOn());

    server.peer().hold(LiveHlsServer::playlistPath());
    ASSERT_TRUE(waitUntil([&] { return player->isWaiting(); }, kLong));
    EXPECT_FALSE(player->isRecoveringLiveStream());
    ASSERT_EQ(clock.nextDueIn(), player->liveRecovery().stallMs);
    clock.advance(player->liveRecovery().stallMs - 1);
    EXPECT_FALSE(player->isRecoveringLiveStream());
    clock.advance(1);
    EXPECT_TRUE(player->isRecoveringLiveStream());
    EXPECT_TRUE(player->isWaiting());
    // The engine's waiting read is given up with the rest.
    EXPECT_TRUE(waitUntil([] { return MpvCallRecorder::lastEngineIdle(); }, kLong));

    server.peer().stopHolding(LiveHlsServer::playlistPath());
    clock.advance(clock.nextDueIn());
    ASSERT_TRUE(picturesMoveOn());
    EXPECT_FALSE(player->isRecoveringLiveStream());
    EXPECT_FALSE(player->isWaiting());
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
}

TEST_F(MediaPlayerTest, AudiolessStreamPlaysToItsEndWithoutAnySurface)
{
    // Nothing shows the frames: the player takes them itself, so playback does not wait.
    player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
}

TEST_F(MediaPlayerTest, SeekCompletesOnceAtTheExactTarget)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));

    QList<bool> results;
    player->seek(2.0, nullptr, [&](bool finished) { results.append(finished); });
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 2.0, 0.05);

    results.clear();
    player->seek(-5.0, nullptr, [&](bool finished) { results.append(finished); });
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    waitUntil([] { return false; }, 300);  // nothing more arrives
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 0.0, 0.05);
}

TEST_F(MediaPlayerTest, ASeekSupersededByAnotherCompletesUnfinished)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));

    QList<bool> first, second;
    player->seek(1.0, nullptr, [&](bool finished) { first.append(finished); });
    player->seek(2.5, nullptr, [&](bool finished) { second.append(finished); });
    EXPECT_EQ(first, QList<bool>{false});
    ASSERT_TRUE(waitUntil([&] { return !second.isEmpty(); }, kLong));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(first, QList<bool>{false});
    EXPECT_EQ(second, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 2.5, 0.05);
}

TEST_F(MediaPlayerTest, SeekWithoutAReadyItemCompletesUnfinished)
{
    QList<bool> results;
    player->seek(1.0, nullptr, [&](bool finished) { results.append(finished); });
    EXPECT_TRUE(results.isEmpty());  // reported on a later turn, never from inside seek
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    EXPECT_EQ(results, QList<bool>{false});

    results.clear();
    player->replaceCurrentItem(QStringLiteral("ftp://example.com/a.m3u8"));
    player->seek(1.0, nullptr, [&](bool finished) { results.append(finished); });
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kLong));
    EXPECT_EQ(results, QList<bool>{false});
}

TEST_F(MediaPlayerTest, ReplacingTheItemEndsPendingSeeksAndDropsTheOldItemsEvents)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    const quint64 firstItem = player->itemId();

    QList<bool> results;
    player->seek(2.0, nullptr, [&](bool finished) { results.append(finished); });
    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_NE(player->itemId(), firstItem);
    EXPECT_EQ(player->status(), MediaPlayer::Status::Unknown);
    EXPECT_FALSE(player->duration().has_value());
    EXPECT_EQ(player->rate(), 1.0);  // a playing player goes on with the new item

    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    const double start = player->currentTime();
    EXPECT_TRUE(waitUntil([&] { return player->currentTime() > start + 1.0; }, kLong));
    EXPECT_FALSE(player->duration().has_value());  // the live item's, not the old one's
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(results, QList<bool>{false});
}

TEST_F(MediaPlayerTest, SeekCompletionIsDroppedWithItsContext)
{
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    int calls = 0;
    auto context = std::make_unique<QObject>();
    player->seek(1.0, context.get(), [&](bool) { ++calls; });
    context.reset();
    bool control = false;
    player->seek(2.0, nullptr, [&](bool) { control = true; });
    ASSERT_TRUE(waitUntil([&] { return control; }, kLong));
    EXPECT_EQ(calls, 0);
}

TEST_F(MediaPlayerTest, RateIsKeptAndReported)
{
    QList<double> rates;
    QObject::connect(player.get(), &MediaPlayer::rateChanged, [&](double rate) { rates.append(rate); });
    EXPECT_EQ(player->rate(), 0.0);
    player->setRate(1.5);
    EXPECT_EQ(player->rate(), 1.5);
    player->pause();
    EXPECT_EQ(player->rate(), 0.0);
    player->setRate(-1);  // not a playing rate: paused
    EXPECT_EQ(player->rate(), 0.0);
    player->play();
    EXPECT_EQ(player->rate(), 1.0);
    EXPECT_EQ(rates, (QList<double>{1.5, 0.0, 1.0}));
    // Late reports from the engine do not undo the rate set last.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(player->rate(), 1.0);
}

TEST_F(MediaPlayerTest, AFileInsideTheAllowedRootPlays)
{
    player->setAllowedFileRoot(TestMedia::folder());
    double furthestLoaded = 0;
    QObject::connect(player.get(), &MediaPlayer::loadedTimeRangesChanged, [&] {
        if (!player->loadedTimeRanges().isEmpty())
            furthestLoaded = std::max(furthestLoaded, player->loadedTimeRanges().first().end());
    });
    player->replaceCurrentItem(TestMedia::silentPlaylist());
    EXPECT_FALSE(player->engineAddress().isEmpty());
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
    EXPECT_GT(furthestLoaded, 1.0);
}

TEST_F(MediaPlayerTest, ARemotePlaylistCannotPullLocalFiles)
{
    const QString segment = QUrl::fromLocalFile(TestMedia::folder() + "/vod/seg0.ts").toString();
    peer.on("/pull.m3u8",
            Reply::text(("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment +
                         "\n#EXT-X-ENDLIST\n").toUtf8(),
                        "application/vnd.apple.mpegurl"));
    player->setAllowedFileRoot(TestMedia::folder());
    player->replaceCurrentItem(peer.url("/pull.m3u8"));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    EXPECT_EQ(ends, 0);
}

#if defined(__GLIBC__)
// The allocator's memory pools (glibc arenas) the process has opened so far; they are never
// closed, and what one held stays resident.
int memoryPools()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const QByteArray info(text, qsizetype(size));
    std::free(text);
    return int(info.count("<heap nr="));
}
#endif

TEST_F(MediaPlayerTest, EnginesOneAfterAnotherOpenNoNewMemoryPools)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's pools only";
#else
    // Every engine plays on threads of its own (demuxer, decoders, audio, render); they share the
    // pools there are once an engine has started, so players opened and closed again and again
    // do not leave a pool behind each.
    ASSERT_TRUE(waitUntil([&] { return player->isEngineStarted(); }, kLong));
    const int before = memoryPools();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ends = 0;
        player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
        player->play();
        ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong)) << player->errorText().toStdString();
        player = std::make_unique<MediaPlayer>();
        QObject::connect(player.get(), &MediaPlayer::itemDidPlayToEnd, [this] { ++ends; });
        ASSERT_TRUE(waitUntil([&] { return player->isEngineStarted(); }, kLong));
    }
    EXPECT_EQ(memoryPools(), before);
#endif
}

TEST_F(MediaPlayerTest, DestroyingALoadingPlayerIsSafe)
{
    peer.on("/slow.m3u8", Reply::ofStatus(404).withDelay(500));
    player->replaceCurrentItem(peer.url("/slow.m3u8"));
    player->play();
    ASSERT_TRUE(peer.waitForRequests(1, kLong));
    player.reset();
    waitUntil([] { return false; }, 700);
    SUCCEED();
}

// Addresses that must never reach the engine.
class MediaPlayerRefusedTest : public MediaPlayerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(MediaPlayerRefusedTest, FailsAtOnceWithoutReachingTheEngine)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QFile::copy(TestMedia::vodPlaylist(), outside.path() + "/index.m3u8");
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QFile::link(outside.path() + "/index.m3u8", root.path() + "/link.m3u8");
    player->setAllowedFileRoot(root.path());

    QString address = QString::fromUtf8(GetParam());
    address.replace("$OUTSIDE", outside.path()).replace("$ROOT", root.path());
    player->replaceCurrentItem(address);
    EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
    EXPECT_TRUE(player->engineAddress().isEmpty());
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
    player->play();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
}

INSTANTIATE_TEST_SUITE_P(
    MediaAddresses, MediaPlayerRefusedTest,
    ::testing::Values("$OUTSIDE/index.m3u8", "file://$OUTSIDE/index.m3u8", "$ROOT/link.m3u8",
                      "$ROOT/../outside.m3u8", "$ROOT", "$ROOT/missing.m3u8", "index.m3u8",
                      "file://otherhost$ROOT/a.m3u8", "ftp://127.0.0.1/a.m3u8",
                      "rtmp://127.0.0.1/live/a", "rtsp://127.0.0.1/a",
                      "data:application/vnd.apple.mpegurl;base64,I0VYVE0zVQo=",
                      "javascript:alert(1)", "lavfi://testsrc", "av://lavfi:testsrc",
                      "ytdl://example.com/a", "edl://$OUTSIDE/index.m3u8", "http://", "https:///a",
                      "", "   ", "not a url at all"));

TEST(MediaPlayerAddressTest, WhatTheEngineIsGiven)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("hls");
    QFile file(root.path() + "/hls/index.m3u8");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString canonical = QFileInfo(file.fileName()).canonicalFilePath();

    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl("http://example.com/a b.m3u8?x=1&y=%20"), root.path()),
              "http://example.com/a%20b.m3u8?x=1&y=%20");
    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl("HTTPS://Example.com/a.m3u8#t=10"), {}),
              "https://example.com/a.m3u8");
    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl::fromLocalFile(file.fileName()), root.path()), canonical);
    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl::fromLocalFile(root.path() + "/hls/../hls/index.m3u8"),
                                            root.path()),
              canonical);
    // No root: no file plays.
    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl::fromLocalFile(file.fileName()), {}), QString());
    // A folder whose name only begins like the root is outside it.
    QTemporaryDir sibling(root.path() + "-sibling-XXXXXX");
    ASSERT_TRUE(sibling.isValid());
    QFile other(sibling.path() + "/index.m3u8");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(MediaPlayer::engineAddressFor(QUrl::fromLocalFile(other.fileName()), root.path()), QString());
}

class VideoSurfaceTest : public MediaPlayerTest
{
};

bool hasColour(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 150)
                return true;
        }
    }
    return false;
}

TEST_F(VideoSurfaceTest, ShowsTheFramesOfItsPlayer)
{
    VideoSurface surface;
    surface.resize(320, 180);
    surface.setPlayer(player.get());
    surface.show();
    EXPECT_EQ(surface.framesRendered(), 0u);

    player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface.framesRendered() >= 10; }, kLong));
    const QImage frame = surface.currentFrame();
    EXPECT_EQ(frame.size(), QSize(320, 180));
    EXPECT_TRUE(hasColour(frame));
    EXPECT_EQ(surface.grab().size(), QSize(320, 180));
}

TEST_F(VideoSurfaceTest, KeepsGettingFramesAfterMovingToAnotherParent)
{
    QWidget inlineHost, fullHost;
    inlineHost.resize(320, 180);
    fullHost.resize(640, 360);
    auto* surface = new VideoSurface(&inlineHost);
    surface->setGeometry(0, 0, 320, 180);
    surface->setPlayer(player.get());
    inlineHost.show();
    fullHost.show();

    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() >= 5; }, kLong));
    const quint64 item = player->itemId();

    surface->setParent(&fullHost);
    surface->setGeometry(fullHost.rect());
    surface->show();
    quint64 before = surface->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() >= before + 5; }, kLong));
    EXPECT_EQ(surface->currentFrame().size(), QSize(640, 360));
    EXPECT_TRUE(hasColour(surface->currentFrame()));

    surface->setParent(&inlineHost);
    surface->setGeometry(0, 0, 320, 180);
    surface->show();
    before = surface->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() >= before + 5; }, kLong));
    EXPECT_EQ(player->itemId(), item);
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
}

TEST_F(VideoSurfaceTest, AHiddenSurfaceRendersNothingAndPlaybackGoesOn)
{
    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }, kLong));
    EXPECT_EQ(surface.framesRendered(), 0u);
}

// At a scale of 1.5 device pixels per point the picture is drawn at the surface's size in device
// pixels and copied into the window as it is: the window shows the frame pixel for pixel.
TEST_F(VideoSurfaceTest, AtAFractionalScaleTheWindowShowsTheFramePixelForPixel)
{
    QWidget window;
    window.resize(320, 180);
    auto* surface = new VideoSurface(&window);
    surface->setGeometry(window.rect());
    surface->setPlayer(player.get());
    window.show();
    QScreen* screen = window.screen();
    DisplayScale::set(window.windowHandle(), 1.5);
    struct Restore
    {
        QScreen* screen;
        ~Restore() { DisplayScale::restore(screen); }
    } restore{screen};
    QCoreApplication::processEvents();
    window.resize(320, 180);
    surface->setGeometry(window.rect());
    ASSERT_EQ(DisplayScale::pixelSize(window.windowHandle()), QSize(480, 270));

    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] {
        return surface->framesRendered() >= 5 && surface->currentFrame().size() == QSize(480, 270);
    }, kLong));
    // Painted now, with no frame let in between: the window shows the frame the surface holds.
    const QImage frame = surface->currentFrame().convertToFormat(QImage::Format_RGB32);
    surface->repaint();
    const QImage shown = window.backingStore()->handle()->toImage().copy(QRect(0, 0, 480, 270)).convertToFormat(
        QImage::Format_RGB32);
    ASSERT_TRUE(hasColour(frame));
    EXPECT_EQ(shown, frame);
}

// Only frames of the video count, and only they are told (frameRendered, which the benches take
// for a new frame on the screen): not libmpv's redraw of the last frame as the item stops at its
// end, nor the redraws of that frame at each new size of the surface (the picture changes size,
// but no new frame was shown).
TEST_F(VideoSurfaceTest, CountsTheVideosFramesAndNotItsRedraws)
{
    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    quint64 told = 0;
    QObject::connect(&surface, &VideoSurface::frameRendered, &surface, [&] { ++told; });
    surface.show();
    player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return ends == 1 && surface.framesRendered() > 0; }, kLong));
    // Three seconds at 25 frames a second (a frame that came while an older one was still being
    // shown is passed over, so there may be fewer).
    const quint64 frames = surface.framesRendered();
    EXPECT_LE(frames, 75u);
    for (const QSize size : {QSize(320, 180), QSize(240, 135), QSize(160, 90)}) {
        surface.resize(size);
        ASSERT_TRUE(waitUntil([&] { return surface.currentFrame().size() == size; }, kLong)) << size.width();
        EXPECT_TRUE(hasColour(surface.currentFrame()));
    }
    EXPECT_EQ(surface.framesRendered(), frames);
    EXPECT_EQ(told, frames);
}

// A window as a player lays one out: the surface fills a host, and a translucent bar of the
// host's lies over its lower part.
struct PlayerWindow
{
    explicit PlayerWindow(MediaPlayer* player)
    {
        window.resize(320, 180);
        host = new QWidget(&window);
        host->setGeometry(window.rect());
        surface = new VideoSurface(host);
        surface->setGeometry(host->rect());
        surface->setPlayer(player);
        bar = new QLabel(QStringLiteral("00:12 / 01:00"), host);
        bar->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 140); color: white;"));
        bar->setGeometry(0, 140, 320, 40);
        window.show();
    }

    QRect area() const { return QRect(surface->mapTo(&window, QPoint()), surface->size()); }
    // What the window shows where the surface lies.
    QImage shown() const
    {
        return window.backingStore()->handle()->toImage().copy(area()).convertToFormat(QImage::Format_RGB32);
    }
    // What the window's painting of its widgets gives there, with the frame the surface holds.
    QImage painted() { return window.grab(area()).toImage().convertToFormat(QImage::Format_RGB32); }
    // Whether the window shows what its painting gives (blending the bar over the frame in
    // either order rounds a little differently).
    bool showsItsPainting()
    {
        const QImage a = shown();
        const QImage b = painted();
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!colorNear(a.pixelColor(x, y), b.pixelColor(x, y), 3))
                    return false;
        return true;
    }

    QWidget window;
    QWidget* host = nullptr;
    VideoSurface* surface = nullptr;
    QLabel* bar = nullptr;
};

// Each frame goes to the window with the bar over it as the window paints it, without the
// window's widgets being painted for it; a change of the bar comes with the next frame.
TEST_F(VideoSurfaceTest, EachFrameReachesTheWindowWithoutRepaintingTheWidgetsOverIt)
{
    PlayerWindow w(player.get());
    player->replaceCurrentItem(mediaUrl(TestMedia::longPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] {
        return w.surface->framesRendered() >= 5 && w.surface->isShowingFramesDirectly();
    }, kLong));
    const quint64 paints = w.surface->windowPaints();
    quint64 frames = w.surface->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return w.surface->framesRendered() >= frames + 10; }, kLong));
    EXPECT_EQ(w.surface->windowPaints(), paints);
    EXPECT_TRUE(w.showsItsPainting());

    const std::function<void()> changes[] = {
        [&] { w.bar->setText(QStringLiteral("00:13 / 01:00")); },
        [&] { w.bar->setGeometry(0, 0, 320, 40); },
        [&] { w.bar->hide(); },
        [&] { w.bar->show(); },
    };
    for (const auto& change : changes) {
        change();
        frames = w.surface->framesRendered();
        ASSERT_TRUE(waitUntil([&] { return w.surface->framesRendered() >= frames + 2; }, kLong));
        EXPECT_TRUE(w.surface->isShowingFramesDirectly());
        EXPECT_TRUE(w.showsItsPainting()) << "bar at " << w.bar->y() << (w.bar->isVisible() ? "" : ", hidden");
    }
}

// A widget from outside the host over the surface (a toast over the player) is not drawn with
// the frames: while it is there, the window paints each frame, and the toast stays on top.
TEST_F(VideoSurfaceTest, AWidgetFromOutsideTheHostOverTheSurfaceStaysOnTopOfTheFrames)
{
    PlayerWindow w(player.get());
    auto* toast = new QLabel(QStringLiteral("Saved"), &w.window);
    toast->setStyleSheet(QStringLiteral("background: rgb(200, 40, 40); color: white;"));
    toast->setGeometry(100, 60, 120, 40);
    toast->show();
    player->replaceCurrentItem(mediaUrl(TestMedia::longPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return w.surface->framesRendered() >= 5; }, kLong));
    const quint64 frames = w.surface->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return w.surface->framesRendered() >= frames + 10; }, kLong));
    EXPECT_FALSE(w.surface->isShowingFramesDirectly());
    EXPECT_TRUE(colorNear(w.shown().pixelColor(105, 65), QColor(200, 40, 40), 3));

    toast->hide();
    EXPECT_TRUE(waitUntil([&] { return w.surface->isShowingFramesDirectly(); }, kLong));
}

TEST_F(VideoSurfaceTest, OutlivesItsPlayer)
{
    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    surface.show();
    player->replaceCurrentItem(mediaUrl(TestMedia::silentPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface.framesRendered() >= 2; }, kLong));
    player.reset();
    EXPECT_EQ(surface.player(), nullptr);
    surface.resize(320, 180);
    surface.repaint();
    EXPECT_EQ(surface.grab().size(), QSize(320, 180));
}

// Hostile replies: each ends in Failed with no frame shown and nothing fetched after it, and a
// local file they name is never opened. The file is a FIFO: opening it to read would block until
// a writer comes, so a reader would still hold it open when the test looks.
struct HostileReply
{
    const char* name;
    // $PEER: the peer's address, $FIFO: the FIFO's path.
    const char* body;
};

void PrintTo(const HostileReply& reply, std::ostream* out)
{
    *out << reply.name;
}

// A FIFO in a folder of its own. A reader that opened it waits for a writer; letting it go (a
// writer that comes and leaves at once: the reader reads an empty file) is how the test sees it,
// and, when the test ends, makes sure that no engine stays blocked on it and holds the test
// program up.
class Fifo
{
public:
    Fifo() : m_path(m_folder.path() + "/fifo.ts")
    {
        m_made = m_folder.isValid() && mkfifo(m_path.toLocal8Bit().constData(), 0600) == 0;
    }
    ~Fifo() { letReaderGo(); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool isMade() const { return m_made; }
    QString folder() const { return m_folder.path(); }
    QString path() const { return m_path; }

    // Whether something has the FIFO open to read (a writer that does not wait finds it); such
    // a reader is let go.
    bool letReaderGo() const
    {
        if (!m_made)
            return false;
        const int writer = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            return false;  // nobody reads
        ::close(writer);
        return true;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    bool m_made = false;
};

class MediaPlayerHostileTest : public MediaPlayerTest, public ::testing::WithParamInterface<HostileReply>
{
};

TEST_P(MediaPlayerHostileTest, FailsAndStopsTheEngine)
{
    const Fifo fifo;
    ASSERT_TRUE(fifo.isMade());
    QString body = QString::fromUtf8(GetParam().body);
    body.replace("$PEER", peer.url()).replace("$FIFO", fifo.path());
    peer.on("/hostile.m3u8", Reply::text(body.toUtf8(), "application/vnd.apple.mpegurl"));

    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    surface.show();
    player->setAllowedFileRoot(fifo.folder());
    player->replaceCurrentItem(peer.url("/hostile.m3u8"));
    player->play();
    // An engine that opened the file would wait there for good: the wait ends when one does.
    bool opened = false;
    waitUntil([&] {
        opened = opened || fifo.letReaderGo();
        return opened || player->status() == MediaPlayer::Status::Failed;
    }, kLong);
    ASSERT_FALSE(opened) << "the local file was opened";
    ASSERT_EQ(player->status(), MediaPlayer::Status::Failed);
    const qsizetype requests = peer.requests().size();

    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
    EXPECT_EQ(surface.framesRendered(), 0u);
    EXPECT_EQ(player->frameNumber(), 0u);
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_TRUE(peer.requestsTo("/media/" + TestMedia::vodPath()).isEmpty());
    EXPECT_FALSE(fifo.letReaderGo()) << "the local file was opened";
}

INSTANTIATE_TEST_SUITE_P(
    MediaReplies, MediaPlayerHostileTest,
    ::testing::Values(
        // A plain list of further addresses.
        HostileReply{"ListOfHttpAddresses", "#EXTM3U\n#EXTINF:3,\n$PEER/media/vod/index.m3u8\n"},
        HostileReply{"ListOfLocalFiles", "#EXTM3U\n#EXTINF:3,\nfile://$FIFO\n#EXTINF:3,\n$FIFO\n"},
        // A stream whose key cannot be fetched, with segments that could be read as a list.
        HostileReply{"KeyFromALocalFile",
                     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n"
                     "#EXT-X-KEY:METHOD=AES-128,URI=\"file://$FIFO\"\n"
                     "#EXTINF:1.0,\n$PEER/media/vod/seg0.ts\n#EXTINF:1.0,\n$PEER/media/vod/seg1.ts\n"
                     "#EXT-X-ENDLIST\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An HLS master playlist plays; one that lists more streams than a player plays fails before the
// engine has set them up. The engine's reader alone took the process from 120 MB to 1.9 GB with a
// list of 200,000 variants, and had not failed a minute later; now the item fails, no variant is
// asked for, and the process's peak stays within 100 MB of where it stood (room for the peer's
// copies of the 14 MB reply on a loaded machine).
TEST_F(MediaPlayerTest, AMasterPlaylistPlaysUnlessItListsMoreStreamsThanAPlayerPlays)
{
    ASSERT_TRUE(TestMedia::variantsAvailable());
    peer.serveFiles("/variants", TestMedia::variantsFolder());
    peer.serveFiles("/flood", TestMedia::variantsFolder());
    peer.on("/master.m3u8", Reply::text(TestMedia::masterPlaylist(3, peer.url("/variants")).toUtf8(),
                                        "application/vnd.apple.mpegurl"));
    QByteArray flood = "#EXTM3U\n";
    for (int i = 0; i < 200000; ++i)
        flood += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(100000 + i) + ",RESOLUTION=320x180\n"
                 "flood/" + TestMedia::variantPath(1).toUtf8() + "\n";
    peer.on("/long.m3u8", Reply::text(flood, "application/vnd.apple.mpegurl"));

    player->setFrameSize(QSize(160, 90));
    player->replaceCurrentItem(peer.url("/master.m3u8"));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return player->frameNumber() >= 3; }, kLong));
    EXPECT_FALSE(peer.requestsTo("/variants/" + TestMedia::variantPath(3)).isEmpty());

    statuses.clear();
    const Failure failure = playUntilFailed(peer.url("/long.m3u8"));
    expectRiseBelow(failure, 100.0);
    ASSERT_TRUE(failure.failed);
    const qsizetype requests = peer.requests().size();
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(statuses, (QList<MediaPlayer::Status>{MediaPlayer::Status::Unknown, MediaPlayer::Status::Failed}));
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_TRUE(peer.requestsTo("/flood/" + TestMedia::variantPath(1)).isEmpty());
}

// What the engine reads for an item goes with the item, and with its player.
TEST_F(MediaPlayerTest, WhatTheEngineReadsForAnItemGoesWithTheItemAndThePlayer)
{
    peer.on("/slow.m3u8", Reply::dripping("#EXTM3U\n" + QByteArray(100000, '#'), 50, "application/vnd.apple.mpegurl"));
    const QString slow = peer.url("/slow.m3u8");
    ASSERT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kLong));
    // The engine's request has reached the server, through the proxy.
    const auto reading = [&] {
        return waitUntil([&] {
            return MediaProxy::upstreamReplies() == 1 && !peer.requestsTo("/slow.m3u8", "libmpv").isEmpty();
        }, kLong);
    };
    player->replaceCurrentItem(slow);
    ASSERT_TRUE(reading());
    player->replaceCurrentItem(QStringLiteral("ftp://127.0.0.1/a.m3u8"));
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kLong));

    peer.clearRequests();
    player->replaceCurrentItem(slow);
    ASSERT_TRUE(reading());
    player->clearCurrentItem();
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kLong));

    peer.clearRequests();
    player->replaceCurrentItem(slow);
    ASSERT_TRUE(reading());
    player.reset();
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kLong));
}

class MediaPlayerFloodTest : public MediaPlayerTest, public ::testing::WithParamInterface<HostileStream>
{
};

// The address libmpv was handed for the item that loaded last (an address of the program's
// proxy, for a remote item).
QString loadedAddress()
{
    const QList<QVariant> loads = MpvCallRecorder::commands("loadfile");
    return loads.isEmpty() ? QString() : loads.last().toMap().value("url").toString();
}

// Reads address as the engine would, outside it: the status of the answer (0 for none).
int statusOfRead(const QString& address)
{
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(address)));
    waitUntil([&] { return reply->isFinished(); }, kLong);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

// An item's proxy session ends with the item, whatever ends it: its address reads nothing more,
// even for an engine that went on asking.
TEST_F(MediaPlayerTest, AnItemsProxyAddressReadsNothingOnceTheItemGoes)
{
    const QString vod = mediaUrl(TestMedia::vodPath());
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"cleared", [&] { player->clearCurrentItem(); }},
        {"replaced", [&] { player->replaceCurrentItem(mediaUrl(TestMedia::silentPath())); }},
        {"failed", [&] { player->replaceCurrentItem(QStringLiteral("ftp://127.0.0.1/a.m3u8")); }},
        {"gone with its player", [&] { player.reset(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        if (!player)
            player = std::make_unique<MediaPlayer>();
        MpvCallRecorder::clear();
        player->replaceCurrentItem(vod);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
        const QString address = loadedAddress();
        ASSERT_TRUE(address.startsWith(MediaProxy::instance()->address())) << address.toStdString();
        EXPECT_EQ(statusOfRead(address), 200);
        end();
        const qsizetype requests = peer.requestsTo("/media/" + TestMedia::vodPath()).size();
        EXPECT_EQ(statusOfRead(address), 404);
        EXPECT_EQ(peer.requestsTo("/media/" + TestMedia::vodPath()).size(), requests);
    }
}

// Whatever the server does, the item fails with the player's failure, the engine's reading stops
// there, and the process's memory stays within 100 MB of where it stood (each of these took it
// from about 100 MB to 2 GB, with a request per variant, and the page showed "loading" for good).
TEST_P(MediaPlayerFloodTest, FailsTheItemAndStopsTheEnginesReading)
{
    const Failure failure = playUntilFailed(peer.url(GetParam().serve(peer)));
    ASSERT_TRUE(failure.failed);
    // Failed by the proxy, at the limit the server broke.
    EXPECT_TRUE(player->errorText() == EngineReadLimits::streamsRefused(0) ||
                player->errorText() == EngineReadLimits::streamsRefused(EngineReadLimits::mostDepth))
        << player->errorText().toStdString();
    expectRiseBelow(failure, 100.0);
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
    EXPECT_EQ(player->frameNumber(), 0u);

    // The engine read a few playlists, and nothing once the item had failed (what it had under
    // way before it heard of the failure comes in first).
    waitUntil([] { return false; }, 1000);
    const qsizetype requests = peer.requests().size();
    EXPECT_LE(requests, 2 * (EngineReadLimits::mostDepth + 1));
    for (const RecordedRequest& request : peer.requests())
        EXPECT_TRUE(request.header("User-Agent").contains("libmpv")) << request.path.toStdString();
    waitUntil([] { return false; }, 2000);
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_TRUE(peer.requestsTo("/variant/index.m3u8").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(MediaReplies, MediaPlayerFloodTest, ::testing::ValuesIn(HostileStream::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// A master playlist may list as many streams as a player plays, however often the engine reads it
// (libavformat reads a master twice as it opens): 33 and 64 variants play, 65 fail before any
// variant is set up.
class MediaPlayerMasterTest : public MediaPlayerTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(MediaPlayerMasterTest, PlaysUpToTheStreamsAPlayerPlays)
{
    ASSERT_TRUE(TestMedia::variantsAvailable());
    peer.serveFiles("/variants", TestMedia::variantsFolder());
    const int variants = GetParam();
    QByteArray master = "#EXTM3U\n";
    for (int i = 0; i < variants; ++i) {
        const int n = i % TestMedia::maximumVariants + 1;
        master += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(100000 + i) + "\nvariants/" +
                  TestMedia::variantPath(n).toUtf8() + "?copy=" + QByteArray::number(i) + "\n";
    }
    peer.on("/master.m3u8", Reply::text(master, TestMedia::playlistType));
    player->setFrameSize(QSize(160, 90));
    player->replaceCurrentItem(peer.url("/master.m3u8"));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->status() != MediaPlayer::Status::Unknown; }, kLong));
    if (variants <= EngineReadLimits::mostStreams) {
        ASSERT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay) << player->errorText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return player->frameNumber() >= 3; }, kLong));
    } else {
        EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
        EXPECT_EQ(player->errorText(), EngineReadLimits::streamsRefused(0));
        EXPECT_EQ(player->frameNumber(), 0u);
        EXPECT_EQ(peer.requests().size(), peer.requestsTo("/master.m3u8").size());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, MediaPlayerMasterTest, ::testing::Values(33, 64, 65));

// A manifest that lists streams in another form than an HLS playlist fails the item before the
// engine sets up anything it lists (a DASH manifest of 450 representations took the process from
// 196 MB to 943 MB, with 450 requests at once, and held 483 MB after the item went); the
// process's memory stays within 100 MB of where it stood, and nothing of the item is held once
// it goes.
class MediaPlayerManifestTest : public MediaPlayerTest, public ::testing::WithParamInterface<HostileManifest>
{
};

TEST_P(MediaPlayerManifestTest, FailsTheItemAndLeavesNothingBehind)
{
    peer.on("/manifest", GetParam().reply());
    const Failure failure = playUntilFailed(peer.url("/manifest"));
    ASSERT_TRUE(failure.failed);
    EXPECT_EQ(player->errorText(), EngineReadLimits::manifestRefused());
    expectRiseBelow(failure, 100.0);
    EXPECT_EQ(player->frameNumber(), 0u);
    player->clearCurrentItem();
    EXPECT_TRUE(waitUntil([] { return MediaProxy::upstreamReplies() == 0; }, kLong));
    // Nothing it lists was asked for.
    for (const RecordedRequest& request : peer.requests())
        EXPECT_EQ(request.path, "/manifest");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaPlayerManifestTest, ::testing::ValuesIn(HostileManifest::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// A media playlist under 4 MiB whose 322,000 entries of two-byte addresses, each resolved
// against a path of 3,800 characters a redirect led to, were each given to the engine as an
// address of 3.9 KB: the process went from 190 MB to 2,457 MB and held 2,079 MB after the item
// went. Now every address the engine is given is short, the entries it is given are bounded, and
// the item fails within 100 MB of where the process stood.
TEST_F(MediaPlayerTest, APlaylistMadeHugeByItsRewritingFailsWithinItsBounds)
{
    const QByteArray list = HostileStream::serveBehindALongPath(peer, "/movie.m3u8", 322000, [](int i) {
        return QByteArray::number(i % 1296, 36).rightJustified(2, '0');
    });
    ASSERT_LT(list.size(), EngineReadLimits::mostPlaylistBytes);
    const Failure failure = playUntilFailed(peer.url("/movie.m3u8"));
    ASSERT_TRUE(failure.failed);
    EXPECT_EQ(player->errorText(), EngineReadLimits::tooManyEntries());
    expectRiseBelow(failure, 100.0);
}

// A FakePeer that answers on a thread of its own, so that a test may hold its own thread, and with
// it the player's events, while the engine reads from the peer through the proxy.
class PeerOnItsThread
{
public:
    PeerOnItsThread() : m_anchor(new QObject)
    {
        m_anchor->moveToThread(&m_thread);
        m_thread.start();
        run([this](FakePeer*) { m_peer = new FakePeer; });
    }
    ~PeerOnItsThread()
    {
        run([this](FakePeer* peer) {
            delete peer;
            m_anchor->deleteLater();
        });
        m_thread.quit();
        m_thread.wait();
    }
    PeerOnItsThread(const PeerOnItsThread&) = delete;
    PeerOnItsThread& operator=(const PeerOnItsThread&) = delete;

    // Runs call with the peer on its thread, and waits for it.
    void run(const std::function<void(FakePeer*)>& call)
    {
        QMetaObject::invokeMethod(m_anchor, [&] { call(m_peer); }, Qt::BlockingQueuedConnection);
    }
    QString url(const QString& path) const { return m_peer->url(path); }

private:
    QThread m_thread;
    QObject* m_anchor;
    FakePeer* m_peer = nullptr;
};

// Waits until condition holds without running this thread's events; false when the time ran out.
bool waitWithoutEvents(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The session token of an address of the proxy.
QByteArray tokenOf(const QString& address)
{
    return QUrl(address).path().section('/', 1, 1).toLatin1();
}

// A breach reported after the player has moved on to another item (a channel changed while the
// proxy failed the last one) fails nothing: the next item plays.
TEST_F(MediaPlayerTest, ALateBreachOfTheItemBeforeLeavesTheNextOneAlone)
{
    PeerOnItsThread server;
    server.run([](FakePeer* peer) {
        peer->on("/flood.m3u8", Reply::text(TestMedia::floodPlaylist(200000, "v.m3u8"), TestMedia::playlistType));
        peer->serveFiles("/media", TestMedia::folder());
    });
    ASSERT_TRUE(waitUntil([&] { return player->isEngineStarted(); }, kLong));
    player->setFrameSize(QSize(160, 90));
    MpvCallRecorder::clear();
    player->replaceCurrentItem(server.url("/flood.m3u8"));
    const QByteArray token = tokenOf(loadedAddress());
    ASSERT_FALSE(token.isEmpty());
    // The proxy fails the item and reports it, while this thread does not look.
    ASSERT_TRUE(waitWithoutEvents([&] { return !MediaProxy::instance()->breachOf(token).isEmpty(); }, kLong));
    statuses.clear();
    player->replaceCurrentItem(server.url("/media/" + TestMedia::vodPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->status() != MediaPlayer::Status::Unknown; }, kLong));
    EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay) << player->errorText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return player->frameNumber() >= 3; }, kLong));
    EXPECT_FALSE(statuses.contains(MediaPlayer::Status::Failed));
}

// A breach is why the item failed, whatever the engine made of its reading's end, even when the
// engine's failure reaches the player before the proxy's report does.
TEST_F(MediaPlayerTest, ABreachIsWhyTheItemFailedWhicheverReportComesFirst)
{
    PeerOnItsThread server;
    server.run([](FakePeer* peer) {
        peer->on("/flood.m3u8", Reply::text(TestMedia::floodPlaylist(200000, "v.m3u8"), TestMedia::playlistType));
    });
    ASSERT_TRUE(waitUntil([&] { return player->isEngineStarted(); }, kLong));
    MpvCallRecorder::clear();
    player->replaceCurrentItem(server.url("/flood.m3u8"));
    const QByteArray token = tokenOf(loadedAddress());
    ASSERT_FALSE(token.isEmpty());
    // The proxy fails the item and the engine ends it, while this thread does not look: the
    // engine's events were due before the proxy's report, and come first.
    ASSERT_TRUE(waitWithoutEvents(
        [&] { return !MediaProxy::instance()->breachOf(token).isEmpty() && MpvCallRecorder::lastEngineIdle(); },
        kLong));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    EXPECT_EQ(player->errorText(), EngineReadLimits::streamsRefused(0));
    EXPECT_EQ(statuses, QList<MediaPlayer::Status>{MediaPlayer::Status::Failed});
}

// An address that reaches the engine other than through a playlist the proxy gave it (here the
// segment of a DASH manifest, on a server of its own) is refused at the proxy: nothing reaches
// that server.
TEST_F(MediaPlayerTest, AnAddressTheProxyDidNotGiveIsNotRead)
{
    FakePeer elsewhere;
    elsewhere.serveFiles("/media", TestMedia::folder());
    const QByteArray manifest =
        "<?xml version=\"1.0\"?>\n"
        "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT3S\" "
        "minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
        "<Period><AdaptationSet mimeType=\"video/mp2t\"><Representation id=\"1\" bandwidth=\"100000\">"
        "<BaseURL>" + elsewhere.url("/media/vod/seg0.ts").toUtf8() + "</BaseURL>"
        "</Representation></AdaptationSet></Period></MPD>\n";
    peer.on("/manifest.mpd", Reply::text(manifest, "application/dash+xml"));
    player->replaceCurrentItem(peer.url("/manifest.mpd"));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    EXPECT_FALSE(peer.requestsTo("/manifest.mpd", "libmpv").isEmpty());
    waitUntil([] { return false; }, 1000);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// libmpv's loadfile has grown a positional argument (the index to insert at) before the options
// in later releases, where options given fourth would be read as that index. Items are loaded
// with named arguments, which both read alike: with the stand-ins reading loadfile as later
// releases do, remote and bundled items still play, with their options.
TEST_F(MediaPlayerTest, ItemsLoadWithNamedArgumentsAsLaterLibmpvReadsThem)
{
    struct LaterLoadfile
    {
        LaterLoadfile() { MpvCallRecorder::setLaterLoadfile(true); }
        ~LaterLoadfile() { MpvCallRecorder::setLaterLoadfile(false); }
    } later;
    player->setAllowedFileRoot(TestMedia::folder());
    const QString items[] = {mediaUrl(TestMedia::vodPath()), TestMedia::vodPlaylist()};
    for (const QString& item : items) {
        SCOPED_TRACE(item.toStdString());
        MpvCallRecorder::clear();
        player->replaceCurrentItem(item);
        player->play();
        waitUntil([&] { return player->status() != MediaPlayer::Status::Unknown; }, kLong);
        EXPECT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay) << player->errorText().toStdString();
        const QList<QVariant> loads = MpvCallRecorder::commands("loadfile");
        ASSERT_EQ(loads.size(), 1);
        ASSERT_EQ(loads.first().typeId(), QMetaType::QVariantMap);
        const QVariantMap load = loads.first().toMap();
        const QString url = load.value("url").toString();
        if (player->engineAddress().startsWith('/')) {
            EXPECT_EQ(url, player->engineAddress());
        } else {
            // A remote item reaches libmpv as an address of the program's proxy, which its http
            // requests name as their proxy too.
            const QString proxy = MediaProxy::instance()->address();
            EXPECT_TRUE(url.startsWith(proxy + '/')) << url.toStdString();
            EXPECT_TRUE(url.endsWith(".m3u8")) << url.toStdString();
            EXPECT_EQ(load.value("options").toMap().value("http-proxy").toString(), proxy);
        }
        EXPECT_EQ(load.value("flags").toString(), "replace");
        EXPECT_EQ(load.value("options").toMap().value("demuxer").toString(), "lavf");
    }
}

// A failed item stops the engine, also when the failure is the player's own and libmpv still
// plays the item before it: a live stream whose playlist libmpv fetches again and again until
// told to stop.
TEST_F(MediaPlayerTest, AFailedItemLeavesNothingPlayingInTheEngine)
{
    const QString live = "/media/" + TestMedia::livePath();
    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << player->errorText().toStdString();
    // Playing, the engine asks for the live playlist anew.
    ASSERT_TRUE(waitUntil([&] { return peer.requestsTo(live).size() >= 3; }, kLong));

    player->replaceCurrentItem(QStringLiteral("ftp://127.0.0.1/channel.ts"));
    EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
    // What the engine had under way before it heard of the failure comes in first.
    waitUntil([] { return false; }, 1500);
    const qsizetype requests = peer.requests().size();
    waitUntil([] { return false; }, 3000);
    EXPECT_EQ(peer.requests().size(), requests);
    EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
}

TEST_F(MediaPlayerTest, AFailedAddressRunsNoProgram)
{
    // Stand-ins for the downloaders a media engine may fall back to: each leaves a mark.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString mark = bin.path() + "/ran";
    for (const char* name : {"yt-dlp", "yt-dlp_x86", "youtube-dl"}) {
        QFile script(bin.path() + '/' + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$0\" >> '" + mark.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);

    peer.on("/page", Reply::html("<!DOCTYPE html><html><body><video src=a.mp4></video></body></html>"));
    player->replaceCurrentItem(peer.url("/page"));
    player->play();
    const bool failed = waitForStatus(MediaPlayer::Status::Failed);
    waitUntil([] { return false; }, 1000);
    qputenv("PATH", path);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(QFile::exists(mark));
}

TEST(MediaPlayerModuleTest, TheEngineIsMappedOnlyOnceAPlayerIsMade)
{
    if (ModuleLoader::isLoaded("media"))
        GTEST_SKIP() << "an earlier test of this process loaded the engine";
    EXPECT_FALSE(libraryMapped("libmpv.so"));
    EXPECT_FALSE(libraryMapped("libavcodec.so"));
    EXPECT_FALSE(libraryMapped("libyarro_media.so"));

    MediaPlayer player;
    ASSERT_TRUE(waitUntil([&] { return player.isEngineStarted(); }, 60000));
    EXPECT_TRUE(libraryMapped("libyarro_media.so"));
    EXPECT_TRUE(libraryMapped("libmpv.so"));
}

// The strongest difference between the colour channels of the picture (0: grey).
int colourfulness(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QColor c = image.pixelColor(x, y);
            most = std::max({most, std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()),
                             std::abs(c.red() - c.blue())});
        }
    }
    return most;
}

TEST_F(MediaPlayerTest, AVideoFilterChangesThePictureAndTakesCommandsWhilePlaying)
{
    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    surface.show();
    QList<bool> accepted;
    player->setVideoFilter("@look:lavfi=[hue=s=1]", nullptr, [&](bool ok) { accepted.append(ok); });
    EXPECT_EQ(player->videoFilter(), "@look:lavfi=[hue=s=1]");
    player->replaceCurrentItem(mediaUrl(TestMedia::livePath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface.framesRendered() >= 3; }, kLong));
    EXPECT_EQ(accepted, QList<bool>{true});
    EXPECT_GT(colourfulness(surface.currentFrame()), 60);
    EXPECT_EQ(player->videoSize(), QSize(160, 90));

    // The filter's saturation to none while playing: the picture turns grey.
    player->sendFilterCommand("look", "s", "0");
    EXPECT_TRUE(waitUntil([&] { return colourfulness(surface.currentFrame()) < 8; }, kLong));

    // A chain libmpv cannot make is refused and the picture goes on.
    player->setVideoFilter("@bad:no_such_filter", nullptr, [&](bool ok) { accepted.append(ok); });
    ASSERT_TRUE(waitUntil([&] { return accepted.size() == 2; }, kLong));
    EXPECT_EQ(accepted.last(), false);
    const quint64 before = surface.framesRendered();
    EXPECT_TRUE(waitUntil([&] { return surface.framesRendered() >= before + 3; }, kLong));

    // No chain while playing: the colour comes back.
    player->setVideoFilter("");
    EXPECT_TRUE(waitUntil([&] { return colourfulness(surface.currentFrame()) > 60; }, kLong));
}

// libmpv's threading rules, by the calls the engine makes: the main thread never waits for
// libmpv (no synchronous request, no blocking wait, no shutdown), the thread that renders makes
// no other libmpv call while it is the render thread, and a destroyed player's engine is shut
// down away from the main thread.
TEST_F(MediaPlayerTest, NoLibmpvCallBreaksItsThreadingRules)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    VideoSurface surface;
    surface.resize(160, 90);
    surface.setPlayer(player.get());
    surface.show();
    player->replaceCurrentItem(mediaUrl(TestMedia::vodPath()));
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface.framesRendered() >= 5; }, kLong));
    bool done = false;
    player->seek(0.5, nullptr, [&](bool) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, kLong));
    surface.resize(200, 120);
    player->pause();
    player->play();
    ASSERT_TRUE(waitUntil([&] { return surface.framesRendered() >= 10; }, kLong));
    player.reset();
    ASSERT_TRUE(waitUntil([] { return !MpvCallRecorder::threadsOf("mpv_terminate_destroy").empty(); }, kLong));

    const std::set<std::thread::id> renderThreads = MpvCallRecorder::threadsOf("mpv_render_context_render");
    ASSERT_FALSE(renderThreads.empty());
    EXPECT_FALSE(renderThreads.count(mainThread));
    EXPECT_FALSE(MpvCallRecorder::threadsOf("mpv_terminate_destroy").count(mainThread));
    EXPECT_TRUE(MpvCallRecorder::threadsOf("mpv_command_node_async").count(mainThread));
    for (const char* waits : {"mpv_get_property", "mpv_set_property", "mpv_command", "mpv_command_node",
                              "mpv_command_string", "mpv_wait_event blocking"})
        EXPECT_FALSE(MpvCallRecorder::threadsOf(waits).count(mainThread)) << waits;
    // While a thread renders, its only libmpv calls are render calls: until it frees the render
    // context (after which it shuts libmpv down, which makes calls of its own).
    for (const std::thread::id thread : renderThreads) {
        bool rendering = true;
        for (const MpvCallRecorder::Call& call : MpvCallRecorder::calls()) {
            if (call.thread != thread)
                continue;
            if (call.function == "mpv_render_context_free") {
                rendering = false;
            } else if (rendering) {
                EXPECT_TRUE(call.function.startsWith("mpv_render_context_")) << call.function.constData();
            }
        }
    }
}

}  // namespace
