/*
 * Tests PendulumView, a row of five balls with upside-down reflections in which the two outer
 * balls swing in turn on the test's manual clock. Layout depends on the frame and the type string,
 * and one cycle lasts 800 ms. The left ball goes out from 0 to 200 and back by 400, then the right
 * ball goes out by 600 and back by 800. The tests also cover stopping, restarting, teardown once
 * the view leaves its parent, the fade of the reflections in a rendered image, and where the
 * caption sits. The fixture's at() turns absolute times into clock advances.
 */
#include "PendulumView.h"
#include "YarroTest.h"
#include "time/Animation.h"
#include "time/ManualClock.h"
#include "views/Label.h"

#include <QPointer>

#include <numbers>

namespace {
// Rotation of an outer ball at full swing, in radians.
constexpr double quarter = std::numbers::pi / 2;

// Counts the running Animation objects parented directly to the view; a restart must never leave
// two of them running together.
int runningSwings(const PendulumView& view)
{
    int n = 0;
    for (Animation* a : view.findChildren<Animation*>(Qt::FindDirectChildrenOnly))
        n += a->isRunning() ? 1 : 0;
    return n;
}
} // namespace

class PendulumViewTest : public YarroTest
{
protected:
    // Moves the clock to an absolute time since the test started.
    void at(qint64 t)
    {
        // advance() takes a delta, so times passed in must not decrease; at(96) followed by
        // at(200) advances 104 ms.
        advance(t - m_now);
        m_now = t;
    }
    qint64 m_now = 0;
};

TEST_F(PendulumViewTest, LayoutOfBallsAndReflections)
{
    struct Case
    {
        QString vcType;
        double d;
    };
    // "web" moves the row down 64 points; an empty type and "game" leave it centred.
    for (const Case& c : {Case{"web", 64}, Case{"", 0}, Case{"game", 0}}) {
        PendulumView view(QRectF(0, 20, 375, 603), QColor::fromRgbF(0.47f, 0.6f, 0.89f), c.vcType);
        view.stopAnimating();
        ASSERT_EQ(view.balls().size(), 5);
        ASSERT_EQ(view.reflectionBalls().size(), 5);
        for (int i = 0; i < 5; ++i) {
            // Five 16-point balls make an 80-point row centred in the frame, e.g. the first x is
            // 187.5 - 40 = 147.5 and y is 301.5 - 8 = 293.5 before the shift.
            EXPECT_EQ(view.balls()[i]->frame(), QRectF(375 / 2.0 - 40 + 16 * i, 603 / 2.0 - 8 + c.d, 16, 16)) << i;
            const QRectF r = view.reflectionBalls()[i]->frame();
            // A reflection's top is 21 points below its ball's top, leaving a 5-point gap under
            // the 16-point ball.
            EXPECT_NEAR(r.y(), 603 / 2.0 + 13 + c.d, 1e-9);
            EXPECT_NEAR(r.x(), 375 / 2.0 - 40 + 16 * i, 1e-9);
            // A rotation of pi turns each reflection upside down.
            EXPECT_DOUBLE_EQ(view.reflectionBalls()[i]->rotation(), std::numbers::pi);
            const QColor colour = view.balls()[i]->backgroundColor();
            EXPECT_EQ(colour.alpha(), 255);
            EXPECT_LE(std::max({colour.red(), colour.green(), colour.blue()}), 254);
        }
        EXPECT_EQ(view.leftBall(), view.balls().first());
        EXPECT_EQ(view.rigthBall(), view.balls().last());
        // The middle reflection keeps ballColor unchanged.
        EXPECT_EQ(view.reflectionBalls()[2]->backgroundColor(), view.ballColor());
        // Thirty-two points is also how far an outer reflection slides sideways at full swing.
        EXPECT_FLOAT_EQ(view.offset(), 32);
    }
}

TEST_F(PendulumViewTest, TheOtherMakerUsesTheDefaultColour)
{
    PendulumView view(QRectF(0, 0, 200, 100), QString());
    EXPECT_EQ(view.ballColor(), QColor::fromRgbF(0.47f, 0.6f, 0.89f));
    EXPECT_TRUE(view.isAnimating());
}

TEST_F(PendulumViewTest, SwingTimingOnTheClock)
{
    // In a 200x100 frame the left ball rests at (60, 42): 100 - 40 and 50 - 8.
    PendulumView view(QRectF(0, 0, 200, 100), PendulumView::defaultBallColor(), "");
    EXPECT_TRUE(view.isAnimating());
    View* left = view.leftBall();
    View* right = view.rigthBall();
    const QPointF leftReflectionRest = view.leftReflectionBall()->position();
    const QPointF rightReflectionRest = view.rightReflectionBall()->position();
    at(0);
    EXPECT_EQ(left->rotation(), 0);
    at(96);
    // 96 ms is 48% of the 200 ms swing, so an eased-out ball is ahead of that share of the quarter
    // turn.
    EXPECT_GT(left->rotation(), 0.48 * quarter); // easing out: ahead of an even pace
    EXPECT_LT(left->rotation(), quarter);
    EXPECT_EQ(right->rotation(), 0);

    // The ball's centre (68, 50) sits 32 below a pivot at y 18, so a quarter turn moves its
    // top-left corner to (28, 10).
    at(200); // the left ball is out, hanging from a pivot 24 points above it
    EXPECT_DOUBLE_EQ(left->rotation(), quarter);
    EXPECT_NEAR(left->frame().x(), 60 - 32, 1e-9);
    EXPECT_NEAR(left->frame().y(), 42 - 32, 1e-9);
    // Reflections slide rather than rotate, by the offset.
    EXPECT_EQ(view.leftReflectionBall()->position(), leftReflectionRest - QPointF(32, 0));
    at(296);
    EXPECT_LT(left->rotation(), quarter);
    // 296 is 96 ms into the return swing.
    EXPECT_GT(left->rotation(), 0.48 * quarter); // easing in: slow to leave
    at(400);
    EXPECT_DOUBLE_EQ(left->rotation(), 0);
    EXPECT_EQ(view.leftReflectionBall()->position(), leftReflectionRest);
    EXPECT_EQ(left->frame(), QRectF(60, 42, 16, 16));
    EXPECT_EQ(right->rotation(), 0);
    // The right ball starts only after the left one is back, and its rotation is negative.
    at(416);
    EXPECT_LT(right->rotation(), 0); // out to the right, anticlockwise
    at(600);
    EXPECT_DOUBLE_EQ(right->rotation(), -quarter);
    EXPECT_EQ(view.rightReflectionBall()->position(), rightReflectionRest + QPointF(32, 0));
    at(800);
    EXPECT_DOUBLE_EQ(right->rotation(), 0);
    EXPECT_EQ(left->rotation(), 0);
    // 816 is 16 ms into the second 800 ms cycle.
    at(816);
    EXPECT_GT(left->rotation(), 0); // the next cycle
    // The three middle balls never move.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(view.balls()[i]->rotation(), 0);
}

// A stop during the left swing lets that ball finish its return by 400, and afterwards nothing
// stays scheduled on the clock.
TEST_F(PendulumViewTest, StoppingDuringTheLeftSwingLetsItReturnAndStartsNoOther)
{
    PendulumView view(QRectF(0, 0, 200, 100), PendulumView::defaultBallColor(), "");
    at(100);
    view.stopAnimating();
    EXPECT_FALSE(view.isAnimating());
    EXPECT_FALSE(view.shouldAnimate());
    at(200);
    EXPECT_DOUBLE_EQ(view.leftBall()->rotation(), quarter);
    at(400);
    EXPECT_DOUBLE_EQ(view.leftBall()->rotation(), 0);
    at(1200);
    EXPECT_EQ(view.rigthBall()->rotation(), 0);
    EXPECT_EQ(clock().pending(), 0u);
    EXPECT_FALSE(view.isSwinging());
}

TEST_F(PendulumViewTest, StartingTwiceRunsOneChain)
{
    PendulumView view(QRectF(0, 0, 200, 100), PendulumView::defaultBallColor(), "");
    at(50);
    view.startAnimating(); // already running
    at(100);
    view.stopAnimating();
    at(150);
    // At 150 the left swing begun at 0 is still under way, so the restart continues that chain
    // rather than starting a new one.
    view.startAnimating(); // the swing under way is still finishing: it carries on
    for (qint64 t = 150; t <= 1600; t += 16) {
        at(t);
        EXPECT_LE(runningSwings(view), 1) << "at " << t;
    }
    // Still on the original schedule: the right ball is out at 600 + 800k.
    at(2200);
    // 2200 is 600 + 2 * 800, so the stop and restart did not shift the schedule.
    EXPECT_DOUBLE_EQ(view.rigthBall()->rotation(), -quarter);
    EXPECT_EQ(view.leftBall()->rotation(), 0);
}

TEST_F(PendulumViewTest, RemovedFromItsParentItStopsAndGoes)
{
    QWidget page;
    QPointer<PendulumView> view = new PendulumView(QRectF(0, 20, 375, 603), PendulumView::defaultBallColor(), "web", &page);
    at(100);
    // Leaving the parent makes the view delete itself; deletion is deferred, hence the event flush
    // before the check.
    view->setParent(nullptr); // what the page does when loading ends
    flushEvents();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(clock().pending(), 0u);
    // Time moves on after deletion to show that nothing is left to fire against the view.
    at(2000);
}

TEST_F(PendulumViewTest, RemoveFromSuperviewDoesTheSame)
{
    QWidget page;
    QPointer<PendulumView> view = new PendulumView(QRectF(0, 0, 200, 100), PendulumView::defaultBallColor(), "", &page);
    at(300);
    view->removeFromSuperview();
    flushEvents();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(clock().pending(), 0u);
}

TEST_F(PendulumViewTest, ReflectionsFadeDownwards)
{
    QWidget page;
    page.resize(200, 100);
    page.setAutoFillBackground(true);
    // With white balls on a black page, a pixel's grey level measures the reflection's opacity
    // directly.
    page.setPalette(QPalette(Qt::black));
    auto* view = new PendulumView(QRectF(0, 0, 200, 100), QColor(255, 255, 255), "", &page);
    // Stopped so that every ball stays at rest while the page is grabbed.
    view->stopAnimating();
    page.show();
    const QImage image = page.grab().toImage();
    const QRectF r = view->reflectionBalls()[2]->frame(); // a middle one, never moving
    const int x = int(r.center().x());
    const int top = qGray(image.pixel(x, int(r.top()) + 1));
    const int lower = qGray(image.pixel(x, int(r.top()) + 12));
    EXPECT_GT(top, 20);   // faint
    EXPECT_LT(top, 70);   // at most a fifth of white
    EXPECT_LT(lower, 3);  // gone past 35 percent
}

TEST_F(PendulumViewTest, TheCaptionSitsAboveTheBalls)
{
    PendulumView view(QRectF(0, 0, 200, 100), PendulumView::defaultBallColor(), "");
    view.createWord();
    auto* word = view.findChild<Label*>("pendulumWord");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->text(), QStringLiteral(" 努力加载中···"));
    // An x of 60 centres the 100-wide label in 200, and its bottom at 38 lies 4 points above the
    // ball tops at 42.
    EXPECT_EQ(word->frame(), QRectF(60, 18, 100, 20));
}
