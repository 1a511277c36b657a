// The playback screens' full-screen states on the desktop: the player's full view, the live
// player and the 360-degree screen make the window full screen, and Escape leaves each as its own
// back or close button does.
#include "LiveScreenFixture.h"
#include "PlayerFixture.h"

#include "FMGVideoPlayView.h"
#include "FullView.h"
#include "FullViewController.h"
#include "PlayerViewController.h"
#include "TestWidgets.h"
#include "YROiPhoneSportSecondVC.h"
#include "views/Button.h"
#include "window/Window.h"

#include <QTest>

// Drives the desktop full-screen behaviour of three playback screens: a tap, an opened player or a
// presentation makes the window full screen, then an Escape key click is sent to the window. Each
// case then checks for the state that the screen's own back or close button would leave. Events
// are flushed after every input because the screens react through the event loop, so checks made
// before flushEvents would see the old state. The two empty classes add nothing to PlayerTest and
// LiveScreenTest; they only name the suites.
class FullViewFullScreenTest : public PlayerTest
{
};

class LivePlayerFullScreenTest : public LiveScreenTest
{
};

TEST_F(FullViewFullScreenTest, TheFullViewFillsTheScreenAndEscapeGoesBackAsThePlayersBackButton)
{
    tap(view->fullScreenBtn());
    flushEvents();
    ASSERT_NE(host->presentedViewController(), nullptr);
    EXPECT_TRUE(window()->isFullScreen());
    // In full screen the player's view is moved into the presented container's view, and after
    // Escape it must be back in the host's column.
    EXPECT_EQ(view->parentWidget(), static_cast<QWidget*>(host->container->view()));

    QTest::keyClick(window(), Qt::Key_Escape);
    flushEvents();
    // The host logs each orientation switch it receives: true on entering the full view, then
    // false on leaving, so Escape must cause exactly one leaving switch.
    EXPECT_EQ(host->orientationCalls, (QList<bool>{true, false}));
    EXPECT_TRUE(view->backBtnSwitchOrientation()) << "the way the back button leaves";
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_EQ(view->parentWidget(), host->column);
    EXPECT_FALSE(window()->isFullScreen());
}

TEST_F(LivePlayerFullScreenTest, TheOpenLivePlayerFillsTheScreenAndEscapeClosesItAsItsBackButton)
{
    // Presenting the live screen alone must not make the window full screen; only opening its
    // player does.
    auto* screen = present(new YROiPhoneSportSecondVC);
    EXPECT_FALSE(window()->isFullScreen());
    screen->openPlayer(QStringLiteral("http://127.0.0.1:9/live.m3u8"));
    flushEvents();
    EXPECT_TRUE(window()->isFullScreen());

    QTest::keyClick(window(), Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(screen->fmVideoPlayer()->isVisible());
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_EQ(root->presentedViewController(), screen) << "the screen stays, as with the back button";
}

TEST_F(LivePlayerFullScreenTest, The360DegreeScreenFillsTheScreenAndEscapeClosesIt)
{
    // Presenting the 360-degree controller makes the window full screen with no tap.
    auto* vr = present(new PlayerViewController);
    EXPECT_TRUE(window()->isFullScreen());

    QTest::keyClick(window(), Qt::Key_Escape);
    // Closing runs through a timed transition, so the fixture clock is advanced by
    // ViewController::transitionMs before the presented controller is checked.
    advance(ViewController::transitionMs);
    flushEvents();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(window()->isFullScreen());
    // vr is only held, so Q_UNUSED silences the unused-variable warning.
    Q_UNUSED(vr);
}
