// The player's frames on an X display: put into a window of their own from shared memory, with
// the bars over the picture blended in. What the X server shows there is what painting the
// player's widgets gives, with the bars opaque (as after a full view grows), translucent and
// hidden, at the phone's size and at twice it. Where the server cannot read the program's shared
// memory, the window paints the frames.
#include "DesktopTest.h"
#include "FMGVideoPlayView.h"
#include "FakePeer.h"
#include "PeerSettle.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

class X11VideoWindowTest : public DesktopTest
{
protected:
    // Plays a video in the player on a page of the window made size pixels, and compares the
    // screen with the player's widgets painted, with the bars opaque, translucent and hidden.
    void checkPlayerAt(const QSize& size);

    void TearDown() override
    {
        PeerSettle::settle(peer);
        DesktopTest::TearDown();
    }

    FakePeer peer;
};

TEST_F(X11VideoWindowTest, ThePlayersPictureAndBarsOnTheScreenAreWhatItsWidgetsPaint)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
    peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
    // The phone's screen at one pixel a point (the smallest the window may be), and twice that.
    for (const QSize size : {QSize(667, 375), twice}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_NO_FATAL_FAILURE(checkPlayerAt(size));
    }
}

void X11VideoWindowTest::checkPlayerAt(const QSize& size)
{
    auto* page = new ViewController;
    window()->setRootViewController(page);
    auto* player = FMGVideoPlayView::videoPlayView(page);
    player->setFrame(QRectF(0, 0, player->inlineWidth(), player->inlineHeight()));
    player->isSetFullscreen(false);
    player->show();
    Window* w = shownWindow();
    ASSERT_TRUE(resizeTo(w, size));

    player->setUrlString(peer.url(QStringLiteral("/media/") + TestMedia::vodPath()));
    player->player()->play();
    VideoSurface* surface = player->playerLayer();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() >= 5 && surface->isShowingFramesDirectly(); }, 60000));
    auto* videoWindow = surface->findChild<QWidget*>(QStringLiteral("videoWindow"));
    ASSERT_NE(videoWindow, nullptr);
    EXPECT_TRUE(videoWindow->isVisible());
    EXPECT_TRUE(videoWindow->internalWinId() != 0);
    // The picture at the surface's size in pixels.
    EXPECT_EQ(surface->currentFrame().size(), pixelRect(surface).size());

    // Paused, the screen keeps one frame. A speck of another screen over the surface's corner
    // makes the window paint the picture and the bars as it paints any widget; with it gone, the
    // frame goes to the screen through its own window again, and looks the same.
    player->player()->pause();
    // Loaded whole: the bar's loaded share stands still.
    ASSERT_TRUE(waitUntil([&] {
        const auto loaded = player->player()->loadedTimeRanges();
        const auto duration = player->player()->duration();
        return duration && !loaded.isEmpty() && loaded.first().end() >= *duration - 0.1;
    }, 60000));
    auto* speck = new QWidget(page);
    speck->setGeometry(0, 0, 1, 1);
    // From the window's place in pixels (a place in points may be half a pixel off).
    const QRect area(w->windowHandle()->handle()->geometry().topLeft()
                         + (QPointF(player->mapTo(w, QPoint())) * w->devicePixelRatioF()).toPoint(),
                     pixelRect(player).size());
    for (const double alpha : {1.0, 0.8, 0.0}) {
        FMGVideoPlayView::setAlpha(player->toolView(), alpha);
        bool same = false;
        int differing = -1;
        // A frame the engine still showed after the pause makes the comparison void: again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const quint64 frame = surface->framesRendered();
            speck->show();
            speck->raise();
            ASSERT_TRUE(waitUntil([&] { return !surface->isShowingFramesDirectly() && !videoWindow->isVisible(); }, 10000));
            QImage painted;
            ASSERT_TRUE(waitUntil([&] {
                painted = asShown(player->grab().toImage());
                differing = pixelsDiffering(shot(QStringLiteral("x11-video-window-painted-%1x%2").arg(size.width()).arg(size.height())), area, painted);
                return differing == 0;
            }, 10000)) << "bars at " << alpha << ": " << differing << " pixels differ";

            speck->hide();
            ASSERT_TRUE(waitUntil([&] { return surface->isShowingFramesDirectly() && videoWindow->isVisible(); }, 10000));
            // All but where the speck was (2x2 pixels). Blending the bars over the frame in either
            // order rounds a little differently, and the engine may have drawn the paused frame
            // again meanwhile, dithered a little differently: a bar left out, or blended twice, is
            // off by far more.
            same = waitUntil([&] {
                differing = pixelsDiffering(shot(QStringLiteral("x11-video-window-%1x%2").arg(size.width()).arg(size.height())), area, painted, 12);
                return differing >= 0 && differing <= 4;
            }, 10000);
            if (surface->framesRendered() == frame)
                break;
        }
        EXPECT_TRUE(same) << "bars at " << alpha << ": " << differing << " pixels differ";
    }
    EXPECT_TRUE(surface->isShowingFramesDirectly());
}

namespace {

// The command that runs a program in an IPC namespace of its own (whose shared memory the X
// server cannot read), or nothing where none can be made.
QStringList inOtherIpcNamespace()
{
    for (const QStringList& command : {QStringList{"unshare", "--ipc"},
                                       QStringList{"unshare", "--user", "--map-root-user", "--ipc"}}) {
        QProcess probe;
        probe.start(command.first(), command.mid(1) + QStringList{"true"});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return command;
    }
    return {};
}

} // namespace

// On a display that cannot read the program's shared memory (the program in another IPC
// namespace than the X server, as on a display of another machine) the window paints the video's
// frames: the screen shows the picture where the video lies. Shared memory is tried once, not
// again for each frame.
TEST_F(X11VideoWindowTest, WhereTheServerCannotReadOurMemoryTheWindowPaintsTheFramesAndTheMemoryIsTriedOnce)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    const QStringList wrapper = inOtherIpcNamespace();
    if (wrapper.isEmpty())
        GTEST_SKIP() << "no IPC namespace of its own can be made for a program here (unshare)";
    peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString framePath = dir.filePath(QStringLiteral("frame.png"));

    QProcess child;
    child.setProcessEnvironment(display().environment());
    child.start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(YARRO_VIDEO_WINDOW_CHILD),
                                                              peer.url(QStringLiteral("/media/") + TestMedia::longPath()),
                                                              framePath});
    ASSERT_TRUE(child.waitForStarted());
    QString out;
    QRect area;
    ASSERT_TRUE(waitUntil([&] {
        out += QString::fromLocal8Bit(child.readAllStandardOutput());
        const QRegularExpressionMatch shown =
            QRegularExpression(QStringLiteral("shown (-?\\d+) (-?\\d+) (\\d+) (\\d+)")).match(out);
        if (shown.hasMatch())
            area = QRect(shown.captured(1).toInt(), shown.captured(2).toInt(), shown.captured(3).toInt(),
                         shown.captured(4).toInt());
        return area.isValid() || child.state() == QProcess::NotRunning;
    }, 60000)) << out.toStdString() << child.readAllStandardError().toStdString();
    ASSERT_TRUE(area.isValid()) << out.toStdString() << child.readAllStandardError().toStdString();

    // The screen shows the paused frame where the video lies.
    int differing = -1;
    const bool shows = waitUntil([&] {
        const QImage frame = QImage(framePath).convertToFormat(QImage::Format_RGB32);
        differing = pixelsDiffering(shot(QStringLiteral("x11-video-window-without-shared-memory")), area, frame, 12);
        return !frame.isNull() && differing >= 0 && differing <= area.width() * area.height() / 100;
    }, 10000);
    EXPECT_TRUE(shows) << differing << " pixels differ";

    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    out += QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    const QRegularExpressionMatch frames = QRegularExpression(QStringLiteral("frames (\\d+) direct (\\d)")).match(out);
    ASSERT_TRUE(frames.hasMatch()) << out.toStdString();
    EXPECT_GE(frames.captured(1).toInt(), 50);
    EXPECT_EQ(frames.captured(2), QStringLiteral("0")) << "frames went through the window's painting";
    // The memory is tried once in the program, not again by a second video's window.
    EXPECT_TRUE(out.contains(QStringLiteral("second frames 5"))) << out.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("cannot read this program's shared memory")), 1) << errors.toStdString();
}
