// The window on a desktop, on a virtual X server with a window manager: the canvas scaled to fill
// a resized window with text drawn at the real pixel size, clicks landing on the scaled widgets,
// the player's full view filling a full-screen window and Escape coming back, F11, and the
// program itself in a window made twice its size. Every check is made on a screenshot of what
// the X server shows, or on the window as the window manager has it.
#include "DesktopTest.h"
#include "FMGVideoPlayView.h"
#include "FMGVideoPlayViewDelegate.h"
#include "FakePeer.h"
#include "FormScreenParts.h"
#include "FullView.h"
#include "FullViewController.h"
#include "PeerSettle.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "YROiPhoneNewLoginVC.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/TextField.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>

namespace {

// A play page as far as the player sees it: the player in a column, moved into a full-screen
// container and back as the detail pages do.
class PlayPage : public ViewController, public FMGVideoPlayViewDelegate
{
public:
    PlayPage()
    {
        column = new QWidget(this);
        column->setGeometry(0, 0, 667, 375);
        column->show();
    }

    void videoplayViewSwitchOrientation(bool fullScreen) override
    {
        if (fullScreen) {
            player->backView()->show();
            auto* container = new FullViewController;
            presentViewController(container, false, [this, container] {
                player->setParent(container->view());
                player->setFrame(QRectF(container->view()->rect()));
                player->show();
            });
            return;
        }
        player->backView()->hide();
        dismissViewController(false, [this] {
            player->setParent(column);
            player->setFrame(QRectF(0, 0, player->inlineWidth(), player->inlineHeight()));
            player->show();
        });
    }
    void videoplayViewPlayNo(qint64) override {}

    QWidget* column = nullptr;
    FMGVideoPlayView* player = nullptr;
};

// How far pixels of colour reach along the row through y inside area: from the first to the
// last (a title, or the launch logo, may lie in between).
int extentOf(const QImage& image, const QRect& area, int y, const QColor& colour)
{
    int first = -1;
    int last = -1;
    const QRect inside = area.intersected(image.rect());
    if (y < inside.top() || y > inside.bottom())
        return 0;
    for (int x = inside.left(); x <= inside.right(); ++x)
        if (colorNear(QColor(image.pixel(x, y)), colour, 6)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? 0 : last - first + 1;
}

// The widest extent of colour over the rows of area, and the row (in *row).
int widestExtentOf(const QImage& image, const QRect& area, const QColor& colour, int* row = nullptr)
{
    int widest = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        const int extent = extentOf(image, area, y, colour);
        if (extent > widest && row)
            *row = y;
        widest = std::max(widest, extent);
    }
    return widest;
}

} // namespace

class DesktopWindowTest : public DesktopTest
{
protected:
    void TearDown() override
    {
        if (m_peer)
            PeerSettle::settle(*m_peer);
        DesktopTest::TearDown();
    }

    FakePeer& peer()
    {
        if (!m_peer)
            m_peer = std::make_unique<FakePeer>();
        return *m_peer;
    }

    std::unique_ptr<FakePeer> m_peer;
};

TEST_F(DesktopWindowTest, TheLoginScreenFillsAWindowMadeTwiceItsSizeDrawnAtThePixelSize)
{
    auto* login = new YROiPhoneNewLoginVC;
    window()->setRootViewController(login);
    Window* w = shownWindow();
    ASSERT_EQ(DisplayScale::pixelSize(w->windowHandle()), QSize(667, 375));
    const QColor blue = FormScreenParts::rowBorderColor();

    const QImage small = shot(QStringLiteral("window-login-667x375"));
    const QRect smallButton = pixelRect(login->loginBtn());
    const int smallWidth = extentOf(small, pixelRect(w), smallButton.center().y(), blue);
    EXPECT_NEAR(smallWidth, 467, 2);
    const QColor background(small.pixel(pixelRect(w).topLeft() + QPoint(3, 60)));

    ASSERT_TRUE(resizeTo(w, twice));
    EXPECT_NEAR(w->scale(), 2.0, 1e-3);
    const QImage big = shot(QStringLiteral("window-login-1334x750"));
    const QRect area = pixelRect(w);
    ASSERT_EQ(area.size(), twice);
    // The login button is twice as wide, where the canvas at twice the size puts it.
    const QRect bigButton = pixelRect(login->loginBtn());
    EXPECT_EQ(bigButton.size(), smallButton.size() * 2);
    EXPECT_NEAR(extentOf(big, area, bigButton.center().y(), blue), 2 * smallWidth, 3);
    // The screen reaches every edge of the window: no bars.
    for (const QPoint corner : {area.topLeft() + QPoint(3, 120), QPoint(area.right() - 3, area.top() + 120),
                                area.bottomLeft() + QPoint(3, -3), area.bottomRight() + QPoint(-3, -3)})
        EXPECT_TRUE(colorNear(QColor(big.pixel(corner)), background, 6)) << corner.x() << "," << corner.y();
    // The title "登录" is drawn at the real pixel size, not drawn small and scaled up.
    EXPECT_GT(mixedBlocks(big, bigButton.adjusted(4, 4, -4, -4)), 20);

    // A click in pixels lands on the scaled field.
    const QPoint field = pixelRect(login->phoneNoTF()).center();
    xdotool({QStringLiteral("mousemove"), QString::number(field.x()), QString::number(field.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == login->phoneNoTF() || login->phoneNoTF()->isAncestorOf(focus));
    }));
}

TEST_F(DesktopWindowTest, ThePlayersFullViewFillsAFullScreenWindowAndEscapeComesBack)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
    peer().serveFiles(QStringLiteral("/media"), TestMedia::folder());
    auto* page = new PlayPage;
    window()->setRootViewController(page);
    auto* player = FMGVideoPlayView::videoPlayView(page->column);
    page->player = player;
    player->setDelegate(page);
    player->setContrainerViewController(page);
    player->setFrame(QRectF(0, 0, player->inlineWidth(), player->inlineHeight()));
    player->isSetFullscreen(false);
    player->show();
    Window* w = shownWindow();
    ASSERT_TRUE(resizeTo(w, twice));

    // Long enough to be still playing after the window manager's steps on a busy machine.
    player->setUrlString(peer().url(QStringLiteral("/media/") + TestMedia::longPath()));
    player->player()->play();
    VideoSurface* surface = player->playerLayer();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() > 0; }, 60000));

    player->fullScreenBtn()->click();
    const QSize screen = display().screenSize();
    ASSERT_TRUE(waitUntil([&] { return w->isFullScreen(); }, 10000));
    ASSERT_TRUE(waitFor(w, screen));
    // The whole screen, the full view with it: the canvas fills the screen's width.
    EXPECT_EQ(pixelRect(w), QRect(QPoint(0, 0), screen));
    const QRect view = pixelRect(player);
    EXPECT_NEAR(view.width(), screen.width(), 2);
    // The video is drawn once, at the size it is shown in pixels.
    const quint64 frames = surface->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return surface->framesRendered() > frames + 2; }, 30000));
    EXPECT_NEAR(surface->currentFrame().width(), view.width(), 2);
    EXPECT_NEAR(surface->currentFrame().height(), view.height(), 2);

    const QImage full = shot(QStringLiteral("window-player-full-screen"));
    // The picture covers the screen from edge to edge: the test stream is bright at both ends of
    // each row, and almost everywhere between (it has one dark box).
    int lit = 0;
    for (int j = 1; j <= 4; ++j) {
        const int y = view.top() + view.height() * j / 5;
        EXPECT_GT(qGray(full.pixel(view.left() + 4, y)), 40) << y;
        EXPECT_GT(qGray(full.pixel(view.right() - 4, y)), 40) << y;
        for (int i = 1; i <= 4; ++i)
            lit += qGray(full.pixel(view.left() + view.width() * i / 5, y)) > 40;
    }
    EXPECT_GE(lit, 10);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitUntil([&] { return !w->isFullScreen() && !page->presentedViewController(); }, 10000));
    ASSERT_TRUE(waitFor(w, twice)) << DisplayScale::pixelSize(w->windowHandle()).width() << "x"
                                   << DisplayScale::pixelSize(w->windowHandle()).height() << " at " << w->scale();
    EXPECT_EQ(player->parentWidget(), page->column);
    shot(QStringLiteral("window-player-back"));
}

TEST_F(DesktopWindowTest, F11TogglesFullScreenAndMaximizeFillsTheScreensRoom)
{
    window()->setRootViewController(new YROiPhoneNewLoginVC);
    Window* w = shownWindow();
    const QSize screen = display().screenSize();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitUntil([&] { return w->isFullScreen(); }, 10000));
    ASSERT_TRUE(waitFor(w, screen));
    shot(QStringLiteral("window-f11-full-screen"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitUntil([&] { return !w->isFullScreen(); }, 10000));
    ASSERT_TRUE(waitFor(w, QSize(667, 375)));

    // Maximized (as the title bar's button does), the window takes the screen's room less the
    // window manager's frame, and the canvas follows.
    w->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return DisplayScale::pixelSize(w->windowHandle()).width() > 1800; }));
    ASSERT_TRUE(waitFor(w, DisplayScale::pixelSize(w->windowHandle())));
    EXPECT_GT(w->scale(), 2.5);
    shot(QStringLiteral("window-maximized"));
}

TEST_F(DesktopWindowTest, TheProgramShowsItsLoginScreenInAWindowMadeTwiceItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile settings(dir.filePath(QStringLiteral("yarro.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    QProcessEnvironment env = display().environment();
    env.remove(QStringLiteral("YARRO_RESOURCES"));
    env.remove(QStringLiteral("YARRO_MODULES"));
    env.insert(QStringLiteral("YARRO_CONFIG"), settings.fileName());
    env.insert(QStringLiteral("YARRO_HOME"), dir.filePath(QStringLiteral("home")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(YARRO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    // Its window, once the window manager shows it.
    QString id;
    const auto findWindow = [&] {
        QString out;
        display().run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--name"), QStringLiteral("^Yarro$")}, &out);
        id = out.split('\n', Qt::SkipEmptyParts).value(0);
        return !id.isEmpty();
    };
    ASSERT_TRUE(waitUntil(findWindow, 20000));
    const auto geometry = [&] {
        QString out;
        display().run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id}, &out);
        const auto position = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(out);
        const auto size = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(out);
        return QRect(position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
                     size.captured(2).toInt());
    };
    const QColor blue = FormScreenParts::rowBorderColor();
    // The login screen comes after the launch picture.
    int smallWidth = 0;
    waitUntil([&] {
        smallWidth = widestExtentOf(VirtualDisplay::screenshot(), geometry(), blue);
        return smallWidth > 400;
    }, 20000);
    shot(QStringLiteral("program-login-667x375"));
    EXPECT_NEAR(smallWidth, 467, 2);

    // Made twice the size, and moved so that all of it is on the screen.
    ASSERT_TRUE(xdotool({QStringLiteral("windowsize"), id, QStringLiteral("1334"), QStringLiteral("750")}));
    ASSERT_TRUE(xdotool({QStringLiteral("windowmove"), id, QStringLiteral("0"), QStringLiteral("40")}));
    ASSERT_TRUE(waitUntil([&] { return geometry().size() == twice; }, 10000));
    int bigWidth = 0;
    waitUntil([&] {
        bigWidth = widestExtentOf(VirtualDisplay::screenshot(), geometry(), blue);
        return std::abs(bigWidth - 2 * smallWidth) <= 3;
    }, 10000);
    const QImage big = shot(QStringLiteral("program-login-1334x750"));
    int row = 0;
    EXPECT_NEAR(widestExtentOf(big, geometry(), blue, &row), 2 * smallWidth, 3);
    // The screen reaches the window's sides: the form's dark background, not black bars.
    const QRect area = geometry();
    EXPECT_GT(qGray(big.pixel(area.left() + 2, row)), 20);
    EXPECT_GT(qGray(big.pixel(area.right() - 2, row)), 20);

    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}
