#include "Window.h"

#include "TestWait.h"
#include "YarroTest.h"

#include <QPaintEvent>

namespace {
// A child that notes when it has been painted.
class PaintedView : public QWidget
{
public:
    using QWidget::QWidget;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};
}

class WindowTest : public YarroTest
{
};

TEST_F(WindowTest, WorkWaitsForTheFirstPictureAndRunsOnce)
{
    Window window;
    auto* view = new PaintedView(&window);
    view->setGeometry(0, 0, 50, 50);
    int runs = 0;
    bool paintedFirst = false;
    window.afterFirstFrame([&] {
        ++runs;
        paintedFirst = view->painted;
    });
    window.makeKeyAndVisible();
    EXPECT_EQ(runs, 0) << "showing the window does not run the work";
    ASSERT_TRUE(waitUntil([&] { return runs > 0; }));
    EXPECT_TRUE(paintedFirst) << "the work ran before the window was painted";
    EXPECT_TRUE(window.hasShownFirstFrame());

    // Work given later is queued, never run inside the call; the wait's timer is gone.
    int later = 0;
    window.afterFirstFrame([&] { ++later; });
    EXPECT_EQ(later, 0);
    flushEvents();
    EXPECT_EQ(later, 1);
    advance(Window::firstFrameWaitMs);
    flushEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(later, 1);
}

TEST_F(WindowTest, AWindowWithoutAPictureRunsTheWorkAfterTheWait)
{
    Window window;
    int runs = 0;
    window.afterFirstFrame([&] { ++runs; });
    advance(Window::firstFrameWaitMs - 1);
    EXPECT_EQ(runs, 0);
    advance(1);
    EXPECT_EQ(runs, 1);
    // A picture that comes afterwards does not run it again.
    window.makeKeyAndVisible();
    flushEvents();
    EXPECT_EQ(runs, 1);
}
