// The window on a desktop, on a virtual X server with a window manager: the canvas scaled to fill
// a resized window with text drawn at the real pixel size, clicks landing on the scaled widgets,
// the player's full view filling a full-screen window and Escape coming back, F11, and the
// program itself in a window made twice its size. Every check is made on a screenshot of what
// the X server shows, or on the window as the window manager has it.
#include "DesktopTest.h"
#include "FMGVideoPlayView.h"
#include "FakePeer.h"
#include "FormScreenParts.h"
#include "PeerSettle.h"
#include "PlayPage.h"
#include "TestMedia.h"
#include "TestWait.h"
#include "TestWidgets.h"
#include "VirtualDisplay.h"
#include "YROiPhoneNewLoginVC.h"
#include "YarroTest.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "views/Button.h"
#include "views/ImagePicker.h"
#include "views/TextField.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// A screen that shows in portrait only, with a box of one colour across it and a bar of another
// along its bottom edge, where the special-offer page has its buttons.
class PortraitScreen : public ViewController
{
public:
    PortraitScreen()
    {
        box = filled(colour, QRect(40, 200, 295, 60));
        bar = filled(barColour, QRect(0, 627, 375, 40));
    }
    unsigned supportedInterfaceOrientations() const override { return Orientation::Portrait; }

    static inline const QColor colour{210, 60, 40};
    static inline const QColor barColour{40, 170, 90};
    QWidget* box = nullptr;
    QWidget* bar = nullptr;

private:
    QWidget* filled(const QColor& c, const QRect& frame)
    {
        auto* view = new QWidget(this);
        view->setAttribute(Qt::WA_StyledBackground, true);
        view->setStyleSheet(QStringLiteral("background: %1;").arg(c.name()));
        view->setGeometry(frame);
        return view;
    }
};

// The visible windows of this program that do not lie whole on the screen ("" when none).
std::string windowsOffTheScreen(const QSize& screen)
{
    QStringList off;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowHandle() && top->windowHandle()->handle()) {
            const QRect pixels = top->windowHandle()->handle()->geometry();
            if (!QRect(QPoint(0, 0), screen).contains(pixels))
                off << QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(QString::fromLatin1(top->metaObject()->className()))
                           .arg(pixels.x()).arg(pixels.y()).arg(pixels.width()).arg(pixels.height());
        }
    return off.join(QStringLiteral("; ")).toStdString();
}

// The visible windows of this program other than the key window.
QList<QWidget*> otherWindows()
{
    QList<QWidget*> others;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != Window::keyWindow())
            others << top;
    return others;
}

// Whether other windows of this program are visible, each of them shown by the X server.
bool otherWindowsShown()
{
    const QList<QWidget*> others = otherWindows();
    return !others.isEmpty() && std::all_of(others.begin(), others.end(), [](QWidget* other) {
        return other->windowHandle() && other->windowHandle()->isExposed();
    });
}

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

    // The phone screens of the settings, each smaller than 500x300 one way or both.
    static std::vector<QSize> phoneScreens()
    {
        return {QSize(480, 320), QSize(568, 320), QSize(667, 375), QSize(736, 414)};
    }

    // The login screen in a window opened on the phone screen canvas; the window as it is shown.
    Window* showLoginOn(QSize canvas, YROiPhoneNewLoginVC*& login)
    {
        setScreenSize(QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height()));
        login = new YROiPhoneNewLoginVC;
        window()->setRootViewController(login);
        Window* w = shownWindow();
        EXPECT_EQ(DisplayScale::pixelSize(w->windowHandle()), canvas);
        return w;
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
    FMGVideoPlayView* player = page->addPlayer();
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

    // The picture covers the screen from edge to edge: the test stream is bright at both ends of
    // each row, and almost everywhere between (its dark box and moving marks cover a few of the
    // points looked at in some frames, so the frames are looked at until one shows it).
    const auto lights = [&view](const QImage& image) {
        int edges = 0;
        int lit = 0;
        for (int j = 1; j <= 4; ++j) {
            const int y = view.top() + view.height() * j / 5;
            edges += qGray(image.pixel(view.left() + 4, y)) > 40;
            edges += qGray(image.pixel(view.right() - 4, y)) > 40;
            for (int i = 1; i <= 4; ++i)
                lit += qGray(image.pixel(view.left() + view.width() * i / 5, y)) > 40;
        }
        return std::pair(edges, lit);
    };
    const QImage full = shotWhen(QStringLiteral("window-player-full-screen"), [&](const QImage& image) {
        const auto [edges, lit] = lights(image);
        return edges == 8 && lit >= 10;
    });
    const auto [edges, lit] = lights(full);
    EXPECT_EQ(edges, 8);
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
    const QSize screen = display().screenSize();
    for (const QSize canvas : phoneScreens()) {
        const QString name = QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height());
        SCOPED_TRACE(name.toStdString());
        YROiPhoneNewLoginVC* login = nullptr;
        Window* w = showLoginOn(canvas, login);
        if (DisplayScale::pixelSize(w->windowHandle()) != canvas)
            continue;

        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
        ASSERT_TRUE(waitUntil([&] { return w->isFullScreen(); }, 10000));
        ASSERT_TRUE(waitFor(w, screen)) << describe(w);
        shot(QStringLiteral("window-f11-full-screen-%1").arg(name));
        // The window manager tells the window where it is once more, as it may at any time (here
        // because it was asked to move it): Qt then tells it the window's smallest size again, at
        // the full screen's scale.
        const int answers = geometryAnswers(w);
        ASSERT_TRUE(xdotool({QStringLiteral("windowmove"), QString::number(w->winId()), QStringLiteral("0"), QStringLiteral("0")}));
        ASSERT_TRUE(waitUntil([&] { return geometryAnswers(w) > answers; }, 10000));
        // Back, the window manager gives the phone screen in steps of the full screen's scale:
        // the window asks for it again to the pixel.
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
        ASSERT_TRUE(waitUntil([&] { return !w->isFullScreen(); }, 10000));
        EXPECT_TRUE(waitFor(w, canvas)) << describe(w);
    }

    // Maximized (as the title bar's button does), the window takes the screen's room less the
    // window manager's frame, and the canvas follows.
    Window* w = window();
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
    // (xwininfo, not xdotool, which counts the frame's offset twice in the window's position.)
    const auto geometry = [&] {
        QString out;
        display().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &out);
        const auto number = [&](const char* label) {
            return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(out).captured(1).toInt();
        };
        return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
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

TEST_F(DesktopWindowTest, AWindowMadeSmallerThanThePhoneScreenKeepsItAndShowsTheLoginScreenWhole)
{
    const QColor blue = FormScreenParts::rowBorderColor();
    for (const QSize canvas : phoneScreens()) {
        const QString name = QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height());
        SCOPED_TRACE(name.toStdString());
        YROiPhoneNewLoginVC* login = nullptr;
        Window* w = showLoginOn(canvas, login);
        if (DisplayScale::pixelSize(w->windowHandle()) != canvas)
            continue;
        const QRect button = pixelRect(login->loginBtn());

        // The window manager keeps the window at the phone screen at scale 1 where it is smaller.
        const int answers = geometryAnswers(w);
        xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QStringLiteral("500"),
                 QStringLiteral("300")});
        ASSERT_TRUE(waitUntil([&] { return geometryAnswers(w) > answers; }, 10000));
        const QSize kept = canvas.expandedTo(QSize(500, 300));
        ASSERT_TRUE(waitFor(w, kept)) << DisplayScale::pixelSize(w->windowHandle()).width() << "x"
                                      << DisplayScale::pixelSize(w->windowHandle()).height();
        EXPECT_EQ(DisplayScale::pixelSize(w->windowHandle()), kept);
        EXPECT_NEAR(w->scale(), 1.0, 1e-3);
        const QImage image = shot(QStringLiteral("window-login-%1-made-500x300").arg(name));
        // The login button is drawn whole, as many pixels wide as it is points.
        const QRect now = pixelRect(login->loginBtn());
        EXPECT_EQ(now.size(), button.size());
        EXPECT_NEAR(extentOf(image, pixelRect(w), now.center().y(), blue), button.width(), 2);
    }

    // A portrait screen turns the window; the turned window keeps the tall phone screen too.
    setScreenSize(QStringLiteral("667x375"));
    auto* root = new YROiPhoneNewLoginVC;
    window()->setRootViewController(root);
    Window* w = shownWindow();
    auto* portrait = new PortraitScreen;
    root->presentViewController(portrait, false);
    ASSERT_TRUE(waitFor(w, QSize(375, 667))) << describe(w);
    const int answers = geometryAnswers(w);
    xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QStringLiteral("300"), QStringLiteral("500")});
    ASSERT_TRUE(waitUntil([&] { return geometryAnswers(w) > answers; }, 10000));
    ASSERT_TRUE(waitFor(w, QSize(375, 667))) << describe(w);
    EXPECT_EQ(DisplayScale::pixelSize(w->windowHandle()), QSize(375, 667));
    const QImage turned = shot(QStringLiteral("window-portrait-made-300x500"));
    const QRect box = pixelRect(portrait->box);
    EXPECT_NEAR(extentOf(turned, pixelRect(w), box.center().y(), PortraitScreen::colour), 295, 2);
}

TEST_F(DesktopWindowTest, AWindowMadeAsSmallAsItMayAtALargerScaleEndsAtThePhoneScreenToThePixel)
{
    // At a scale above one Qt tells the window manager a smallest size rounded to whole points,
    // which can come out a pixel or two larger than the phone screen, and steps of about the
    // scale in pixels. Made the phone screen's size, or smaller, from such scales (1.8, 2, 2.8,
    // 2.5, 1.63), the window ends at the phone screen all the same.
    struct Case
    {
        QSize canvas;
        QSize from;
        QSize asked;
    };
    const Case cases[] = {
        {{667, 375}, {1200, 900}, {667, 375}},
        {{667, 375}, twice, {667, 375}},
        {{667, 375}, {1890, 1050}, {500, 300}},
        {{480, 320}, {1200, 900}, {480, 320}},
        {{736, 414}, {1200, 900}, {736, 414}},
    };
    for (const Case& c : cases) {
        const QString name = QStringLiteral("%1x%2-from-%3x%4")
                                 .arg(c.canvas.width()).arg(c.canvas.height()).arg(c.from.width()).arg(c.from.height());
        SCOPED_TRACE(name.toStdString());
        YROiPhoneNewLoginVC* login = nullptr;
        Window* w = showLoginOn(c.canvas, login);
        ASSERT_TRUE(resizeTo(w, c.from)) << describe(w);
        xdotool({QStringLiteral("windowsize"), QString::number(w->winId()), QString::number(c.asked.width()),
                 QString::number(c.asked.height())});
        EXPECT_TRUE(waitFor(w, c.canvas)) << describe(w);
        EXPECT_NEAR(w->scale(), 1.0, 1e-4);

        // The screen reaches the window's last row and column: no black line along either.
        const QRect area = pixelRect(w);
        const QImage image = shot(QStringLiteral("window-login-%1-made-smallest").arg(name));
        const QColor background(image.pixel(area.topLeft() + QPoint(3, 60)));
        for (int i = 0; i < 4; ++i) {
            const QPoint bottom(area.left() + 3 + (area.width() - 6) * i / 3, area.bottom());
            const QPoint right(area.right(), area.top() + 60 + (area.height() - 63) * i / 3);
            for (const QPoint at : {bottom, right})
                EXPECT_TRUE(colorNear(QColor(image.pixel(at)), background, 6))
                    << at.x() << "," << at.y() << " is " << QColor(image.pixel(at)).name().toStdString();
        }
    }
}

TEST_F(DesktopWindowTest, AnUprightScreenLiesWholeOnTheScreensFreeAreaAndTheWindowComesBackWhereItWas)
{
    auto* root = new YROiPhoneNewLoginVC;
    window()->setRootViewController(root);
    Window* w = shownWindow();
    QWindow* handle = w->windowHandle();
    ASSERT_TRUE(resizeTo(w, twice)) << describe(w);
    // Lower on the screen: upright at the same scale the window would be 1334 pixels high, more
    // than the screen has, and from there it would run off its bottom.
    ASSERT_TRUE(xdotool({QStringLiteral("windowmove"), QString::number(w->winId()), QStringLiteral("200"), QStringLiteral("200")}));
    ASSERT_TRUE(waitUntil([&] { return DisplayScale::pixelGeometry(handle).topLeft() == QPoint(200, 200); }, 10000))
        << describe(w);
    ASSERT_TRUE(waitForPicture(w));
    const QRect before = DisplayScale::pixelGeometry(handle);

    // Turned as the window manager answers (Qt takes the size asked for as the window's until then).
    const int answers = geometryAnswers(w);
    auto* portrait = new PortraitScreen;
    root->presentViewController(portrait, false);
    ASSERT_TRUE(waitUntil([&] { return geometryAnswers(w) > answers; }, 10000)) << describe(w);
    ASSERT_TRUE(waitFor(w, DisplayScale::pixelSize(handle))) << describe(w);
    // The window with its frame lies on the screen's free area, as tall as that (less the window
    // manager's steps).
    const QRect turned = DisplayScale::pixelGeometry(handle);
    const QMargins frame = DisplayScale::frameMargins(handle);
    const QRect room = DisplayScale::availablePixels(handle);
    EXPECT_TRUE(room.contains(turned.marginsAdded(frame))) << describe(w);
    EXPECT_GE(turned.height() + frame.top() + frame.bottom(), room.height() - 2) << describe(w);
    // The bar along the screen's bottom edge shows from side to side, its last row too.
    const QRect bar = pixelRect(portrait->bar);
    const auto barShown = [&](const QImage& image) {
        return extentOf(image, pixelRect(w), bar.bottom() - 1, PortraitScreen::barColour);
    };
    const QImage image = shotWhen(QStringLiteral("window-upright-on-the-screen"),
                                  [&](const QImage& image) { return barShown(image) >= bar.width() - 2; });
    EXPECT_TRUE(QRect(QPoint(0, 0), display().screenSize()).contains(bar));
    EXPECT_NEAR(barShown(image), bar.width(), 2);

    // Back to the first screen, back where it was, at the size it had. The window manager gives
    // that size and nothing on the way: a size it gave the upright shape while the window turned
    // (grown to the landscape screen's smallest width, say) would be taken for the user's.
    const int answersUpright = geometryAnswers(w);
    portrait->dismissViewController(false);
    EXPECT_TRUE(waitFor(w, twice)) << describe(w);
    EXPECT_EQ(DisplayScale::pixelGeometry(handle), before) << describe(w);
    for (const QSize answer : geometryAnswersSince(w, answersUpright))
        EXPECT_EQ(answer, before.size());
    shot(QStringLiteral("window-upright-and-back"));
}

TEST_F(DesktopWindowTest, LeavingMaximizedGivesThePhoneScreenBackToThePixel)
{
    const QColor blue = FormScreenParts::rowBorderColor();
    for (const QSize canvas : phoneScreens()) {
        const QString name = QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height());
        SCOPED_TRACE(name.toStdString());
        YROiPhoneNewLoginVC* login = nullptr;
        Window* w = showLoginOn(canvas, login);
        if (DisplayScale::pixelSize(w->windowHandle()) != canvas)
            continue;
        const int buttonWidth = pixelRect(login->loginBtn()).width();

        // As the title bar's button does: through the window manager.
        const QString id = QString::number(w->winId());
        ASSERT_TRUE(display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id,
                                  QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
        ASSERT_TRUE(waitUntil([&] { return DisplayScale::pixelSize(w->windowHandle()).width() > 1800; }));
        ASSERT_TRUE(waitFor(w, DisplayScale::pixelSize(w->windowHandle())));
        EXPECT_GT(w->scale(), 2.5);
        ASSERT_TRUE(display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id,
                                  QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")}));
        ASSERT_TRUE(waitUntil([&] { return !w->isMaximized(); }));
        EXPECT_TRUE(waitFor(w, canvas)) << describe(w);
        EXPECT_NEAR(w->scale(), 1.0, 1e-4);
        const QImage image = shot(QStringLiteral("window-login-%1-after-maximized").arg(name));
        EXPECT_NEAR(extentOf(image, pixelRect(w), pixelRect(login->loginBtn()).center().y(), blue), buttonWidth, 2);
    }
}

TEST_F(DesktopWindowTest, OverAMaximizedWindowThePictureDialogAndEveryPopUpLieOnTheScreenReadable)
{
    ImagePicker::setChooser(nullptr);
    auto* login = new YROiPhoneNewLoginVC;
    window()->setRootViewController(login);
    Window* w = shownWindow();
    w->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return DisplayScale::pixelSize(w->windowHandle()).width() > 1800; }));
    ASSERT_TRUE(waitFor(w, DisplayScale::pixelSize(w->windowHandle())));
    const qreal scale = w->scale();
    ASSERT_GT(scale, 2.5);
    const QSize screen = display().screenSize();
    const QRect area = pixelRect(w);

    std::optional<std::optional<QString>> picked;
    ImagePicker::pickImage(login, login, [&](const std::optional<QString>& path) { picked = path; });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = w->findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    ASSERT_TRUE(waitForPicture(w));
    const QImage shown = shot(QStringLiteral("window-maximized-picture-dialog"));
    EXPECT_EQ(windowsOffTheScreen(screen), "");
    EXPECT_EQ(otherWindows(), QList<QWidget*>());
    // The dialog covers the window, drawn at its scale: the label before the file name is dark
    // text on the dialog's light face, as tall as its font at that scale.
    const QRect face = pixelRect(dialog);
    EXPECT_LE(std::abs(face.left() - area.left()) + std::abs(face.top() - area.top()), 2);
    EXPECT_NEAR(face.width(), area.width(), 3);
    EXPECT_NEAR(face.height(), area.height(), 3);
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_TRUE(label);
    const QRect labelPixels = pixelRect(label);
    const QRect ink = inkBounds(shown.copy(labelPixels), [](const QColor& c) { return qGray(c.rgb()) < 100; });
    const QFontMetricsF metrics(label->font());
    EXPECT_GT(ink.height(), 0.6 * metrics.capHeight() * scale);
    EXPECT_GT(qGray(shown.pixel(labelPixels.topLeft() + QPoint(1, 1))), 200);

    // Its pop-ups are windows of their own, at the screen's scale: each lies on the screen.
    const auto press = [&](QWidget* widget, int button) {
        const QPoint at = pixelRect(widget).center();
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QString::number(button)});
    };
    const auto closePopUp = [&] {
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return waitUntil([] { return otherWindows().isEmpty(); });
    };
    for (const char* combo : {"lookInCombo", "fileTypeCombo"}) {
        SCOPED_TRACE(combo);
        press(dialog->findChild<QComboBox*>(QString::fromLatin1(combo)), 1);
        ASSERT_TRUE(waitUntil(otherWindowsShown));
        shot(QStringLiteral("window-maximized-%1").arg(QString::fromLatin1(combo)));
        EXPECT_EQ(windowsOffTheScreen(screen), "");
        ASSERT_TRUE(closePopUp());
    }
    // The file list's menu runs a loop of its own: looked at, and closed, from inside it.
    std::optional<std::string> menuOff;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        look.stop();
        waitUntil(otherWindowsShown);
        shot(QStringLiteral("window-maximized-file-menu"));
        menuOff = windowsOffTheScreen(screen);
        menu->close();
    });
    look.start();
    QWidget* list = dialog->findChild<QWidget*>(QStringLiteral("treeView"));
    ASSERT_TRUE(list && list->isVisible());
    press(list, 3);
    ASSERT_TRUE(waitUntil([&] { return menuOff.has_value(); }, 15000));
    EXPECT_EQ(*menuOff, "");
    ASSERT_TRUE(waitUntil([] { return otherWindows().isEmpty(); }));
    // A tool button's tip.
    auto* up = dialog->findChild<QToolButton*>(QStringLiteral("toParentButton"));
    const QPoint tipAt = pixelRect(up).center();
    xdotool({QStringLiteral("mousemove"), QString::number(tipAt.x()), QString::number(tipAt.y())});
    ASSERT_TRUE(waitUntil(otherWindowsShown, 10000));
    shot(QStringLiteral("window-maximized-tool-tip"));
    EXPECT_EQ(windowsOffTheScreen(screen), "");

    // Cancelled, it is gone, and the answer is nothing.
    press(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), 1);
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    EXPECT_FALSE(picked->has_value());
    EXPECT_FALSE(w->findChild<QFileDialog*>());

    // A text field's menu.
    press(login->phoneNoTF(), 3);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) && otherWindowsShown(); }));
    shot(QStringLiteral("window-maximized-text-menu"));
    EXPECT_EQ(windowsOffTheScreen(screen), "");
    ASSERT_TRUE(closePopUp());
}
