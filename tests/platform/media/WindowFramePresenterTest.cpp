// Frames drawn straight into the window's picture, the way they go where no X server takes them
// from shared memory (here the offscreen platform), after the window's scale changed with its
// size in points kept: the picture is taken again at the new pixels, the frame shown there at the
// surface's new size in pixels, and the rest of the window painted.
#include "media/WindowFramePresenter.h"

#include "FakePeer.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/VideoOverlay.h"
#include "media/VideoSurface.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QBackingStore>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

class WindowFramePresenterTest : public YarroTest
{
protected:
    static void SetUpTestSuite() { MediaPlayer::setAudioOutput(QStringLiteral("null")); }
};

TEST_F(WindowFramePresenterTest, FramesAndTheWindowFollowAScaleThatKeepsTheSizeInPoints)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    FakePeer peer;
    peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
    const QColor colour(40, 170, 90);
    auto* page = new ViewController;
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    window()->setRootViewController(page);
    auto* surface = new VideoSurface(page);
    surface->setGeometry(100, 40, 320, 180);
    surface->show();
    MediaPlayer player;
    surface->setPlayer(&player);
    player.replaceCurrentItem(QUrl(peer.url(QStringLiteral("/media/") + TestMedia::longPath())));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() >= 3 && surface->isShowingFramesDirectly(); }, 60000));
    player.pause();

    // Twice the pixels, the new state told before the window system's answer is handled: the
    // scale goes to 2 and the size in points stays.
    Window* w = window();
    QPlatformWindow* native = w->windowHandle()->handle();
    native->QPlatformWindow::setGeometry(QRect(native->geometry().topLeft(), QSize(1334, 750)));
    QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        w->windowHandle(), Qt::WindowMaximized);
    ASSERT_NEAR(w->scale(), 2.0, 1e-3);
    ASSERT_EQ(w->size(), QSize(667, 375));

    // The paused frame drawn again at the surface's new size, shown where the surface lies.
    QImage shown;
    QImage frame;
    EXPECT_TRUE(waitUntil([&] {
        frame = surface->currentFrame().convertToFormat(QImage::Format_RGB32);
        shown = w->backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32);
        return frame.size() == QSize(640, 360) && shown.size() == QSize(1334, 750)
            && shown.copy(QRect(QPoint(200, 80), frame.size())) == frame;
    }, 60000)) << "frame " << frame.width() << "x" << frame.height() << ", picture " << shown.width() << "x"
               << shown.height();
    EXPECT_TRUE(surface->isShowingFramesDirectly());
    for (const QPoint at : {QPoint(2, 2), QPoint(1331, 2), QPoint(2, 747), QPoint(1331, 747), QPoint(1000, 600)})
        EXPECT_TRUE(colorNear(shown.pixelColor(at), colour, 2)) << at.x() << "," << at.y();
}

// Right after the window's scale changed, before the window has taken its picture again at the
// new pixels, no frame is drawn into the old picture (it would show there at the old scale, over
// what the window shows): the window's painting shows the frame then. Once the picture is taken
// again, frames go straight into it at the new scale.
TEST_F(WindowFramePresenterTest, NoFrameIsDrawnIntoThePictureOfTheOldScale)
{
    const QColor colour(40, 170, 90);
    auto* page = new ViewController;
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
    window()->setRootViewController(page);
    auto* surface = new QWidget(page);
    surface->setGeometry(100, 40, 320, 180);
    surface->show();
    WindowFramePresenter presenter(surface);
    const VideoOverlay overlay(surface);
    Window* w = window();
    const auto picture = [w] { return w->backingStore()->handle()->toImage().convertToFormat(QImage::Format_RGB32); };
    const auto frameOf = [](const QColor& fill, QSize size) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(fill);
        return frame;
    };
    ASSERT_TRUE(waitUntil([&] { return presenter.isReady(); }, 60000));
    ASSERT_TRUE(presenter.present(frameOf(Qt::red, QSize(320, 180)), overlay));
    ASSERT_EQ(picture().pixelColor(260, 130), QColor(Qt::red));

    // Twice the pixels, told before the window system's answer is handled.
    QPlatformWindow* native = w->windowHandle()->handle();
    native->QPlatformWindow::setGeometry(QRect(native->geometry().topLeft(), QSize(1334, 750)));
    QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(
        w->windowHandle(), Qt::WindowMaximized);
    ASSERT_NEAR(w->scale(), 2.0, 1e-3);
    const QImage old = picture();
    ASSERT_EQ(old.size(), QSize(667, 375)) << "the picture was taken again at once: nothing to check";
    const QImage blue = frameOf(Qt::blue, QSize(640, 360));
    EXPECT_FALSE(presenter.present(blue, overlay));
    EXPECT_TRUE(picture() == old);

    ASSERT_TRUE(waitUntil([&] { return presenter.isReady(); }, 60000));
    ASSERT_TRUE(presenter.present(blue, overlay));
    const QImage shown = picture();
    ASSERT_EQ(shown.size(), QSize(1334, 750));
    EXPECT_TRUE(shown.copy(QRect(QPoint(200, 80), blue.size())) == blue);
    EXPECT_TRUE(colorNear(shown.pixelColor(1000, 600), colour, 2));
}
