// The player's controls and tool-bar timers, on the manual clock, without media.
#include "PlayerFixture.h"

#include "FullView.h"
#include "FullViewController.h"
#include "TestWidgets.h"
#include "time/ManualClock.h"
#include "time/Timer.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/ProgressView.h"
#include "views/Slider.h"
#include "views/ViewTag.h"

#include <QTest>
#include <QWindow>

#include <cmath>
#include <limits>

namespace {

// The view is given an address whose playlist the peer holds back: play and pause act on an item
// that is loading, and no picture, readiness or failure comes in between.
class FMGVideoPlayViewControlsTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        peer.hold(kLoading);
        view->setUrlString(peer.url(kLoading));
    }
    void TearDown() override
    {
        peer.stopHolding(kLoading);
        while (peer.heldCount(kLoading) > 0)
            peer.releaseHeld(kLoading);
        PlayerTest::TearDown();
    }

    static constexpr const char* kLoading = "/loading.m3u8";
};

double toolAlpha(FMGVideoPlayView* view)
{
    return FMGVideoPlayView::alphaOf(view->toolView());
}

double backAlpha(FMGVideoPlayView* view)
{
    return FMGVideoPlayView::alphaOf(view->backView());
}

TEST(FMGVideoPlayViewTextTest, TimeTextReadsMinutesAndSeconds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double current;
        std::optional<double> duration;
        const char* text;
    } cases[] = {
        {59.9, 120.0, "00:59/02:00"},
        {3725, 3725.0, "62:05/62:05"},
        {6000, 7200.0, "100:00/120:00"},
        {5, std::nullopt, "00:05/00:00"},  // live: no duration
        {0, 0.0, "00:00/00:00"},
        {-3, 10.0, "00:00/00:10"},
        {nan, nan, "00:00/00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FMGVideoPlayView::stringWithCurrentTime(c.current, c.duration), QString::fromUtf8(c.text))
            << c.current;
}

TEST(FMGVideoPlayViewTextTest, JumpsStayInsideTheItem)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double current;
        std::optional<double> duration;
        bool forward;
        double target;
    } cases[] = {
        {80, 100.0, true, 99},
        {10, 100.0, false, 0},
        {40, 100.0, false, 10},
        {10, 100.0, true, 40},
        {50, std::nullopt, true, 80},  // live: no end to stop at
        {10, std::nullopt, false, 0},  // live: never before the start
        {0.2, 0.5, true, 0},           // shorter than a second: not before the start
        {5, inf, true, 35},
        {5, -4.0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FMGVideoPlayView::jumpTarget(c.current, c.duration, c.forward), c.target)
            << c.current << (c.forward ? " +30" : " -30");
}

TEST(FMGVideoPlayViewTextTest, LeftColumnWidthFollowsTheScreenWidth)
{
    const std::pair<double, double> cases[] = {{480, 115}, {568, 125}, {667, 135}, {736, 145}, {1024, 145}};
    for (const auto& [width, column] : cases)
        EXPECT_EQ(FMGVideoPlayView::leftViewWidthFor(width), column) << width;
}

TEST_F(FMGVideoPlayViewControlsTest, MadeAsHostsMakeItTheBarsAreHiddenAndSized)
{
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(toolAlpha(view), 0.0);
    EXPECT_TRUE(view->backView()->isHidden());
    EXPECT_EQ(view->newSCREENW(), 667);
    EXPECT_DOUBLE_EQ(view->inlineWidth(), 667 - 135 - 1.5);
    EXPECT_EQ(view->animationImg()->frame(), view->inlineAnimationFrame());
    EXPECT_EQ(view->loadAnimation().size(), 13);
    EXPECT_FALSE(view->loadAnimation().first().isNull());
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_EQ(view->backView()->frame(), QRectF(0, 0, 667, 40));
    // No bullet comments until a host sets them up.
    EXPECT_EQ(view->danmakuView(), nullptr);
}

TEST_F(FMGVideoPlayViewControlsTest, TapShowsTheBarsAndTheyHideSixSecondsLater)
{
    tap(view);
    EXPECT_TRUE(view->isShowToolView());
    ASSERT_NE(view->tapTimer(), nullptr);
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_DOUBLE_EQ(toolAlpha(view), FMGVideoPlayView::barAlpha);
    EXPECT_DOUBLE_EQ(backAlpha(view), FMGVideoPlayView::barAlpha);

    advance(6000 - FMGVideoPlayView::fadeMs - 1);
    EXPECT_TRUE(view->isShowToolView());
    advance(1);
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(view->tapTimer(), nullptr);
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_EQ(toolAlpha(view), 0.0);
}

TEST_F(FMGVideoPlayViewControlsTest, ASecondTapHidesTheBarsAndCancelsTheAutoHide)
{
    view->tapAction();
    advance(2000);
    view->tapAction();
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(view->tapTimer(), nullptr);
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_EQ(toolAlpha(view), 0.0);
    // Nothing is left to toggle them later.
    advance(20000);
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(toolAlpha(view), 0.0);
}

TEST_F(FMGVideoPlayViewControlsTest, PlayWithTheBarsHiddenShowsThemAfterThreeSecondsAndHidesThemSixLater)
{
    view->playOrPause(view->playOrPauseBtn());
    EXPECT_TRUE(view->playOrPauseBtn()->isSelected());
    EXPECT_NE(view->showTimer(), nullptr);
    EXPECT_NE(view->progressTimer(), nullptr);
    advance(2999);
    EXPECT_FALSE(view->isShowToolView());
    advance(1);
    EXPECT_TRUE(view->isShowToolView());
    EXPECT_EQ(view->showTimer(), nullptr);
    EXPECT_EQ(view->showToolTime(), 0);
    advance(5999);
    EXPECT_TRUE(view->isShowToolView());
    advance(1);
    EXPECT_FALSE(view->isShowToolView());
}

TEST_F(FMGVideoPlayViewControlsTest, PlayWithTheBarsShownHidesThemAfterThreeSeconds)
{
    view->tapAction();
    view->playOrPause(view->playOrPauseBtn());
    // Play stops the pending auto-hide; the show timer toggles the bars instead.
    EXPECT_EQ(view->tapTimer(), nullptr);
    advance(3000);
    EXPECT_FALSE(view->isShowToolView());
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_EQ(toolAlpha(view), 0.0);
}

TEST_F(FMGVideoPlayViewControlsTest, PauseHoldsTheAutoHideBackUntilItIsLetGo)
{
    view->tapAction();
    view->playOrPause(view->playOrPauseBtn());  // play: auto-hide gone, show timer running
    advance(1000);
    view->tapAction();                          // hidden by hand
    view->tapAction();                          // shown again, auto-hide pending
    ASSERT_NE(view->tapTimer(), nullptr);
    view->playOrPause(view->playOrPauseBtn());  // pause
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_TRUE(view->isTapTimerFrozen());
    EXPECT_EQ(view->showTimer(), nullptr);
    EXPECT_EQ(view->progressTimer(), nullptr);
    advance(60000);
    EXPECT_TRUE(view->isShowToolView());

    view->stopTapTimer(false);
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(view->tapTimer(), nullptr);
}

TEST_F(FMGVideoPlayViewControlsTest, FreezingAndReleasingWithoutAPendingAutoHideDoesNothing)
{
    view->stopTapTimer(true);
    view->stopTapTimer(false);
    EXPECT_FALSE(view->isShowToolView());
    EXPECT_EQ(view->tapTimer(), nullptr);
}

TEST_F(FMGVideoPlayViewControlsTest, TheShowCountGoesOnFromWhereAPauseLeftIt)
{
    view->playOrPause(view->playOrPauseBtn());
    advance(2000);
    EXPECT_EQ(view->showToolTime(), 2);
    view->playOrPause(view->playOrPauseBtn());
    advance(10000);
    view->playOrPause(view->playOrPauseBtn());
    advance(1000);
    EXPECT_TRUE(view->isShowToolView());
    EXPECT_EQ(view->showToolTime(), 0);
}

TEST_F(FMGVideoPlayViewControlsTest, PauseWithoutASenderUnselectsTheButton)
{
    view->playOrPause(view->playOrPauseBtn());
    view->playOrPause(nullptr);
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_EQ(view->progressTimer(), nullptr);
    EXPECT_EQ(view->showTimer(), nullptr);
}

TEST_F(FMGVideoPlayViewControlsTest, HiddenBarsLetTouchesThroughToTheView)
{
    // The play button sits under the hidden tool bar: a touch there is a tap on the view.
    QWidget* button = view->playOrPauseBtn();
    tap(view, button->mapTo(view, button->rect().center()));
    EXPECT_FALSE(view->playOrPauseBtn()->isSelected());
    EXPECT_TRUE(view->isShowToolView());
    // Shown, the button takes it.
    tap(button);
    EXPECT_TRUE(view->playOrPauseBtn()->isSelected());
}

TEST_F(FMGVideoPlayViewControlsTest, AMouseMovedOverThePictureShowsTheBarsUntilItRests)
{
    QPoint at(200, 100);
    const auto moveBy = [&](int dx) {
        at += QPoint(dx, 0);
        QTest::mouseMove(view, at);
    };
    moveBy(5);
    EXPECT_TRUE(view->isShowToolView());
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_DOUBLE_EQ(toolAlpha(view), FMGVideoPlayView::barAlpha);
    EXPECT_DOUBLE_EQ(backAlpha(view), FMGVideoPlayView::barAlpha);
    // More moves keep them up (they do not toggle as taps do); the auto-hide counts from the last.
    advance(4000);
    moveBy(5);
    moveBy(5);
    EXPECT_TRUE(view->isShowToolView());
    advance(5999);
    EXPECT_TRUE(view->isShowToolView());
    advance(1);
    EXPECT_FALSE(view->isShowToolView());
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_EQ(toolAlpha(view), 0.0);

    // Moved to the full-screen button, the bars come and the click that follows reaches it.
    Button* toggle = view->fullScreenBtn();
    at = toggle->mapTo(view, toggle->rect().center()) - QPoint(3, 0);
    moveBy(3);
    EXPECT_TRUE(view->isShowToolView());
    tap(toggle);
    EXPECT_EQ(host->orientationCalls, QList<bool>{true});
}

TEST_F(FMGVideoPlayViewControlsTest, AMouseMoveLeavesAHeldBackAutoHideHeld)
{
    view->tapAction();
    view->stopTapTimer(true); // as a pause or a host's overlay holds it
    ASSERT_TRUE(view->isTapTimerFrozen());
    QTest::mouseMove(view, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(110, 100));
    EXPECT_TRUE(view->isTapTimerFrozen());
    advance(60000);
    EXPECT_TRUE(view->isShowToolView());
}

// A real mouse reaches the picture before it clicks there: the click that comes with the pointer,
// or soon after it while the bars it brought fade in, shows them and leaves them up; a click once
// they are in toggles them away as a tap does.
TEST_F(FMGVideoPlayViewControlsTest, AClickThatComesWithThePointerLeavesTheBarsItBroughtUp)
{
    QWindow* window = view->window()->windowHandle();
    const QPoint at(200, 100);
    const QPoint inWindow = view->mapTo(view->window(), at);
    const QPoint away(view->window()->width() - 3, view->window()->height() - 3);
    ASSERT_FALSE(frameIn(view, view->window()).contains(away));
    struct Case
    {
        const char* name;
        qint64 clickAfter; // since the pointer came
        bool staysShown;
    } cases[] = {
        {"with the pointer", -1, true},
        {"while fading in", FMGVideoPlayView::fadeMs - 1, true},
        {"once in", FMGVideoPlayView::fadeMs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(view->isShowToolView());
        QTest::mouseMove(window, away);
        if (c.clickAfter >= 0) {
            QTest::mouseMove(window, inWindow);
            EXPECT_TRUE(view->isShowToolView());
            advance(c.clickAfter);
        }
        // Without a move of its own, the window hands the click to the view as it is.
        click(view, at);
        EXPECT_EQ(view->isShowToolView(), c.staysShown);
        if (view->isShowToolView()) {
            // A second click where the pointer rests puts them away.
            advance(FMGVideoPlayView::fadeMs);
            click(view, at);
            EXPECT_FALSE(view->isShowToolView());
        }
        advance(FMGVideoPlayView::fadeMs);
    }
}

// Real clicks, which go to whatever takes touches where they land: the bars' controls take them
// for as long as the bars can be seen, fading in or out; once faded out, a click there is a tap on
// the picture. The pointer rests on the play button from one click to the next (a pointer moving
// there would bring the bars back), and a tap on the picture shows them.
TEST_F(FMGVideoPlayViewControlsTest, ClicksDuringTheFadeReachTheControlsThatCanBeSeen)
{
    Button* play = view->playOrPauseBtn();
    struct Case
    {
        const char* name;
        qint64 shownFor;   // since the tap that showed the bars
        bool buttonTakesIt;
    } cases[] = {
        {"fading in", FMGVideoPlayView::fadeMs / 10, true},
        {"shown", 3000, true},
        // The auto-hide starts the fade-out six seconds after the tap.
        {"fading out, a quarter in", 6000 + FMGVideoPlayView::fadeMs / 4, true},
        {"fading out, nearly gone", 6000 + FMGVideoPlayView::fadeMs * 9 / 10, true},
        {"faded out", 6000 + FMGVideoPlayView::fadeMs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(view->isShowToolView());
        tap(view);
        advance(c.shownFor);
        const bool wasSelected = play->isSelected();
        const bool wereShown = view->isShowToolView();
        const double alpha = FMGVideoPlayView::alphaOf(view->toolView());
        click(play);
        if (c.buttonTakesIt) {
            EXPECT_GT(alpha, 0.0);
            EXPECT_NE(play->isSelected(), wasSelected);
            EXPECT_EQ(view->isShowToolView(), wereShown);
            // Back as it was, and the bars let go.
            view->playOrPause(nullptr);
            view->hidden();
            if (view->isShowToolView())
                view->tapAction();
        } else {
            EXPECT_EQ(alpha, 0.0);
            EXPECT_EQ(play->isSelected(), wasSelected);
            EXPECT_TRUE(view->isShowToolView());
            view->tapAction();
        }
        view->removeTapTimer();
        view->removeShowTimer();
        advance(FMGVideoPlayView::fadeMs);
    }
}

TEST_F(FMGVideoPlayViewControlsTest, SwipesJumpWithTheirIndicators)
{
    const QPoint middle = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, middle + QPoint(60, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle - QPoint(60, 0));
    advance(FMGVideoPlayView::fadeMs / 2);
    EXPECT_GT(view->forwardImageView()->opacity(), 0.0);
    EXPECT_EQ(view->backImageView()->opacity(), 0.0);
    advance(FMGVideoPlayView::fadeMs);
    EXPECT_EQ(view->forwardImageView()->opacity(), 0.0);
    // A swipe is not a tap.
    EXPECT_FALSE(view->isShowToolView());

    QTest::mousePress(view, Qt::LeftButton, {}, middle - QPoint(60, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(60, 0));
    advance(FMGVideoPlayView::fadeMs / 2);
    EXPECT_GT(view->backImageView()->opacity(), 0.0);
    EXPECT_EQ(view->forwardImageView()->opacity(), 0.0);
}

TEST_F(FMGVideoPlayViewControlsTest, ToggleBackAndToggleAgainFollowTheFullScreenTable)
{
    Button* toggle = view->fullScreenBtn();
    struct Step
    {
        bool useToggle;
        bool selected;
        bool full;
        bool backFlag;
    } steps[] = {
        {true, true, true, false},    // enter by the toggle
        {false, true, false, true},   // leave by the back button: the toggle lags one step
        {true, true, true, false},    // one press enters again
        {true, false, false, false},  // and one leaves
    };
    for (const Step& step : steps) {
        if (step.useToggle)
            view->switchOrientation(toggle);
        else
            view->switchOrientationBtn();
        EXPECT_EQ(toggle->isSelected(), step.selected);
        EXPECT_EQ(view->isXuJifull(), step.full);
        EXPECT_EQ(view->backBtnSwitchOrientation(), step.backFlag);
        EXPECT_EQ(view->animationImg()->frame(),
                  step.full ? view->fullScreenAnimationFrame() : view->inlineAnimationFrame());
    }
    EXPECT_EQ(host->orientationCalls, (QList<bool>{true, false, true, false}));
}

// The hosts put their titles on the top bar from x 35 on: in full screen the back chevron ends
// before that.
TEST_F(FMGVideoPlayViewControlsTest, TheBackChevronEndsBeforeTheTitle)
{
    tap(view);
    tap(view->fullScreenBtn());
    ASSERT_FALSE(view->backView()->isHidden());
    Button* back = view->backButton();
    const QRect chevron = inkBounds(drawnAlone(back), [](const QColor& pixel) { return pixel.alpha() > 0; })
                              .translated(frameIn(back, view->backView()).topLeft());
    EXPECT_GE(chevron.height(), 15);
    EXPECT_GE(chevron.left(), 5);
    EXPECT_LT(chevron.right(), 35);
}

TEST_F(FMGVideoPlayViewControlsTest, TheHostMovesThePlayerIntoItsContainerAndBack)
{
    tap(view);
    tap(view->fullScreenBtn());
    ASSERT_NE(host->container, nullptr);
    EXPECT_EQ(view->parentWidget(), host->container->view());
    EXPECT_EQ(view->geometry(), host->container->view()->rect());
    EXPECT_FALSE(view->backView()->isHidden());
    EXPECT_EQ(host->container->supportedInterfaceOrientations(), unsigned(Orientation::Landscape));

    tap(view->backButton());
    flushEvents();
    EXPECT_EQ(view->parentWidget(), host->column);
    EXPECT_EQ(view->frame(), QRectF(0, 5, view->inlineWidth(), view->inlineHeight()));
    EXPECT_TRUE(view->backView()->isHidden());
    EXPECT_EQ(host->orientationCalls, (QList<bool>{true, false}));
}

TEST_F(FMGVideoPlayViewControlsTest, WithoutADelegateTheToggleOnlyFlipsItsState)
{
    view->setDelegate(nullptr);
    view->switchOrientation(view->fullScreenBtn());
    EXPECT_TRUE(view->isXuJifull());
    view->switchOrientationBtn();
    EXPECT_FALSE(view->isXuJifull());
    EXPECT_TRUE(host->orientationCalls.isEmpty());
}

TEST_F(FMGVideoPlayViewControlsTest, ADestroyedDelegateIsNotCalled)
{
    auto* other = new PlayerHost;
    other->player = view;
    view->setDelegate(other);
    delete other;
    view->switchOrientation(view->fullScreenBtn());
    EXPECT_TRUE(view->isXuJifull());
}

TEST_F(FMGVideoPlayViewControlsTest, OnlyTheMovieTypeAddsTheStationLogo)
{
    for (const char* type : {"", "tv", "Movie", "hot"})
        view->setPlayViewType(QString::fromLatin1(type));
    EXPECT_EQ(view->logoImageView(), nullptr);
    view->setPlayViewType(QStringLiteral("movie"));
    ASSERT_NE(view->logoImageView(), nullptr);
    EXPECT_EQ(view->logoImageView()->frame(), QRectF(20, 30, 54, 13.5));
    EXPECT_FALSE(view->logoImageView()->image().isNull());
}

TEST_F(FMGVideoPlayViewControlsTest, LiveModeHidesTheBufferBarAndPlacesTheAnimationForFullScreen)
{
    FMGVideoPlayView* live = FMGVideoPlayView::videoPlayView(host->column);
    live->isSetFullscreen(true);
    EXPECT_TRUE(live->isLivefull());
    EXPECT_TRUE(live->videoProgress()->isHidden());
    EXPECT_EQ(live->animationImg()->frame(), live->fullScreenAnimationFrame());
}

TEST_F(FMGVideoPlayViewControlsTest, TimersStopWithTheView)
{
    view->tapAction();
    view->playOrPause(view->playOrPauseBtn());
    view->tapAction();
    view->tapAction();
    ASSERT_GT(clock().pending(), 0u);
    delete view;
    view = nullptr;
    host->player = nullptr;
    flushEvents();
    EXPECT_EQ(clock().pending(), 0u);
    advance(10000);
}

} // namespace
