// The 360-degree player screen: its buttons and modes, the fades, closing, addresses it refuses,
// and the projection seen on the pixels of a synthetic equirectangular stream.
#include "PlayerViewController.h"

#include "FMGVideoPlayView.h"
#include "FakePeer.h"
#include "TestSphere.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/PanoramaView.h"
#include "media/VideoSurface.h"
#include "time/ManualClock.h"
#include "views/Button.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool near(QRgb pixel, QColor expected)
{
    // True when every channel is within 60 of expected. For example, (200, 30, 30) against red
    // (255, 0, 0) differs by 55, 30 and 30, so it counts as red.
    return std::abs(qRed(pixel) - expected.red()) < 60 && std::abs(qGreen(pixel) - expected.green()) < 60
           && std::abs(qBlue(pixel) - expected.blue()) < 60;
}

} // namespace

class PlayerViewControllerTest : public YarroTest
{
protected:
    static void SetUpTestSuite()
    {
        MediaPlayer::setAudioOutput(QStringLiteral("null"));
        // The stream is built once per suite in a temporary folder. Its error text is kept rather
        // than asserted, so only the test that reads pixels fails if the stream could not be made.
        streams = std::make_unique<QTemporaryDir>();
        // Ten seconds, so it plays throughout.
        streamError = TestSphere::makeCompass(streams->path() + "/sphere.mp4", 10);
    }
    // Deleting the folder removes the stream after the last test.
    static void TearDownTestSuite() { streams.reset(); }

    void SetUp() override
    {
        YarroTest::SetUp();
        // Files in the stream folder are served under /vr, so sphere.mp4 is at /vr/sphere.mp4.
        peer.serveFiles(QStringLiteral("/vr"), streams->path());
        opener = new ViewController;
        window()->setRootViewController(opener);
    }

    // Opens the screen as the home screen does: address, then presented.
    PlayerViewController* open(const QUrl& url)
    {
        auto* screen = new PlayerViewController;
        screen->initParams(url);
        opener->presentViewController(screen, false);
        // Runs the manual clock through the presentation, so the screen is in place when open
        // returns.
        advance(ViewController::transitionMs);
        return screen;
    }

    QUrl sphereUrl() const { return QUrl(peer.url(QStringLiteral("/vr/sphere.mp4"))); }

    // The colour shown at a point of the screen, given as fractions of its width and height.
    static QRgb shownAt(PlayerViewController* screen, double fx, double fy)
    {
        // Reads the surface's current frame rather than the widget. With no frame yet it returns
        // 0, which is near neither red nor lime.
        const QImage frame = screen->vrLibrary()->surface()->currentFrame();
        if (frame.isNull())
            return 0;
        return frame.pixel(int(frame.width() * fx), int(frame.height() * fy));
    }

    // Waits in real time, the manual clock moving on meanwhile, until the point shows colour.
    bool waitForColour(PlayerViewController* screen, double fx, double fy, QColor colour)
    {
        return waitUntil(
            [&] {
                // Each check moves the manual clock 50 ms, so the player keeps producing frames
                // during the real-time wait of up to 60 s.
                advance(50);
                return near(shownAt(screen, fx, fy), colour);
            },
            60000);
    }

    // Shared by every test in the suite.
    static std::unique_ptr<QTemporaryDir> streams;
    static QString streamError;
    FakePeer peer;
    ViewController* opener = nullptr;
};

std::unique_ptr<QTemporaryDir> PlayerViewControllerTest::streams;
QString PlayerViewControllerTest::streamError;

TEST_F(PlayerViewControllerTest, OpensInGlassesAndMotionModesAndTheButtonsSwitchThem)
{
    PlayerViewController* screen = open(sphereUrl());
    EXPECT_EQ(screen->url(), sphereUrl());
    ASSERT_NE(screen->videoPlayerView(), nullptr);
    EXPECT_EQ(screen->videoPlayerView()->currentUrl(), sphereUrl());
    // A positive rate means the stream is playing right after open.
    EXPECT_GT(screen->videoPlayerView()->rate(), 0);
    EXPECT_EQ(screen->mDisplayBtn()->title(), QStringLiteral("眼镜"));
    EXPECT_EQ(screen->mInteractiveBtn()->title(), QStringLiteral("移动"));
    // The default glasses mode asks the player's filter for side-by-side output.
    EXPECT_TRUE(screen->videoPlayerView()->videoFilter().contains(QStringLiteral("out_stereo=sbs")));

    // Each tap flips the mode between 1 and 0 and changes the title with it.
    tap(screen->mDisplayBtn());
    EXPECT_EQ(screen->vrLibrary()->displayMode(), 0);
    EXPECT_EQ(screen->mDisplayBtn()->title(), QStringLiteral("正常"));
    EXPECT_FALSE(screen->videoPlayerView()->videoFilter().contains(QStringLiteral("out_stereo")));
    tap(screen->mDisplayBtn());
    EXPECT_EQ(screen->vrLibrary()->displayMode(), 1);
    EXPECT_EQ(screen->mDisplayBtn()->title(), QStringLiteral("眼镜"));

    tap(screen->mInteractiveBtn());
    EXPECT_EQ(screen->vrLibrary()->interactiveMode(), 0);
    EXPECT_EQ(screen->mInteractiveBtn()->title(), QStringLiteral("触摸"));
    tap(screen->mInteractiveBtn());
    EXPECT_EQ(screen->vrLibrary()->interactiveMode(), 1);
    EXPECT_EQ(screen->mInteractiveBtn()->title(), QStringLiteral("移动"));
}

TEST_F(PlayerViewControllerTest, TwoTapsFadeTheButtonsOutAndBackInOverASecondEach)
{
    PlayerViewController* screen = open(sphereUrl());
    const QList<Button*> buttons{screen->mCloseBtn(), screen->mDisplayBtn(), screen->mInteractiveBtn()};
    tap(screen, QPoint(screen->width() / 2, screen->height() / 2));
    // The first tap sets isShowToolView, while the buttons fade to alpha 0; the second tap clears
    // it and brings them back to 1.
    EXPECT_TRUE(screen->isShowToolView());
    advance(PlayerViewController::fadeMs / 2);
    EXPECT_GT(FMGVideoPlayView::alphaOf(buttons.first()), 0.05);
    EXPECT_LT(FMGVideoPlayView::alphaOf(buttons.first()), 0.95);
    // The other half of the fade plus 20 ms, so the fade has ended.
    advance(PlayerViewController::fadeMs / 2 + 20);
    for (Button* button : buttons)
        EXPECT_DOUBLE_EQ(FMGVideoPlayView::alphaOf(button), 0.0) << button->objectName().toStdString();

    tap(screen, QPoint(screen->width() / 2, screen->height() / 2));
    EXPECT_FALSE(screen->isShowToolView());
    advance(PlayerViewController::fadeMs + 20);
    for (Button* button : buttons)
        EXPECT_DOUBLE_EQ(FMGVideoPlayView::alphaOf(button), 1.0) << button->objectName().toStdString();
}

TEST_F(PlayerViewControllerTest, CloseStopsThePlayerBeforeTheScreenGoes)
{
    QPointer<PlayerViewController> screen = open(sphereUrl());
    QPointer<MediaPlayer> player = screen->videoPlayerView();
    bool itemWhenDismissed = true;
    QObject::connect(screen, &QObject::destroyed, [&] { itemWhenDismissed = false; });
    tap(screen->mCloseBtn());
    // Right after the tap the player still exists but has already dropped its item and stopped.
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->hasItem());
    EXPECT_EQ(player->rate(), 0);
    advance(ViewController::transitionMs);
    // Deferred deletions run here, after the dismissal.
    flushEvents();
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(player.isNull());
    EXPECT_FALSE(itemWhenDismissed);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
}

TEST_F(PlayerViewControllerTest, AnAddressThatIsNoStreamLeavesAnInertScreenThatCloses)
{
    // None of these is an http address with a host, so no player is made and nothing is requested.
    for (const QString& address : {QString(), QStringLiteral("ftp://127.0.0.1/sphere.mp4"),
                                   QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                                   QStringLiteral("http:///nohost")}) {
        SCOPED_TRACE(address.toStdString());
        QPointer<PlayerViewController> screen = open(QUrl(address));
        EXPECT_EQ(screen->videoPlayerView(), nullptr);
        EXPECT_EQ(screen->mDisplayBtn()->title(), QStringLiteral("眼镜"));
        // The buttons and a drag on the view must still work without a player.
        tap(screen->mDisplayBtn());
        tap(screen->mInteractiveBtn());
        QTest::mousePress(screen->vrLibrary(), Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseMove(screen->vrLibrary(), QPoint(100, 100));
        QTest::mouseRelease(screen->vrLibrary(), Qt::LeftButton, {}, QPoint(100, 100));
        tap(screen->mCloseBtn());
        advance(ViewController::transitionMs);
        flushEvents();
        EXPECT_TRUE(screen.isNull());
    }
    EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(PlayerViewControllerTest, ALocalFileIsNotRebuiltOnAScreenThatPlays)
{
    PlayerViewController* screen = open(sphereUrl());
    MediaPlayer* player = screen->videoPlayerView();
    const QUrl file = QUrl::fromLocalFile(streams->path() + "/sphere.mp4");
    // The screen takes the new address but keeps its player, and the player keeps the streamed
    // address.
    screen->initLocalParams(file);
    EXPECT_EQ(screen->url(), file);
    EXPECT_EQ(screen->videoPlayerView(), player);
    EXPECT_EQ(player->currentUrl(), sphereUrl());
}

TEST_F(PlayerViewControllerTest, TheMotionModeTurnsTheViewByDraggingWhereNoSensorMovesIt)
{
    PlayerViewController* screen = open(sphereUrl());
    PanoramaView* view = screen->vrLibrary();
    ASSERT_EQ(view->interactiveMode(), 1);
    // A 100-point drag leftwards in the default motion mode turns the view by more than 10
    // degrees.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 200));
    QTest::mouseMove(view, QPoint(300, 200));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_GT(view->yaw(), 10);
    EXPECT_EQ(screen->mInteractiveBtn()->title(), QStringLiteral("移动"));
}

TEST_F(PlayerViewControllerTest, DraggingTurnsTheViewAndTheGlassesModeShowsTwoMatchingHalves)
{
    ASSERT_TRUE(streamError.isEmpty()) << streamError.toStdString();
    PlayerViewController* screen = open(sphereUrl());
    PanoramaView* view = screen->vrLibrary();
    tap(screen->mDisplayBtn());
    // Switches to normal display and touch interaction before any pixels are read.
    tap(screen->mInteractiveBtn());
    ASSERT_EQ(view->displayMode(), 0);
    ASSERT_TRUE(waitForColour(screen, 0.5, 0.5, Qt::red)) << "straight ahead is red";

    // Dragging the picture leftwards by as many points as 90 degrees span turns the view right.
    const double scale = std::min(view->width() / 1280.0, view->height() / 720.0);
    // The scale fits a 1280 by 720 frame into the view, and span is the number of points covering
    // 90 degrees at that scale. For a 1280 by 720 view with a 100-degree horizontal field, span is
    // 1280 * 90 / 100 = 1152, so the drag runs from x 1216 to x 64.
    const int span = int(std::lround(1280 * scale * 90 / view->horizontalFov()));
    const QPoint from(view->width() / 2 + span / 2, view->height() / 2);
    const QPoint to(from.x() - span, from.y());
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // A midpoint move, so the drag arrives in two steps.
    QTest::mouseMove(view, QPoint((from.x() + to.x()) / 2, from.y()));
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_NEAR(view->yaw(), 90, 1);
    EXPECT_TRUE(waitForColour(screen, 0.5, 0.5, QColor(Qt::green))) << "to the right is lime";
    EXPECT_FALSE(screen->isShowToolView()) << "a drag is no tap";

    // Glasses: looking at yaw 45, each half shows the red-lime border in its own middle.
    view->setLook(45, 0);
    // Back to glasses mode at yaw 45. Red is then expected at 0.3 of each half's width, which is
    // 0.15 and 0.65 of the whole frame.
    tap(screen->mDisplayBtn());
    ASSERT_EQ(view->displayMode(), 1);
    ASSERT_TRUE(waitForColour(screen, 0.15, 0.5, Qt::red));
    ASSERT_TRUE(waitForColour(screen, 0.65, 0.5, Qt::red));
    const QImage frame = view->surface()->currentFrame();
    const int half = frame.width() / 2;
    // Each sampled point of the left half must match the point at the same place in the right
    // half.
    for (double fx : {0.1, 0.2, 0.3, 0.4}) {
        for (double fy : {0.3, 0.5, 0.7}) {
            const QRgb left = frame.pixel(int(half * fx), int(frame.height() * fy));
            const QRgb right = frame.pixel(half + int(half * fx), int(frame.height() * fy));
            EXPECT_TRUE(near(left, QColor(right))) << fx << "," << fy;
        }
    }
    // Within one half, red shows left of the middle and lime right of it.
    EXPECT_TRUE(near(frame.pixel(int(half * 0.2), frame.height() / 2), Qt::red));
    EXPECT_TRUE(near(frame.pixel(int(half * 0.8), frame.height() / 2), Qt::green));
    // The halves fill the screen from top to bottom: no bars above or below them.
    for (double fx : {0.2, 0.8}) {
        // The top and bottom rows must show the picture too, not a bar.
        for (int y : {0, frame.height() - 1}) {
            EXPECT_TRUE(near(frame.pixel(int(half * fx), y), Qt::red) || near(frame.pixel(int(half * fx), y), Qt::green))
                << fx << "," << y;
            EXPECT_TRUE(near(frame.pixel(half + int(half * fx), y), QColor(frame.pixel(int(half * fx), y))))
                << fx << "," << y;
        }
    }
}
