// The picture after the window changes, on a virtual X server with a window manager: for each
// screen that shows a video (a page's player, its full view, the live player, the 360-degree
// screen) and for the home screen, each change of the window (resized, maximized and back, full
// screen on and off with F11 or with the screen's own full view, Escape, turned upright and back)
// leaves the screen showing what a fresh painting of the window's widgets gives: the video where
// its player lies, at the player's size in pixels, and nothing of an older picture anywhere. Every
// check is made on a grab of the whole screen: a grab of a widget cannot see the video's own
// window, nor what the window has left unpainted.
#include "AccountKeys.h"
#include "DesktopTest.h"
#include "FMGVideoPlayView.h"
#include "FakeLivePortal.h"
#include "FakePeer.h"
#include "FakeRegionalSource.h"
#include "PeerSettle.h"
#include "PlayPage.h"
#include "PlayerViewController.h"
#include "SBPageFlowView.h"
#include "TestMedia.h"
#include "TestSphere.h"
#include "TestWait.h"
#include "VirtualDisplay.h"
#include "YROiPhoneNewLoginVC.h"
#include "YROiPhoneRootVC.h"
#include "YROiPhoneTVSecondVC.h"
#include "lists/ScrollView.h"
#include "media/MediaPlayer.h"
#include "media/PanoramaView.h"
#include "media/VideoSurface.h"
#include "storage/UserDefaults.h"
#include "views/Button.h"
#include "window/DisplayScale.h"
#include "window/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A screen that shows in portrait only: the window turns upright while it is on top.
class UprightScreen : public ViewController
{
public:
    UprightScreen()
    {
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("background: #3a6ea5;"));
    }
    unsigned supportedInterfaceOrientations() const override { return Orientation::Portrait; }
};

// A change of the window, made as a user makes it; true once the window has taken it.
struct Change
{
    QString name;
    std::function<bool()> make;
};

} // namespace

class DesktopWindowChangeTest : public DesktopTest
{
protected:
    static void SetUpTestSuite() { MediaPlayer::setAudioOutput(QStringLiteral("null")); }

    void TearDown() override
    {
        PeerSettle::settle(peer);
        DesktopTest::TearDown();
    }

    // Makes each change in turn and checks the screen after it against a fresh painting of the
    // window, with the videos videos() gives then.
    void checkChanges(const QString& screen, const QList<Change>& changes,
                      const std::function<QList<VideoSurface*>()>& videos, bool framesMove)
    {
        Window* w = window();
        for (const Change& change : changes) {
            SCOPED_TRACE((screen + QStringLiteral(", ") + change.name).toStdString());
            ASSERT_TRUE(change.make()) << describe(w) << "; the screen last: " << lastScreenDifference();
            checkPicture(screen + QStringLiteral("-") + change.name, videos(), framesMove);
        }
    }

    void checkPicture(const QString& name, const QList<VideoSurface*>& videos, bool framesMove)
    {
        PictureDifference difference;
        QString file = name;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        EXPECT_TRUE(waitForFreshPainting(window(), videos, QStringLiteral("change-") + file, framesMove, &difference))
            << difference.describe() << "; window " << describe(window());
    }

    // The changes of a plain window of the phone's size: resized and back, maximized and back,
    // full screen with F11 and back.
    QList<Change> plainWindowChanges()
    {
        Window* w = window();
        const QSize phone(667, 375);
        const QString id = QString::number(w->winId());
        const auto maximized = [this, id](bool on) {
            return display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id,
                                                            QStringLiteral("-b"),
                                                            QLatin1String(on ? "add" : "remove")
                                                                + QLatin1String(",maximized_vert,maximized_horz")});
        };
        return {
            {QStringLiteral("resized to 1200x900"), [=, this] { return resizeTo(w, QSize(1200, 900)); }},
            {QStringLiteral("resized back"), [=, this] { return resizeTo(w, phone); }},
            {QStringLiteral("maximized"),
             [=, this] {
                 return maximized(true)
                     && waitUntil([&] { return DisplayScale::pixelSize(w->windowHandle()).width() > 1800; }, 10000)
                     && waitFor(w, DisplayScale::pixelSize(w->windowHandle()));
             }},
            {QStringLiteral("maximized no more"),
             [=, this] { return maximized(false) && waitUntil([&] { return !w->isMaximized(); }, 10000) && waitFor(w, phone); }},
            {QStringLiteral("F11"), [=, this] { return fullScreenWithF11(true); }},
            {QStringLiteral("F11 again"), [=, this] { return fullScreenWithF11(false) && waitFor(w, phone); }},
        };
    }

    bool fullScreenWithF11(bool on)
    {
        Window* w = window();
        return xdotool({QStringLiteral("key"), QStringLiteral("F11")})
            && waitUntil([&] { return w->isFullScreen() == on; }, 10000)
            && (!on || waitFor(w, display().screenSize()));
    }

    // Escape typed on the keyboard; the window leaves full screen.
    bool escape()
    {
        Window* w = window();
        return xdotool({QStringLiteral("key"), QStringLiteral("Escape")})
            && waitUntil([&] { return !w->isFullScreen(); }, 10000)
            && waitFor(w, DisplayScale::pixelSize(w->windowHandle()));
    }

    // A click at the middle of widget, on the screen.
    bool click(QWidget* widget)
    {
        const QPoint at = pixelRect(widget).center();
        return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    }

    // The window made full screen by a screen's full-screen state.
    bool fullScreenByTheScreen()
    {
        Window* w = window();
        return waitUntil([&] { return w->isFullScreen(); }, 10000) && waitFor(w, display().screenSize());
    }

    // Plays address in the page's player until frames come.
    static bool playing(FMGVideoPlayView* player, const QString& address)
    {
        player->setUrlString(address);
        player->player()->play();
        VideoSurface* surface = player->playerLayer();
        return waitUntil([&] { return surface->framesRendered() >= 3; }, 60000);
    }

    FakePeer peer;
};

// A page's player, inline right of the page's left column: while it plays, paused, after its item
// ended and after one failed; then its full view, with F11 setting the full screen aside and back,
// and Escape.
TEST_F(DesktopWindowChangeTest, APagesPlayerAndItsFullView)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    peer.serveFiles(QStringLiteral("/media"), TestMedia::folder());
    auto* page = new PlayPage(QRect(120, 0, 547, 375));
    window()->setRootViewController(page);
    FMGVideoPlayView* player = page->addPlayer();
    Window* w = shownWindow();
    const auto videos = [&] { return QList<VideoSurface*>{player->playerLayer()}; };
    ASSERT_TRUE(playing(player, peer.url(QStringLiteral("/media/") + TestMedia::longPath())));

    QList<Change> changes = plainWindowChanges();
    changes << Change{QStringLiteral("turned upright"), [&] {
                          page->presentViewController(new UprightScreen, false);
                          return waitFor(w, QSize(375, 667));
                      }}
            << Change{QStringLiteral("turned back"), [&] {
                          page->presentedViewController()->dismissViewController(false);
                          return waitFor(w, QSize(667, 375));
                      }};
    checkChanges(QStringLiteral("page playing"), changes, videos, true);

    player->player()->pause();
    checkChanges(QStringLiteral("page paused"), plainWindowChanges(), videos, false);

    // Ended: the last frame stays.
    ASSERT_TRUE(playing(player, peer.url(QStringLiteral("/media/") + TestMedia::vodPath())));
    ASSERT_TRUE(waitUntil([&] { return player->player()->status() == MediaPlayer::Status::ReadyToPlay
                                       && player->player()->currentTime() >= 2.9; }, 60000));
    checkChanges(QStringLiteral("page ended"), plainWindowChanges().mid(2, 4), videos, false);

    // Failed: the player says so over what it showed last.
    player->setUrlString(peer.url(QStringLiteral("/media/missing/index.m3u8")));
    player->player()->play();
    ASSERT_TRUE(waitUntil([&] { return player->player()->status() == MediaPlayer::Status::Failed; }, 60000));
    checkChanges(QStringLiteral("page failed"), plainWindowChanges().mid(2, 4), videos, false);

    ASSERT_TRUE(playing(player, peer.url(QStringLiteral("/media/") + TestMedia::longPath())));
    const QList<Change> fullView = {
        {QStringLiteral("full view"), [&] { return click(player->fullScreenBtn()) && fullScreenByTheScreen(); }},
        {QStringLiteral("F11 sets it aside"), [&] { return fullScreenWithF11(false) && waitFor(w, QSize(667, 375)); }},
        {QStringLiteral("F11 back"), [&] { return fullScreenWithF11(true); }},
        {QStringLiteral("Escape"), [&] { return escape() && player->parentWidget() == page->column; }},
    };
    checkChanges(QStringLiteral("full view"), fullView, videos, true);

    // Paused in the full view and left: no new frame comes to place the video again.
    const QList<Change> pausedFullView = {
        {QStringLiteral("full view paused"),
         [&] {
             if (!click(player->fullScreenBtn()) || !fullScreenByTheScreen())
                 return false;
             player->player()->pause();
             return waitForScreen(w);
         }},
        {QStringLiteral("paused, Escape"), [&] { return escape() && player->parentWidget() == page->column; }},
    };
    checkChanges(QStringLiteral("full view paused"), pausedFullView, videos, false);
}

// The live player a channel of the live screen opens, full screen, left with Escape; three times.
TEST_F(DesktopWindowChangeTest, TheLivePlayerOpenedAndLeftThreeTimes)
{
    ASSERT_TRUE(TestMedia::available()) << TestMedia::errorText().toStdString();
    FakeLivePortal portal;
    FakeRegionalSource south;
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    portal.install();
    south.install();
    portal.giveToken(QStringLiteral("guest-token"));
    portal.serveMedia();
    portal.addChannel(QStringLiteral("601"), QStringLiteral("CCTV-1"), portal.mediaUrl(TestMedia::longPath()));
    const QJsonObject channel{{"id", 601}, {"imageLink", "http://127.0.0.1:9/logo.png"}, {"name", "CCTV-1"},
                              {"posterLink", "http://127.0.0.1:9/poster.jpg"}};
    peer.on(QStringLiteral("/yarrovideo/1.1.2/channelList"),
            Reply::json(QJsonObject{{"status", 0},
                                    {"datas", QJsonObject{{"zhujiang", QJsonArray{channel}}, {"southRibao", QJsonArray{}}}}}));
    auto* root = new ViewController;
    window()->setRootViewController(root);
    auto* live = new YROiPhoneTVSecondVC;
    live->setBackTpye(QStringLiteral("央视"));
    root->presentViewController(live, false);
    live->loadViewIfNeeded();
    shownWindow();
    ASSERT_TRUE(waitUntil([&] { return live->leftChannelDataArr().size() == 1 && live->tokenStr().has_value(); }, 60000));
    const auto videos = [&] {
        FMGVideoPlayView* player = live->fmVideoPlayer();
        return player && player->isVisible() ? QList<VideoSurface*>{player->playerLayer()} : QList<VideoSurface*>{};
    };

    for (int start = 1; start <= 3; ++start) {
        QList<Change> changes = {
            {QStringLiteral("channel %1 opened").arg(start),
             [&] {
                 live->flowView()->layoutIfNeeded();
                 const quint64 before = live->fmVideoPlayer() ? live->fmVideoPlayer()->playerLayer()->framesRendered() : 0;
                 return click(live->flowView()->scrollView()) && fullScreenByTheScreen()
                     && waitUntil([&] { return live->fmVideoPlayer()->playerLayer()->framesRendered() > before + 2; }, 60000);
             }},
            {QStringLiteral("left with Escape %1").arg(start), [&] { return escape(); }},
        };
        if (start == 1) {
            // F11 sets the live player's full screen aside and brings it back.
            changes.insert(1, {QStringLiteral("F11 sets it aside"),
                               [&] { return fullScreenWithF11(false) && waitFor(window(), QSize(667, 375)); }});
            changes.insert(2, {QStringLiteral("F11 back"), [&] { return fullScreenWithF11(true); }});
        }
        checkChanges(QStringLiteral("live"), changes, videos, true);
    }
}

// The 360-degree screen, full screen while it shows, with F11 setting the full screen aside and
// back, left with Escape.
TEST_F(DesktopWindowChangeTest, The360DegreeScreenOpenedAndLeft)
{
    QTemporaryDir streams;
    ASSERT_TRUE(streams.isValid());
    const QString error = TestSphere::makeCompass(streams.path() + QStringLiteral("/sphere.mp4"), 30);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    peer.serveFiles(QStringLiteral("/vr"), streams.path());
    auto* opener = new ViewController;
    window()->setRootViewController(opener);
    shownWindow();
    QPointer<PlayerViewController> screen;
    const auto videos = [&] { return screen ? QList<VideoSurface*>{screen->vrLibrary()->surface()} : QList<VideoSurface*>{}; };
    const QList<Change> changes = {
        {QStringLiteral("opened"),
         [&] {
             screen = new PlayerViewController;
             screen->initParams(QUrl(peer.url(QStringLiteral("/vr/sphere.mp4"))));
             opener->presentViewController(screen, false);
             advance(ViewController::transitionMs);
             return fullScreenByTheScreen()
                 && waitUntil([&] { return screen->vrLibrary()->surface()->framesRendered() >= 3; }, 60000);
         }},
        {QStringLiteral("F11 sets it aside"), [&] { return fullScreenWithF11(false) && waitFor(window(), QSize(667, 375)); }},
        {QStringLiteral("F11 back"), [&] { return fullScreenWithF11(true); }},
        {QStringLiteral("left with Escape"),
         [&] {
             // The screen slides away as its close button takes it away.
             if (!xdotool({QStringLiteral("key"), QStringLiteral("Escape")})
                 || !waitUntil([&] { return !screen || screen->isBeingDismissed(); }, 10000))
                 return false;
             advance(ViewController::transitionMs);
             return waitUntil([&] { return screen.isNull() && !window()->isFullScreen(); }, 10000)
                 && waitFor(window(), QSize(667, 375));
         }},
    };
    checkChanges(QStringLiteral("360"), changes, videos, true);
}

// The home screen, after F11 tried once on the login screen: F11 in and out, maximized and back.
TEST_F(DesktopWindowChangeTest, TheHomeScreenAfterTheLoginScreensFullScreen)
{
    setSetting("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    setSetting("NetworkType", "wifi");
    for (const char* path : {"/series", "/movie", "/varietyVideoServlet", "/everyoneWatching", "/meWatching",
                             "/likeWatch", "/initIndex", "/hotPointServlet", "/hotVideoContentServlet"})
        peer.on(QStringLiteral("/yarrovideo/1.1.2") + QLatin1String(path), Reply::json(QJsonObject{}));
    window()->setRootViewController(new YROiPhoneNewLoginVC);
    shownWindow();
    const QList<Change> login = {
        {QStringLiteral("F11"), [&] { return fullScreenWithF11(true); }},
        {QStringLiteral("F11 again"), [&] { return fullScreenWithF11(false) && waitFor(window(), QSize(667, 375)); }},
    };
    checkChanges(QStringLiteral("login"), login, [] { return QList<VideoSurface*>{}; }, false);

    // Logged in, the home screen comes.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(AccountKeys::YarroisLogin, true);
    defaults.setString(AccountKeys::userId, "u1");
    defaults.setString(AccountKeys::phoneNo, "13800000000");
    auto* home = new YROiPhoneRootVC;
    window()->setRootViewController(home);
    home->loadViewIfNeeded();
    checkPicture(QStringLiteral("home"), {}, false);
    checkChanges(QStringLiteral("home"), plainWindowChanges(), [] { return QList<VideoSurface*>{}; }, false);
}
