#include "window/Window.h"

#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "window/DisplayScale.h"
#include "window/ViewController.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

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

// A screen with a button, and a full-screen state it leaves with that button.
class ButtonScreen : public ViewController
{
public:
    explicit ButtonScreen(unsigned orientations = Orientation::Landscape)
        : m_orientations(orientations)
    {
        button = new Button(this);
        button->setGeometry(100, 300, 200, 40);
        button->setTapAction([this] {
            ++taps;
            setFullScreenState(false);
        });
    }
    unsigned supportedInterfaceOrientations() const override { return m_orientations; }
    void enterFullScreen()
    {
        setFullScreenState(true, [this] { button->click(); });
    }

    Button* button = nullptr;
    int taps = 0;

private:
    unsigned m_orientations;
};
}

class WindowTest : public YarroTest
{
protected:
    // Makes the key window that many device pixels, as the window manager would, and waits until
    // its scale has followed.
    void resizeToPixels(QSize pixels)
    {
        Window* w = window();
        for (int i = 0; i < 5 && DisplayScale::pixelSize(w->windowHandle()) != pixels; ++i) {
            w->resize((QSizeF(pixels) / w->scale()).toSize());
            flushEvents();
        }
        flushEvents();
    }
    static QSize pixelsOf(Window* w) { return DisplayScale::pixelSize(w->windowHandle()); }
    // The screen's size in pixels (offscreen, 800x800).
    static QSize screenPixels(Window* w) { return w->windowHandle()->screen()->handle()->geometry().size(); }
    // A click as the window system delivers it: at a point in device pixels of the window.
    static void clickAtPixel(Window* w, QPointF pixel)
    {
        QWindow* handle = w->windowHandle();
        const QPointF global = pixel + QPointF(handle->handle()->geometry().topLeft());
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            handle, pixel, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            handle, pixel, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        flushEvents();
    }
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

TEST_F(WindowTest, TheCanvasFillsTheWindowAtTheScaleThatKeepsItsShape)
{
    struct Case
    {
        QSize pixels;
        qreal scale;
        QPoint canvasAt;  // in points
    };
    // 667x375 points: twice the size, a taller window (bars above and below), a wider one (bars
    // left and right), and back to the phone's own size.
    const Case cases[] = {
        {{1334, 750}, 2.0, {0, 0}},
        {{1334, 1000}, 2.0, {0, 62}},
        {{1000, 375}, 1.0, {166, 0}},
        {{667, 375}, 1.0, {0, 0}},
    };
    auto* root = new ViewController;
    window()->setRootViewController(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.pixels.width()).arg(c.pixels.height()).toStdString());
        resizeToPixels(c.pixels);
        ASSERT_EQ(pixelsOf(window()), c.pixels);
        EXPECT_NEAR(window()->scale(), c.scale, 1e-3);
        // The layout stays in points: the canvas and the screens on it keep the phone's size.
        EXPECT_EQ(window()->canvas()->geometry(), QRect(c.canvasAt, QSize(667, 375)));
        EXPECT_EQ(root->geometry(), QRect(0, 0, 667, 375));
    }
}

// A window manager that makes the window twice as large tells the new state before the window
// system's answer with the new size is handled (as an X server may): the scale follows the new
// pixels and the window's size in points stays, which Qt's painting alone takes for no change.
// The window's picture is taken again at the new pixels and painted whole all the same.
TEST_F(WindowTest, AScaleThatKeepsTheSizeInPointsPaintsTheWholeWindowAtItsNewPixels)
{
    const QColor colour(40, 170, 90);
    auto* root = new ViewController;
    root->setAttribute(Qt::WA_StyledBackground, true);
    root->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    window()->setRootViewController(root);
    flushEvents();
    Window* w = window();
    ASSERT_EQ(pixelsOf(w), QSize(667, 375));

    QPlatformWindow* native = w->windowHandle()->handle();
    native->QPlatformWindow::setGeometry(QRect(native->geometry().topLeft(), QSize(1334, 750)));
    QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        w->windowHandle(), Qt::WindowMaximized);
    flushEvents();
    ASSERT_NEAR(w->scale(), 2.0, 1e-3);
    ASSERT_EQ(w->size(), QSize(667, 375));

    const QImage shown = w->backingStore()->handle()->toImage();
    ASSERT_EQ(shown.size(), QSize(1334, 750));
    for (const QPoint at : {QPoint(2, 2), QPoint(1331, 2), QPoint(2, 747), QPoint(1331, 747), QPoint(667, 375)})
        EXPECT_TRUE(colorNear(shown.pixelColor(at), colour, 2)) << at.x() << "," << at.y();
}

TEST_F(WindowTest, ClicksInDevicePixelsLandOnTheScaledButton)
{
    auto* screen = new ButtonScreen;
    window()->setRootViewController(screen);
    resizeToPixels({1334, 750});
    ASSERT_NEAR(window()->scale(), 2.0, 1e-3);

    // Where the button would be at the phone's own size: the empty canvas above it now.
    clickAtPixel(window(), QPointF(200, 320));
    EXPECT_EQ(screen->taps, 0);
    // The button's centre, (200, 320) in points, is at twice that in pixels.
    clickAtPixel(window(), QPointF(400, 640));
    EXPECT_EQ(screen->taps, 1);

    // With bars at the sides the canvas starts 50 points (100 pixels) further right: the
    // button's left end, 220 pixels in, is in front of it now.
    clickAtPixel(window(), QPointF(220, 640));
    EXPECT_EQ(screen->taps, 2);
    resizeToPixels({1534, 750});
    clickAtPixel(window(), QPointF(220, 640));
    EXPECT_EQ(screen->taps, 2);
    clickAtPixel(window(), QPointF(320, 640));
    EXPECT_EQ(screen->taps, 3);
}

TEST_F(WindowTest, APortraitCanvasTurnsAPlainWindowAndLiesBetweenBarsInAMaximizedOne)
{
    auto* root = new ButtonScreen;
    window()->setRootViewController(root);
    resizeToPixels({1000, 562});
    const qreal scale = window()->scale();
    QWindow* handle = window()->windowHandle();
    const QRect before = DisplayScale::pixelGeometry(handle);

    auto* portrait = new ButtonScreen(Orientation::Portrait);
    root->presentViewController(portrait, false);
    flushEvents();
    ASSERT_TRUE(window()->isPortrait());
    EXPECT_EQ(window()->canvas()->size(), QSize(375, 667));
    // The plain window turned, at the same scale as far as the screen has room: 1000 pixels high
    // would not fit, so it fills the free area's height, frame and all.
    const QRect turned = DisplayScale::pixelGeometry(handle);
    const QMargins frame = DisplayScale::frameMargins(handle);
    const QRect room = DisplayScale::availablePixels(handle);
    const int roomHeight = room.height() - frame.top() - frame.bottom();
    EXPECT_LT(turned.width(), turned.height());
    EXPECT_TRUE(room.contains(turned.marginsAdded(frame))) << turned.x() << "," << turned.y() << " " << turned.width()
                                                           << "x" << turned.height();
    EXPECT_NEAR(turned.height(), std::min(roomHeight, 1000), 1);
    EXPECT_NEAR(window()->scale(), std::min(scale, roomHeight / 667.0), 0.01);

    portrait->dismissViewController(false);
    flushEvents();
    EXPECT_FALSE(window()->isPortrait());
    // Back where it was, at the size it had.
    EXPECT_EQ(DisplayScale::pixelGeometry(handle), before);

    // Maximized, the window keeps its shape; the turned canvas fills its height.
    window()->showMaximized();
    flushEvents();
    const QSize maximized = pixelsOf(window());
    root->presentViewController(new ButtonScreen(Orientation::Portrait), false);
    flushEvents();
    EXPECT_EQ(pixelsOf(window()), maximized);
    EXPECT_NEAR(window()->scale(), maximized.height() / 667.0, 0.01);
    EXPECT_EQ(window()->canvas()->size(), QSize(375, 667));
}

TEST_F(WindowTest, TheSmallestSizeIsTheFewestPointsThatMakeThePhoneScreenAtTheScale)
{
    // Qt tells the window manager the smallest size in points times the scale, rounded to
    // pixels: never fewer pixels than the canvas has at one pixel per point, and at the fewest
    // points that do. (So the window manager never gives a window that cuts the canvas.) At
    // scales of 1.05, 1.5, 1.8, 2, 2.8 and 1.63.
    const QSize canvas(667, 375);
    const QSize windows[] = {{700, 400}, {1000, 562}, {1200, 900}, {1334, 750}, {1890, 1050}, {1086, 700}};
    auto* root = new ViewController;
    window()->setRootViewController(root);
    for (const QSize pixels : windows) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()).toStdString());
        resizeToPixels(pixels);
        ASSERT_EQ(pixelsOf(window()), pixels);
        const qreal scale = window()->scale();
        ASSERT_NEAR(scale, Window::fittingScale(pixels, canvas), 1e-3);
        const QSize smallest = window()->minimumSize();
        EXPECT_GE(qRound(smallest.width() * scale), canvas.width()) << scale;
        EXPECT_GE(qRound(smallest.height() * scale), canvas.height()) << scale;
        EXPECT_LT(qRound((smallest.width() - 1) * scale), canvas.width()) << scale;
        EXPECT_LT(qRound((smallest.height() - 1) * scale), canvas.height()) << scale;
    }
}

TEST_F(WindowTest, AWindowHeldAtTheSmallestSizeQtToldAsksForThePhoneScreen)
{
    // At 1200x900 pixels (scale 1.8) the smallest size Qt tells comes out 667x376; at 1334x750
    // (scale 2), 668x376. A window manager asked for less holds the window there; the window then
    // asks for the phone screen itself, at one pixel per point.
    const QSize canvas(667, 375);
    auto* root = new ViewController;
    window()->setRootViewController(root);
    for (const QSize from : {QSize(1200, 900), QSize(1334, 750)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(from.width()).arg(from.height()).toStdString());
        resizeToPixels(from);
        const qreal scale = window()->scale();
        const QSize told(qRound(window()->minimumWidth() * scale), qRound(window()->minimumHeight() * scale));
        ASSERT_NE(told, canvas);
        DisplayScale::resize(window()->windowHandle(), told);
        EXPECT_TRUE(waitUntil([&] { return pixelsOf(window()) == canvas; }))
            << pixelsOf(window()).width() << "x" << pixelsOf(window()).height();
        EXPECT_NEAR(window()->scale(), 1.0, 1e-4);
        EXPECT_EQ(window()->canvas()->geometry(), QRect(QPoint(0, 0), canvas));
    }
    // A window given a pixel more than the phone screen at one pixel per point keeps it: there
    // the smallest size Qt tells is the phone screen itself.
    DisplayScale::resize(window()->windowHandle(), QSize(667, 376));
    flushEvents();
    EXPECT_EQ(pixelsOf(window()), QSize(667, 376));
}

TEST_F(WindowTest, TheScaleNeverFallsBelowOnePixelPerPoint)
{
    struct Case
    {
        QString screenSize;
        bool portrait;
    };
    // The settings' phone screens, and one too tall in portrait for the screen's room (offscreen,
    // 800 pixels high).
    const Case cases[] = {
        {QStringLiteral("480x320"), false}, {QStringLiteral("568x320"), false},
        {QStringLiteral("667x375"), false}, {QStringLiteral("736x414"), false},
        {QStringLiteral("667x375"), true},  {QStringLiteral("1000x500"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.screenSize + (c.portrait ? QStringLiteral(" portrait") : QString())).toStdString());
        setScreenSize(c.screenSize);
        auto* root = new ButtonScreen;
        window()->setRootViewController(root);
        flushEvents();
        const QRect landscape = DisplayScale::pixelGeometry(window()->windowHandle());
        if (c.portrait)
            root->presentViewController(new ButtonScreen(Orientation::Portrait), false);
        flushEvents();
        const QSize canvas = window()->canvas()->size();
        // The window turned is no smaller than the canvas at one pixel per point, room or not.
        EXPECT_EQ(pixelsOf(window()), canvas);
        // Made that size as it turned, it kept its centre across (the screen has the room across
        // for it): one placed for a smaller size and then held at its smallest would not.
        if (c.portrait) {
            EXPECT_NEAR(DisplayScale::pixelGeometry(window()->windowHandle()).center().x(), landscape.center().x(), 1);
        }
        EXPECT_NEAR(window()->scale(), 1.0, 1e-4);
        EXPECT_EQ(window()->minimumSize(), canvas);

        // A window system that gives the window less than that anyway: the canvas stays at one
        // pixel per point, centred, cut at the window's edges.
        DisplayScale::resize(window()->windowHandle(), QSize(300, 200));
        flushEvents();
        ASSERT_EQ(pixelsOf(window()), QSize(300, 200));
        EXPECT_NEAR(window()->scale(), 1.0, 1e-4);
        EXPECT_EQ(window()->canvas()->geometry(),
                  QRect(QPoint((300 - canvas.width()) / 2, (200 - canvas.height()) / 2), canvas));
    }
}

TEST_F(WindowTest, AScreensFullScreenStateMakesTheWindowFullScreenAndEscapeLeavesItByItsControl)
{
    auto* root = new ButtonScreen;
    window()->setRootViewController(root);
    auto* player = new ButtonScreen;
    root->presentViewController(player, false);
    EXPECT_FALSE(window()->isFullScreen());

    player->enterFullScreen();
    flushEvents();
    EXPECT_TRUE(window()->isFullScreen());
    // The whole screen; the canvas fills its width (offscreen the screen is square).
    const QSize screen = screenPixels(window());
    EXPECT_EQ(pixelsOf(window()), screen);
    EXPECT_NEAR(window()->scale(), Window::fittingScale(screen, QSizeF(667, 375)), 1e-3);

    QTest::keyClick(window(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(player->taps, 1) << "Escape leaves as the screen's own control does";
    EXPECT_FALSE(player->isInFullScreenState());
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_EQ(pixelsOf(window()), QSize(667, 375));

    // A second Escape has no full screen to leave: it does nothing.
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_EQ(player->taps, 1);

    // The state ends with its screen too.
    player->enterFullScreen();
    flushEvents();
    ASSERT_TRUE(window()->isFullScreen());
    player->dismissViewController(false);
    flushEvents();
    EXPECT_FALSE(window()->isFullScreen());
}

TEST_F(WindowTest, F11TogglesFullScreenAndSetsAScreensFullScreenAside)
{
    auto* root = new ButtonScreen;
    window()->setRootViewController(root);
    window()->showMaximized();
    flushEvents();

    QTest::keyClick(window(), Qt::Key_F11);
    flushEvents();
    EXPECT_TRUE(window()->isFullScreen());
    QTest::keyClick(window(), Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_TRUE(window()->isMaximized()) << "leaving full screen gives back the maximized window";

    // In a screen's full-screen state F11 sets the desktop's full screen aside and back; the
    // screen stays in its state until it is left.
    root->enterFullScreen();
    flushEvents();
    ASSERT_TRUE(window()->isFullScreen());
    QTest::keyClick(window(), Qt::Key_F11);
    flushEvents();
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_TRUE(root->isInFullScreenState());
    QTest::keyClick(window(), Qt::Key_F11);
    flushEvents();
    EXPECT_TRUE(window()->isFullScreen());
    QTest::keyClick(window(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(root->taps, 1);
    EXPECT_FALSE(window()->isFullScreen());
}
