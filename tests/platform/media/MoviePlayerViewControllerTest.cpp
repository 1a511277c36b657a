/*
 * Tests MoviePlayerViewController presented over a root controller in the test window. A served
 * clip plays full screen to its end. Addresses that cannot play finish with an error and no
 * frames. The done button reports that the user left and dismisses the player. The fixture's
 * open() connects playbackDidFinish to the reasons list before presenting and preparing, so the
 * tests see every finish reason in the order it was emitted.
 */
#include "media/MoviePlayerViewController.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "window/Window.h"

#include <QPointer>

namespace {
// Real playback on a loaded machine: wait long, never assert how long it took.
constexpr int playbackWaitMs = 60000;
}

class MoviePlayerViewControllerTest : public YarroTest
{
protected:
    void SetUp() override
    {
        YarroTest::SetUp();
        MediaPlayer::setAudioOutput("null");
        root = new ViewController;
        window()->setRootViewController(root);
    }

    MoviePlayerViewController* open(const QUrl& url)
    {
        auto* player = new MoviePlayerViewController(url);
        // Connected before prepareToPlay, so a finish emitted during preparing or during the flush
        // that follows still lands in reasons.
        QObject::connect(player, &MoviePlayerViewController::playbackDidFinish,
                         [this](MoviePlayerViewController::FinishReason reason) { reasons << reason; });
        root->presentViewController(player, false);
        player->prepareToPlay();
        // Runs the events queued by presenting and preparing, so geometry and full-screen state
        // are settled when the caller checks them.
        flushEvents();
        return player;
    }

    FakePeer peer;
    ViewController* root = nullptr;
    // Collects every finish reason in order; a test that opens several players clears it before
    // each one.
    QList<MoviePlayerViewController::FinishReason> reasons;
};

TEST_F(MoviePlayerViewControllerTest, PlaysItsAddressToTheEndFullScreen)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    peer.serveFiles("/media", TestMedia::folder());
    auto* player = open(QUrl(peer.url("/media/" + TestMedia::vodPath())));
    EXPECT_EQ(player->geometry(), window()->canvas()->rect());
    EXPECT_TRUE(window()->isFullScreen());
    EXPECT_EQ(player->surface()->geometry(), player->rect());
    // Waiting for a rendered frame means the button title is checked while playback is running.
    ASSERT_TRUE(waitUntil([&] { return player->surface()->framesRendered() > 0; }, playbackWaitMs));
    EXPECT_EQ(player->playPauseButton()->title(), "❚❚");
    ASSERT_TRUE(waitUntil([&] { return !reasons.isEmpty(); }, playbackWaitMs));
    EXPECT_EQ(reasons, QList{MoviePlayerViewController::FinishReason::PlaybackEnded});
    EXPECT_EQ(player->playPauseButton()->title(), "▶");
    // Ending alone does not dismiss the player: it stays presented until someone who heard the
    // finish closes it.
    EXPECT_EQ(root->presentedViewController(), player) << "whoever hears of the end closes the player";
}

TEST_F(MoviePlayerViewControllerTest, AnAddressThatCannotPlayFinishesWithAnError)
{
    peer.on("/missing.m3u8", Reply::ofStatus(404));
    // Two addresses: a playlist the peer answers with 404, and a local file that is not media.
    for (const QUrl& url : {QUrl(peer.url("/missing.m3u8")), QUrl("file:///etc/hostname")}) {
        SCOPED_TRACE(url.toString().toStdString());
        reasons.clear();
        auto* player = open(url);
        ASSERT_TRUE(waitUntil([&] { return !reasons.isEmpty(); }, playbackWaitMs));
        EXPECT_EQ(reasons, QList{MoviePlayerViewController::FinishReason::PlaybackError});
        EXPECT_EQ(player->surface()->framesRendered(), 0u);
        // Dismissed before the next address, so each open presents onto a root with nothing
        // presented.
        root->dismissViewController(false);
        flushEvents();
    }
}

TEST_F(MoviePlayerViewControllerTest, DoneReportsTheUserLeftAndClosesThePlayer)
{
    // The reply is held back for 20 s, so the player is still loading when Done is tapped and the
    // only finish comes from the tap.
    peer.on("/slow.m3u8", Reply::text("#EXTM3U\n").withDelay(20000));
    // QPointer turns null once the controller is deleted, which is how the end of the dismissal is
    // seen.
    QPointer<MoviePlayerViewController> player = open(QUrl(peer.url("/slow.m3u8")));
    tap(player->doneButton());
    // Checked without waiting: the tap emits the finish at once.
    EXPECT_EQ(reasons, QList{MoviePlayerViewController::FinishReason::UserExited});
    EXPECT_TRUE(player->isBeingDismissed());
    advance(ViewController::transitionMs);
    flushEvents();
    EXPECT_TRUE(player.isNull());
}
