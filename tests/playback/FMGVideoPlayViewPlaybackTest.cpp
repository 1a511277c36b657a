// The player view against the loopback peer serving ffmpeg-made HLS streams. The media engine
// runs in real time (generous waits, no timing assertions); the player's own timers run on the
// manual clock.
#include "PlayerFixture.h"

#include "FullView.h"
#include "FullViewController.h"
#include "LiveHlsServer.h"
#include "LogCapture.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "media/VideoSurface.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "views/ProgressView.h"
#include "views/Slider.h"
#include "views/ViewTag.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FMGVideoPlayViewPlaybackTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
        peer.serveFiles("/media", TestMedia::folder());
    }

    QString vod() const { return mediaUrl(TestMedia::vodPath()); }
    QString silent() const { return mediaUrl(TestMedia::silentPath()); }
    QString live() const { return mediaUrl(TestMedia::livePath()); }

    // Frames keep arriving at the surface: the count grows by a few.
    bool framesKeepArriving()
    {
        const quint64 before = view->playerLayer()->framesRendered();
        return waitUntil([&] { return view->playerLayer()->framesRendered() >= before + 3; }, kLong);
    }
};

TEST_F(FMGVideoPlayViewPlaybackTest, AnEpisodeListMovesOnToTheNextEpisodeAndThenEnds)
{
    view->initPlayUrlWith({vod(), silent()}, 0);
    startPlaying(vod());
    EXPECT_TRUE(view->animationImg()->isAnimating());

    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    // Ready: the tick runs and the loading animation stops.
    EXPECT_NE(view->progressTimer(), nullptr);
    EXPECT_FALSE(view->animationImg()->isAnimating());

    // The time text follows the playing item until its last two seconds, where the view moves
    // on to the next address of the list and tells the host.
    ASSERT_TRUE(waitTicking([&] { return !host->playNoCalls.isEmpty(); }));
    EXPECT_EQ(host->playNoCalls, QList<qint64>{1});
    EXPECT_TRUE(view->timeLabel()->text().endsWith(QStringLiteral("/00:03")));
    EXPECT_NE(view->timeLabel()->text(), QStringLiteral("00:00/00:03"));
    EXPECT_EQ(view->currentPlayNo(), 1);
    EXPECT_EQ(view->urlString(), silent());
    EXPECT_EQ(view->player()->currentUrl(), QUrl(silent()));
    EXPECT_TRUE(view->isKeepPlay());
    EXPECT_TRUE(view->playOrPauseBtn()->isSelected());

    // The second episode is the last: it plays to its end, where the list ends.
    double furthest = 0;
    QObject::connect(view->player(), &MediaPlayer::currentTimeChanged, view,
                     [&](double seconds) { furthest = std::max(furthest, seconds); });
    ASSERT_TRUE(waitTicking([&] { return tag(view->progressSlider()) == 100; }));
    EXPECT_GT(furthest, 2.9);
    EXPECT_EQ(host->playNoCalls, QList<qint64>{1});
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_EQ(view->progressSlider()->value(), 0.0);
    EXPECT_EQ(view->progressTimer(), nullptr);
    EXPECT_EQ(view->showTimer(), nullptr);
    EXPECT_FALSE(view->player()->hasItem());
    EXPECT_EQ(view->player()->rate(), 0.0);
    EXPECT_FALSE(view->isShowingFailure());
    EXPECT_TRUE(peer.requestsTo("/media/" + TestMedia::silentPath()).size() > 0);
}

TEST_F(FMGVideoPlayViewPlaybackTest, WithoutAListTheItemEndsAndTheBarsStandUntilTheFirstTap)
{
    startPlaying(vod());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    // Let the show timer's own toggle pass, so the bars are hidden when the item ends.
    advance(3000);
    advance(6000 + FMGVideoPlayView::fadeMs);
    ASSERT_TRUE(waitTicking([&] { return tag(view->progressSlider()) == 100; }));
    EXPECT_TRUE(host->playNoCalls.isEmpty());
    EXPECT_EQ(FMGVideoPlayView::alphaOf(view->toolView()), FMGVideoPlayView::barAlpha);
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));

    // The first tap only clears the mark and starts the auto-hide, which hides the bars.
    view->tapAction();
    EXPECT_EQ(tag(view->progressSlider()), 20);
    EXPECT_EQ(FMGVideoPlayView::alphaOf(view->toolView()), FMGVideoPlayView::barAlpha);
    ASSERT_NE(view->tapTimer(), nullptr);
    advance(6000 + FMGVideoPlayView::fadeMs);
    EXPECT_EQ(FMGVideoPlayView::alphaOf(view->toolView()), 0.0);

    // A new address and play bring the view back to life.
    startPlaying(silent());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    EXPECT_TRUE(framesKeepArriving());
}

// The end of the list unloads the item; the play button loads the address that played last
// again and plays it from its start.
TEST_F(FMGVideoPlayViewPlaybackTest, PlayAfterTheEndOfTheListPlaysTheLastAddressAgain)
{
    startPlaying(vod());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    ASSERT_TRUE(waitTicking([&] { return !view->player()->hasItem(); }));
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    const qsizetype requests = peer.requestsTo("/media/" + TestMedia::vodPath()).size();

    view->playOrPause(view->playOrPauseBtn());
    EXPECT_TRUE(view->playOrPauseBtn()->isSelected());
    ASSERT_TRUE(view->player()->hasItem());
    EXPECT_EQ(view->player()->currentUrl(), QUrl(vod()));
    EXPECT_EQ(view->player()->rate(), 1.0);
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    EXPECT_LT(view->player()->currentTime(), 1.0);
    EXPECT_TRUE(framesKeepArriving());
    EXPECT_GT(peer.requestsTo("/media/" + TestMedia::vodPath()).size(), requests);
}

// A forgotten stream is gone for good, whether it played, was still loading or had failed: the
// view stands paused and empty, and neither its play button nor the automatic advance asks the
// peer for the stream or the next episode again.
TEST_F(FMGVideoPlayViewPlaybackTest, AForgottenStreamIsNeitherResumedNorAdvancedTo)
{
    enum class Stage { Playing, Loading, Failed };
    struct Case
    {
        const char* name;
        Stage stage;
    };
    const QList<Case> cases = {{"playing", Stage::Playing}, {"loading", Stage::Loading}, {"failed", Stage::Failed}};
    const QString held = QStringLiteral("/held.m3u8");
    peer.hold(held);
    peer.on("/missing.m3u8", Reply::ofStatus(404));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = c.stage == Stage::Playing  ? vod()
                                : c.stage == Stage::Loading ? peer.url(held)
                                                            : peer.url("/missing.m3u8");
        view->initPlayUrlWith({address, silent()}, 0);
        startPlaying(address);
        if (c.stage == Stage::Playing)
            ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
        else if (c.stage == Stage::Loading)
            // The engine's request, through the program's proxy.
            ASSERT_TRUE(waitUntil([&] { return peer.heldCount(held) == 1; }, kLong));
        else
            ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
        EXPECT_EQ(view->animationImg()->isAnimating(), c.stage == Stage::Loading);

        view->forgetStream();
        EXPECT_FALSE(view->player()->hasItem());
        EXPECT_EQ(view->player()->rate(), 0.0);
        EXPECT_TRUE(view->urlString().isEmpty());
        EXPECT_TRUE(view->playUrlArr().isEmpty());
        EXPECT_EQ(view->currentPlayNo(), 0);
        EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
        EXPECT_EQ(view->progressTimer(), nullptr);
        EXPECT_EQ(view->showTimer(), nullptr);
        EXPECT_FALSE(view->animationImg()->isAnimating());
        EXPECT_FALSE(view->isShowingFailure());
        EXPECT_EQ(view->progressSlider()->value(), 0.0);
        EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));

        // Playing it again would start with its playlist (segments asked for before the
        // unloading may still come in).
        const QString playlist = QUrl(address).path();
        const qsizetype requests = peer.requestsTo(playlist).size();
        const quint64 frames = view->playerLayer()->framesRendered();
        view->playOrPause(view->playOrPauseBtn());
        // Nothing to play: the button stays at play and the player stands.
        EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
        EXPECT_EQ(view->player()->rate(), 0.0);
        advance(5000);
        QTest::qWait(300);
        EXPECT_FALSE(view->player()->hasItem());
        EXPECT_EQ(peer.requestsTo(playlist).size(), requests);
        EXPECT_EQ(view->playerLayer()->framesRendered(), frames);
        EXPECT_TRUE(host->playNoCalls.isEmpty());
        EXPECT_EQ(view->showTimer(), nullptr);
        EXPECT_EQ(view->progressTimer(), nullptr);
    }
    // Let the held request go, to a view that no longer wants it.
    peer.stopHolding(held);
    while (peer.heldCount(held) > 0)
        peer.releaseHeld(held);
    QTest::qWait(300);
    EXPECT_FALSE(view->player()->hasItem());

    // A new address without a list plays to its end and stops there: the forgotten list has no
    // next episode to move on to.
    startPlaying(vod());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    ASSERT_TRUE(waitTicking([&] { return !view->player()->hasItem() || !host->playNoCalls.isEmpty(); }));
    EXPECT_TRUE(host->playNoCalls.isEmpty());
    EXPECT_EQ(view->urlString(), vod());
}

// A view that was given nothing to play has nothing to start.
TEST_F(FMGVideoPlayViewPlaybackTest, PlayWithNothingGivenLeavesTheButtonAtPlay)
{
    view->playOrPause(view->playOrPauseBtn());
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_EQ(view->player()->rate(), 0.0);
    EXPECT_FALSE(view->player()->hasItem());
    EXPECT_EQ(view->showTimer(), nullptr);
    EXPECT_EQ(view->progressTimer(), nullptr);
}

// An item that could not be loaded (the back end was away) leaves the button at play, and play
// loads it again once the back end is back: from its start, or from where it was asked to start.
TEST_F(FMGVideoPlayViewPlaybackTest, PlayTriesAFailedItemAgain)
{
    const struct
    {
        const char* name;
        double start;
    } cases[] = {{"from the start", 0}, {"from where it was asked to start", 20}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Not served yet: the peer answers 404.
        const QString prefix = QStringLiteral("/later%1").arg(++n);
        const QString address = peer.url(prefix + '/' + TestMedia::longPath());
        view->setUrlString(address, c.start);
        view->player()->play();
        view->playOrPauseBtn()->setSelected(true);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
        EXPECT_TRUE(view->isShowingFailure());
        EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
        EXPECT_EQ(view->player()->rate(), 0.0);

        peer.serveFiles(prefix, TestMedia::folder());
        view->playOrPause(view->playOrPauseBtn());
        EXPECT_TRUE(view->playOrPauseBtn()->isSelected());
        EXPECT_FALSE(view->isShowingFailure());
        EXPECT_EQ(view->player()->currentUrl(), QUrl(address));
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
        EXPECT_EQ(view->player()->rate(), 1.0);
        EXPECT_TRUE(framesKeepArriving());
        EXPECT_GE(view->player()->currentTime(), c.start);
        EXPECT_LT(view->player()->currentTime(), c.start + 15);
    }
}

// An item that failed part way through (a segment the server answers with a flood of variants
// fails it once the engine reads that far) plays on from where it stopped when play is pressed,
// not from its start.
TEST_F(FMGVideoPlayViewPlaybackTest, PlayResumesAnItemThatFailedPartWayFromWhereItStopped)
{
    const QString segment = QStringLiteral("/media/long/seg6.ts");
    QFile file(TestMedia::folder() + QStringLiteral("/long/seg6.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray media = file.readAll();
    bool healed = false;
    peer.on(segment, [&](const RecordedRequest&) {
        return healed ? Reply::text(media, "video/mp2t")
                      : Reply::text(TestMedia::floodPlaylist(200000, "flood.m3u8"), TestMedia::playlistType);
    });
    // The engine's read of the segment waits: the picture plays up to it and stands there.
    peer.hold(segment);
    startPlaying(mediaUrl(TestMedia::longPath()));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return peer.heldCount(segment) == 1 && view->player()->currentTime() > 4; }, kLong))
        << view->player()->currentTime();

    peer.stopHolding(segment);
    peer.releaseHeld(segment);
    ASSERT_NO_FATAL_FAILURE(expectFailureShown());
    const double stopped = view->player()->currentTime();
    ASSERT_GT(stopped, 4);
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());

    // The server is well again; play goes on where the picture stood.
    healed = true;
    view->playOrPause(view->playOrPauseBtn());
    EXPECT_TRUE(view->playOrPauseBtn()->isSelected());
    EXPECT_FALSE(view->isShowingFailure());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    EXPECT_TRUE(framesKeepArriving());
    EXPECT_GE(view->player()->currentTime(), stopped - 0.5);
    EXPECT_LT(view->player()->currentTime(), stopped + 15);
    EXPECT_GT(peer.requestsTo(segment).size(), 1);
}

// The failure text stands white on a dark box of its own: readable over the brightest picture a
// failed item can leave behind.
TEST_F(FMGVideoPlayViewPlaybackTest, TheFailureReadsWhiteOnDarkOverAWhitePicture)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString made = TestMedia::makeUncompressed(folder.filePath("white.mov"), QSize(160, 90), 25, "white");
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    peer.serveFiles("/white", folder.path());
    startPlaying(peer.url("/white/white.mov"));
    // The white picture painted where the failure text will stand.
    ASSERT_TRUE(waitUntil([&] {
        const QImage shown = shownInWindow(view);
        return !shown.isNull() && qGray(shown.pixel(shown.width() / 2, shown.height() / 2)) > 240;
    }, kLong));

    // The next item fails (the back end is away): the text stands over the picture the last one
    // left.
    peer.on("/away.m3u8", Reply::ofStatus(404));
    startPlaying(peer.url("/away.m3u8"));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::Failed));
    ASSERT_TRUE(view->isShowingFailure());
    const QImage box = shownInWindow(view->failureLabel());
    ASSERT_FALSE(box.isNull());
    int darkest = 255;
    int brightest = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            darkest = std::min(darkest, qGray(box.pixel(x, y)));
            brightest = std::max(brightest, qGray(box.pixel(x, y)));
        }
    // White text on a box dark enough for a contrast of more than 4.5 to 1.
    EXPECT_GT(brightest, 230);
    EXPECT_LT(darkest, 100);
    // The box is the text's, not the picture's: the picture beside it is still white.
    const QImage beside = shownInWindow(view);
    const QRect label = view->failureLabel()->geometry();
    const qreal ratio = view->window()->devicePixelRatioF();
    EXPECT_GT(qGray(beside.pixel(int(ratio * (label.left() - 10)), int(ratio * label.center().y()))), 240);
    EXPECT_LT(label.width(), view->width() / 2);
}

// Without ticks (the manual clock stands) an item plays to its very end. An item shorter than two
// seconds then goes back to its start, loaded and paused; a longer one (the last of its list, or
// one without a list) ends the list.
TEST_F(FMGVideoPlayViewPlaybackTest, AnItemThatIsNotTickedPlaysToItsEnd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString made = TestMedia::makeClip(folder.filePath("short.ts"), 30);  // 1.2 s
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    peer.serveFiles("/short", folder.path());
    const struct
    {
        const char* name;
        QString address;
        bool endsTheList;
    } cases[] = {{"shorter than two seconds", peer.url("/short/short.ts"), false}, {"three seconds", silent(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startPlaying(c.address);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
        double furthest = 0;
        const QMetaObject::Connection watch = QObject::connect(
            view->player(), &MediaPlayer::currentTimeChanged, view,
            [&](double seconds) { furthest = std::max(furthest, seconds); });
        const double duration = *view->player()->duration();
        ASSERT_TRUE(waitUntil([&] { return !view->playOrPauseBtn()->isSelected(); }, kLong));
        QObject::disconnect(watch);
        EXPECT_GT(furthest, duration - 0.1);
        EXPECT_EQ(view->progressSlider()->value(), 0.0);
        EXPECT_LT(view->player()->currentTime(), 0.5);
        EXPECT_EQ(view->player()->hasItem(), !c.endsTheList);
        EXPECT_EQ(tag(view->progressSlider()) == 100, c.endsTheList);
        if (c.endsTheList) {
            EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));
        }
    }
}

// A movie (no list) plays to its last frame: the tick two whole seconds before its end changes
// nothing, and at its end the view shows the end of the list, play included after a replay. The
// item stands paused where each step puts it, so only the tick moves.
TEST_F(FMGVideoPlayViewPlaybackTest, AMovieIsPlayedToItsLastFrameThenEnds)
{
    startPlaying(mediaUrl(TestMedia::longPath()));
    for (const char* round : {"first", "replay"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
        ASSERT_TRUE(view->player()->duration().has_value());
        const double duration = *view->player()->duration();
        ASSERT_NEAR(duration, 60.0, 0.5);
        view->player()->pause();  // the tick goes on
        const auto standAt = [&](double seconds) {
            bool done = false;
            view->player()->seek(seconds, nullptr, [&](bool finished) { done = finished; });
            return waitUntil([&] { return done; }, kLong);
        };

        ASSERT_TRUE(standAt(58.2));
        advance(1000);
        ASSERT_TRUE(view->player()->hasItem());
        EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:58/01:00"));

        double furthest = 0;
        const QMetaObject::Connection watch = QObject::connect(
            view->player(), &MediaPlayer::currentTimeChanged, view,
            [&](double seconds) { furthest = std::max(furthest, seconds); });
        view->player()->play();
        ASSERT_TRUE(waitTicking([&] { return !view->player()->hasItem(); }));
        QObject::disconnect(watch);
        // Its last frame stands 1/25 s before its end.
        EXPECT_GT(furthest, duration - 0.1);
        EXPECT_EQ(tag(view->progressSlider()), 100);
        EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));
        EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
        EXPECT_EQ(view->progressTimer(), nullptr);
        EXPECT_TRUE(host->playNoCalls.isEmpty());

        // Play starts the movie again from its start.
        view->playOrPause(view->playOrPauseBtn());
        ASSERT_TRUE(view->player()->hasItem());
    }
}

struct BadStream
{
    const char* name;
    Reply reply;
};

// Test names in listings carry the case's name rather than its bytes.
void PrintTo(const BadStream& stream, std::ostream* out)
{
    *out << stream.name;
}

class FMGVideoPlayViewFailedStreamTest : public FMGVideoPlayViewPlaybackTest, public ::testing::WithParamInterface<BadStream>
{
};

TEST_P(FMGVideoPlayViewFailedStreamTest, StopsTheLoadingAnimationAndShowsTheFailure)
{
    peer.on("/bad.m3u8", GetParam().reply);
    startPlaying(peer.url("/bad.m3u8"));
    EXPECT_TRUE(view->animationImg()->isAnimating());
    ASSERT_NO_FATAL_FAILURE(expectFailureShown());
    EXPECT_EQ(view->progressTimer(), nullptr);
    // Pressing play and jumping on a failed item change nothing for the worse.
    view->playOrPause(view->playOrPauseBtn());
    view->swipeAction();
    view->swipeRight();
    advance(5000);
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:00"));

    // The next address takes the failure away.
    startPlaying(vod());
    EXPECT_FALSE(view->isShowingFailure());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    EXPECT_FALSE(view->isShowingFailure());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FMGVideoPlayViewFailedStreamTest,
    ::testing::Values(BadStream{"NotFound", Reply::ofStatus(404)},
                      BadStream{"HtmlPage", Reply::html("<!DOCTYPE html><html><body><p>Welcome</p></body></html>")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FMGVideoPlayViewPlaybackTest, AddressesOfOtherSchemesAreRefused)
{
    const char* addresses[] = {
        "file:///etc/passwd", "/etc/passwd", "ftp://127.0.0.1/a.m3u8", "rtmp://127.0.0.1/live",
        "javascript:alert(1)", "", "not an address", "data:text/plain,hello",
    };
    for (const char* address : addresses) {
        startPlaying(QString::fromUtf8(address));
        EXPECT_EQ(view->player()->status(), MediaPlayer::Status::Failed) << address;
        EXPECT_TRUE(view->player()->engineAddress().isEmpty()) << address;
        EXPECT_TRUE(view->isShowingFailure()) << address;
        EXPECT_FALSE(view->animationImg()->isAnimating()) << address;
    }
    EXPECT_TRUE(peer.requests().isEmpty());
    // An episode list of such addresses fails each one without harm.
    view->initPlayUrlWith({QStringLiteral("ftp://x/1"), QString()}, 0);
    view->updateProgressInfo();
    advance(3000);
}

TEST_F(FMGVideoPlayViewPlaybackTest, ALiveStreamPlaysWithAnUnknownDurationAndNeverMovesOn)
{
    FMGVideoPlayView* liveView = FMGVideoPlayView::videoPlayView(host->column);
    liveView->isSetFullscreen(true);
    liveView->showToolView(false);
    liveView->initPlayUrlWith({live(), vod()}, 0);
    liveView->setUrlString(live());
    liveView->player()->play();
    ASSERT_TRUE(waitUntil([&] { return liveView->player()->status() == MediaPlayer::Status::ReadyToPlay; }, kLong))
        << liveView->player()->errorText().toStdString();
    EXPECT_FALSE(liveView->player()->duration().has_value());

    QString firstText;
    ASSERT_TRUE(waitTicking([&] {
        const QString text = liveView->timeLabel()->text();
        if (firstText.isEmpty())
            firstText = text;
        return text != firstText;
    }));
    EXPECT_TRUE(liveView->timeLabel()->text().endsWith(QStringLiteral("/00:00")));
    EXPECT_EQ(liveView->progressSlider()->value(), 0.0);
    EXPECT_EQ(liveView->currentPlayNo(), 0);
    EXPECT_EQ(liveView->urlString(), live());
    EXPECT_TRUE(liveView->videoProgress()->isHidden());
    EXPECT_EQ(liveView->videoProgress()->progress(), 0.0);

    // Jumps and the slider on a live stream: forward without an end, back not before the start,
    // and the slider has nowhere to go.
    liveView->swipeAction();
    liveView->swipeRight();
    liveView->progressSlider()->setValue(0.5);
    liveView->sliderValueChange();
    EXPECT_EQ(liveView->timeLabel()->text(), QStringLiteral("00:00/00:00"));
    liveView->slider();
    advance(3000);
    EXPECT_EQ(liveView->player()->status(), MediaPlayer::Status::ReadyToPlay);
}

// A live channel whose stream's clock jumps at each discontinuity, as a broadcast's breaks and an
// encoder's restarts make it: a window of four one-second segments that moves on with real time
// over a loop of three-second pieces, each piece's clock starting where the case says. The
// player's time jumps with the clock; the time text counts on by the time played, at most a
// second and a half a tick, never by the jump.
TEST_F(FMGVideoPlayViewPlaybackTest, ALiveChannelsTimeCountsOnThroughTheJumpsOfItsStreamsClock)
{
    const struct
    {
        const char* name;
        // The folders whose segments the loop plays in turn, with their clocks' starts.
        QList<QByteArray> pieces;
        bool leapsForward;
    } cases[] = {
        {"the clock starts again", {"vod"}, false},
        {"the clock leaps an hour forward and back", {"vod", "leap"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer since;
        since.start();
        const QList<QByteArray> pieces = c.pieces;
        peer.on("/loop.m3u8", [&since, pieces](const RecordedRequest&) {
            const qint64 first = since.elapsed() / 1000;
            QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:"
                              + QByteArray::number(first) + "\n#EXT-X-DISCONTINUITY-SEQUENCE:"
                              + QByteArray::number(first / 3) + "\n";
            for (qint64 sequence = first; sequence < first + 4; ++sequence) {
                if (sequence % 3 == 0 && sequence > first)
                    text += "#EXT-X-DISCONTINUITY\n";
                text += "#EXTINF:1.0,\n/media/" + pieces.at((sequence / 3) % pieces.size()) + "/seg"
                        + QByteArray::number(sequence % 3) + ".ts\n";
            }
            return Reply::text(text, TestMedia::playlistType);
        });
        FMGVideoPlayView* liveView = FMGVideoPlayView::videoPlayView(host->column);
        liveView->isSetFullscreen(true);
        liveView->showToolView(false);
        liveView->setUrlString(peer.url("/loop.m3u8"));
        liveView->player()->play();
        ASSERT_TRUE(waitUntil([&] { return liveView->player()->status() == MediaPlayer::Status::ReadyToPlay; }, kLong))
            << liveView->player()->errorText().toStdString();
        liveView->addProgressTimer();

        // The tick once a quarter of a second of real time.
        double highest = 0;
        double lowest = liveView->player()->currentTime();
        bool playerFellBack = false;
        bool playerLeapt = false;
        int shown = 0;
        QStringList texts;
        for (int tick = 0; tick < 400 && !(playerFellBack && (playerLeapt || !c.leapsForward) && shown >= 6); ++tick) {
            waitUntil([] { return false; }, 250);
            advance(1000);
            const double time = liveView->player()->currentTime();
            playerFellBack = playerFellBack || time < highest - 0.5;
            playerLeapt = playerLeapt || time > lowest + 1000;
            highest = std::max(highest, time);
            lowest = std::min(lowest, time);
            const QString text = liveView->timeLabel()->text();
            if (texts.isEmpty() || texts.last() != text)
                texts << text;
            ASSERT_TRUE(text.endsWith("/00:00")) << text.toStdString();
            const int seconds = text.left(2).toInt() * 60 + text.mid(3, 2).toInt();
            ASSERT_GE(seconds, shown) << texts.join(", ").toStdString();
            if (tick > 0) {
                ASSERT_LE(seconds, shown + 2) << texts.join(", ").toStdString();
            }
            shown = seconds;
        }
        EXPECT_TRUE(playerFellBack) << "the stream's clock never started again";
        EXPECT_EQ(playerLeapt, c.leapsForward);
        EXPECT_GE(shown, 6) << texts.join(", ").toStdString();
        delete liveView;
    }
}

// A live channel whose stream server goes away for a while: the view shows that it waits (the
// loading animation, the button still at pause), not a picture frozen at "playing"; pause and play
// stop and start the wait; and the channel plays on by itself once the server is back, its time
// counting on.
TEST_F(FMGVideoPlayViewPlaybackTest, ALiveChannelWaitsWhileItsServerIsAwayAndPlaysOnByItself)
{
    LiveHlsServer server;
    FMGVideoPlayView* liveView = FMGVideoPlayView::videoPlayView(host->column);
    liveView->isSetFullscreen(true);
    liveView->showToolView(false);
    liveView->show();
    liveView->setUrlString(server.playlistUrl());
    liveView->player()->play();
    liveView->playOrPauseBtn()->setSelected(true);
    ASSERT_TRUE(waitUntil([&] { return liveView->player()->status() == MediaPlayer::Status::ReadyToPlay; }, kLong))
        << liveView->player()->errorText().toStdString();
    EXPECT_FALSE(liveView->animationImg()->isAnimating());
    ASSERT_TRUE(waitTicking([&] { return liveView->timeLabel()->text() != QStringLiteral("00:00/00:00"); }));

    server.goAway();
    ASSERT_TRUE(waitUntil([&] { return liveView->player()->isRecoveringLiveStream(); }, kLong));
    EXPECT_TRUE(liveView->animationImg()->isAnimating());
    EXPECT_TRUE(liveView->playOrPauseBtn()->isSelected());
    EXPECT_FALSE(liveView->isShowingFailure());

    // Paused, nothing is awaited; played again, the wait shows again.
    liveView->playOrPause(liveView->playOrPauseBtn());
    EXPECT_FALSE(liveView->animationImg()->isAnimating());
    liveView->playOrPause(liveView->playOrPauseBtn());
    EXPECT_TRUE(liveView->playOrPauseBtn()->isSelected());
    EXPECT_TRUE(liveView->animationImg()->isAnimating());
    advance(1000);
    EXPECT_TRUE(liveView->animationImg()->isAnimating());
    const QString text = liveView->timeLabel()->text();

    // The next attempt comes within the longest wait between two.
    server.comeBack();
    const quint64 frames = liveView->playerLayer()->framesRendered();
    advance(liveView->player()->liveRecovery().longestRetryMs);
    ASSERT_TRUE(waitUntil([&] { return liveView->playerLayer()->framesRendered() > frames + 25; }, kLong));
    EXPECT_FALSE(liveView->player()->isRecoveringLiveStream());
    EXPECT_FALSE(liveView->animationImg()->isAnimating());
    EXPECT_TRUE(liveView->playOrPauseBtn()->isSelected());
    EXPECT_FALSE(liveView->isShowingFailure());
    EXPECT_TRUE(waitTicking([&] { return liveView->timeLabel()->text() != text; }));
    delete liveView;
}

TEST_F(FMGVideoPlayViewPlaybackTest, TheOnceASecondTickWritesNoDebugLineUnlessItsOwnRuleAsks)
{
    LogCapture log; // the program's debug lines on, as with --verbose
    startPlaying(live());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    ASSERT_NE(view->progressTimer(), nullptr);
    advance(3000);
    ASSERT_NE(view->progressTimer(), nullptr);
    EXPECT_FALSE(log.text().contains(QStringLiteral("----时间"))) << log.text().toStdString();

    // The lines are there for whoever turns their category on.
    QLoggingCategory::setFilterRules(QStringLiteral("yarro.debug=true\nyarro.tick.debug=true"));
    advance(1000);
    EXPECT_TRUE(log.text().contains(QStringLiteral("----时间:0=====:"))) << log.text().toStdString();
}

TEST_F(FMGVideoPlayViewPlaybackTest, JumpsGoToTheEndLessASecondAndBackToTheStart)
{
    startPlaying(silent());
    view->playOrPause(view->playOrPauseBtn());  // paused
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    const double duration = *view->player()->duration();

    view->swipeAction();
    ASSERT_TRUE(waitUntil([&] { return view->player()->currentTime() > 1.0; }, kLong));
    EXPECT_NEAR(view->player()->currentTime(), duration - 1, 0.1);

    view->swipeRight();
    ASSERT_TRUE(waitUntil([&] { return view->player()->currentTime() < 0.5; }, kLong));
    EXPECT_NEAR(view->player()->currentTime(), 0, 0.1);
}

TEST_F(FMGVideoPlayViewPlaybackTest, TheSliderStopsTheTickWhileDraggedAndSeeksOnRelease)
{
    startPlaying(vod());
    view->playOrPause(view->playOrPauseBtn());  // paused
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    view->tapAction();  // the bars shown, so the slider takes the touches
    Slider* slider = view->progressSlider();
    const int y = slider->height() / 2;
    const int middle = slider->width() / 2;

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(middle, y));
    EXPECT_TRUE(slider->isTracking());
    // The change restarts the tick and the show timer; the time text shows the place.
    EXPECT_NE(view->progressTimer(), nullptr);
    EXPECT_NE(view->showTimer(), nullptr);
    EXPECT_NEAR(slider->value(), 0.5, 0.05);
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:01/00:03"));

    // At the far end the slider goes back to the start.
    QTest::mouseMove(slider, QPoint(slider->width() + 20, y));
    EXPECT_EQ(slider->value(), 0.0);
    EXPECT_EQ(view->timeLabel()->text(), QStringLiteral("00:00/00:03"));

    QTest::mouseMove(slider, QPoint(middle, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(middle, y));
    EXPECT_FALSE(slider->isTracking());
    EXPECT_NE(view->progressTimer(), nullptr);
    const double target = *view->player()->duration() * slider->value();
    ASSERT_TRUE(waitUntil([&] { return view->player()->currentTime() > 0.5; }, kLong));
    EXPECT_NEAR(view->player()->currentTime(), target, 0.1);
}

TEST_F(FMGVideoPlayViewPlaybackTest, TheSameItemKeepsPlayingInFullScreenAndBack)
{
    startPlaying(vod());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    const quint64 item = view->player()->itemId();
    VideoSurface* surface = view->playerLayer();
    // The item is short: each step starts it again from the start.
    auto replay = [&] {
        view->player()->seek(0);
        view->player()->play();
    };
    ASSERT_TRUE(framesKeepArriving());

    view->switchOrientation(view->fullScreenBtn());
    ASSERT_NE(host->container, nullptr);
    ASSERT_EQ(view->parentWidget(), host->container->view());
    replay();
    EXPECT_TRUE(framesKeepArriving());
    EXPECT_EQ(surface->size(), host->container->view()->size());

    view->switchOrientationBtn();
    flushEvents();  // the container goes
    ASSERT_EQ(view->parentWidget(), host->column);
    replay();
    EXPECT_TRUE(framesKeepArriving());
    EXPECT_EQ(view->player()->itemId(), item);
    EXPECT_EQ(view->playerLayer(), surface);
    EXPECT_EQ(surface->size(), view->size());

    // The tick goes on after the container is gone.
    ASSERT_NE(view->progressTimer(), nullptr);
    EXPECT_TRUE(view->progressTimer()->isActive());
}

TEST_F(FMGVideoPlayViewPlaybackTest, AViewDestroyedWhilePlayingLeavesNothingBehind)
{
    startPlaying(vod());
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    view->tapAction();
    view->playOrPause(view->playOrPauseBtn());
    view->playOrPause(view->playOrPauseBtn());
    delete view;
    view = nullptr;
    host->player = nullptr;
    advance(10000);
    waitUntil([] { return false; }, 300);
}

// The tick moves on to the next episode once the whole seconds played reach the item's whole
// seconds less two, and not before.
TEST_F(FMGVideoPlayViewPlaybackTest, TheNextEpisodeStartsTwoSecondsBeforeTheEnd)
{
    view->initPlayUrlWith({vod(), silent()}, 0);
    startPlaying(vod());
    view->playOrPause(view->playOrPauseBtn());  // paused where each step puts it
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay));
    ASSERT_GE(*view->player()->duration(), 3.0);  // 3 whole seconds
    ASSERT_LT(*view->player()->duration(), 4.0);

    const struct
    {
        double at;
        bool movesOn;
    } steps[] = {{0.9, false}, {1.1, true}};
    for (const auto& step : steps) {
        bool done = false;
        view->player()->seek(step.at, nullptr, [&](bool finished) { done = finished; });
        ASSERT_TRUE(waitUntil([&] { return done; }, kLong)) << step.at;
        view->updateProgressInfo();
        EXPECT_EQ(host->playNoCalls, step.movesOn ? QList<qint64>{1} : QList<qint64>{}) << step.at;
    }
    EXPECT_EQ(view->urlString(), silent());
}

// The buffer bar shows the share of the item that is loaded: the peer holds the last of three
// one-second segments back, so the loaded span stops short of the end.
TEST_F(FMGVideoPlayViewPlaybackTest, TheBufferBarShowsTheLoadedShareOfTheItem)
{
    const QString playlist = QStringLiteral(
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
        "#EXT-X-PLAYLIST-TYPE:VOD\n"
        "#EXTINF:1.000000,\n%1/media/vod/seg0.ts\n#EXTINF:1.000000,\n%1/media/vod/seg1.ts\n"
        "#EXTINF:1.000000,\n%1/held/seg2.ts\n#EXT-X-ENDLIST\n").arg(peer.url());
    const double seconds = 3.0;
    peer.on("/held.m3u8", Reply::text(playlist.toUtf8(), "application/vnd.apple.mpegurl"));
    peer.on("/held/seg2.ts", Reply::ofStatus(404).withDelay(120000));
    startPlaying(peer.url("/held.m3u8"));
    ASSERT_TRUE(waitForStatus(MediaPlayer::Status::ReadyToPlay)) << view->player()->errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return !peer.requestsTo("/held/seg2.ts").isEmpty() && view->availableDuration() > 0.9;
    }, kLong));
    waitUntil([] { return false; }, 300);
    const double loaded = view->availableDuration();
    EXPECT_LT(loaded, seconds - 0.5);
    EXPECT_NEAR(view->videoProgress()->progress(), loaded / seconds, 0.02);
}

} // namespace
