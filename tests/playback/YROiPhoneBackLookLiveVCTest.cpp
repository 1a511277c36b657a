// The catch-up placeholder screen: its layout, and the movie player it presents and dismisses
// when the movie finishes.
#include "YROiPhoneBackLookLiveVC.h"

#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/MoviePlayerViewController.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/Label.h"
#include "window/Screen.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QPointer>

class YROiPhoneBackLookLiveVCTest : public YarroTest
{
protected:
    // Runs once for the whole suite, before any test creates a player.
    static void SetUpTestSuite() { MediaPlayer::setAudioOutput(QStringLiteral("null")); }

    void SetUp() override
    {
        YarroTest::SetUp();
        opener = new ViewController;
        window()->setRootViewController(opener);
        screen = new YROiPhoneBackLookLiveVC;
        opener->presentViewController(screen, false);
        // Presenting is animated, so the test clock is moved on by one transition and each test
        // starts with the screen fully shown over opener.
        advance(ViewController::transitionMs);
    }

    ViewController* opener = nullptr;
    // A QPointer turns null when the screen is deleted, which lets the last test see that the back
    // button tore it down.
    QPointer<YROiPhoneBackLookLiveVC> screen;
};

TEST_F(YROiPhoneBackLookLiveVCTest, TheNoticeStandsFortyFourPointsBelowTheMiddleOfTheBackground)
{
    const QRectF bounds = Screen::bounds();
    const double w = bounds.width();
    const double h = bounds.height();
    EXPECT_EQ(screen->background()->frame(), QRectF(0, 44, w, h - 44));
    EXPECT_EQ(screen->noticeLabel()->text(), QStringLiteral("敬请期待"));
    EXPECT_EQ(screen->noticeLabel()->frame().size(), QSizeF(200, 20));
    // The notice sits on the background's middle, (44 + h) / 2 = h / 2 + 22; with h = 375 that is
    // 209.5.
    EXPECT_EQ(screen->noticeLabel()->frame().center(), QPointF(w / 2, h / 2 + 22));
    auto* title = screen->findChild<Label*>(QStringLiteral("titleLabel"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("回看"));
    EXPECT_EQ(title->frame(), QRectF(50, 12, w - 100, 20));
}

TEST_F(YROiPhoneBackLookLiveVCTest, AFinishedMovieGoesAndThePlaceholderStays)
{
    screen->openPlayer(QStringLiteral("https://127.0.0.1:9/movie.mp4"));
    advance(ViewController::transitionMs);
    QPointer<MoviePlayerViewController> movie = screen->player();
    ASSERT_TRUE(movie);
    EXPECT_EQ(screen->presentedViewController(), movie.data());
    EXPECT_TRUE(movie->shouldAutoplay());

    tap(movie->doneButton());
    advance(ViewController::transitionMs);
    // Pending events are processed so that the dismissed player can be deleted before the QPointer
    // is checked.
    flushEvents();
    EXPECT_TRUE(movie.isNull());
    ASSERT_TRUE(screen);
    EXPECT_EQ(opener->presentedViewController(), screen.data());

    tap(screen->backButton());
    advance(ViewController::transitionMs);
    flushEvents();
    EXPECT_TRUE(screen.isNull());
}

TEST_F(YROiPhoneBackLookLiveVCTest, AnAddressThatCannotPlayFinishesTheMovie)
{
    screen->openPlayer(QStringLiteral("ftp://127.0.0.1/movie.mp4"));
    QPointer<MoviePlayerViewController> movie = screen->player();
    ASSERT_TRUE(movie);
    // The refusal reaches the screen through queued events, later on a busy machine.
    EXPECT_TRUE(waitUntil([&] {
        // Each poll moves the clock on by one transition and drains events, so the dismissal can
        // finish between checks.
        advance(ViewController::transitionMs);
        flushEvents();
        return movie.isNull();
    }, 10000));
    EXPECT_TRUE(screen);
}
