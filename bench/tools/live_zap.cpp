// Measures zapping on the live channel screen: from a tap on the centre poster (the portal's
// play request, the master playlist, the variant choice) to the first frame of the chosen
// variant on the screen's player. The portal and the streams are served by the caller (see
// live_zap.py) at BASE. The screen is opened and waits for its channel list, its guest token
// and its player's engine (outside the measured span); then the tap, and the wait for the
// frame. Beside the zap it times the two requests of a zap alone (play request, then playlist)
// as the loopback round trips, and the media engine alone from loading VARIANT to its first
// frame on a surface of the screen's size (a new player made and its engine started first,
// outside the span), after the zap or, with engine-first, before it.
// Prints: "zap_ms <ms> roundtrips_ms <ms> engine_ms <ms> variant <url played>".
//
//   live_zap BASE VARIANT [engine-first]
#include "FMGVideoPlayView.h"
#include "LivePortal.h"
#include "SBPageFlowView.h"
#include "YROiPhoneTVSecondVC.h"
#include "base/Settings.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "storage/Storage.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace {

// Sleeps between events: the timed overload of processEvents drops WaitForMoreEvents and would
// spin, taking a core from the engine's threads for the whole wait. The timer wakes the wait
// when no event comes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The play request and the playlist, one after the other, as a zap sends them.
double roundTrips(QObject* context, const QString& token)
{
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    LivePortal::postTvPlay(context, token, QJsonValue("601"), [&](const QJsonValue& reply) {
        const auto info = LivePortal::playInfoOf(reply);
        if (!info) {
            done = true;
            return;
        }
        LivePortal::getPlaylist(context, info->playLink, [&](const QString&) { done = true; });
    });
    waitUntil([&] { return done; }, 10000);
    return clock.nsecsElapsed() / 1e6;
}

// The media engine alone: load to first frame; -1 when no frame came.
double engineFirstFrame(const QUrl& url, QSize size)
{
    MediaPlayer player;
    VideoSurface surface;
    surface.resize(size);
    surface.setPlayer(&player);
    surface.show();
    // The engine's start falls outside the span, as mpv's core set-up does.
    waitUntil([&] { return player.isEngineStarted(); }, 30000);
    player.play();
    QElapsedTimer clock;
    clock.start();
    player.replaceCurrentItem(url);
    if (!waitUntil([&] { return surface.framesRendered() > 0; }, 30000))
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

// One zap on a new screen: -1 when no frame came; the address played goes to played.
double zap(ViewController* root, QString* played)
{
    auto* screen = new YROiPhoneTVSecondVC;
    screen->setBackTpye("央视");
    root->presentViewController(screen, false);
    screen->loadViewIfNeeded();
    if (!waitUntil([&] { return !screen->liveChannelNewDataArr().isEmpty() && screen->tokenStr(); }, 10000)) {
        std::fprintf(stderr, "no channel list or token\n");
        return -1;
    }
    screen->flowView()->layoutIfNeeded();
    // Time to look at the screen: its player's engine has started by the tap.
    waitUntil([&] { return screen->fmVideoPlayer()->player()->isEngineStarted(); }, 30000);
    VideoSurface* surface = screen->fmVideoPlayer()->playerLayer();
    const quint64 before = surface->framesRendered();
    QElapsedTimer clock;
    clock.start();
    screen->didSelectItemAtIndex(0, screen->flowView());
    const bool shown = waitUntil([&] { return surface->framesRendered() > before; }, 30000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!shown)
        std::fprintf(stderr, "no frame (%s)\n", qPrintable(screen->fmVideoPlayer()->player()->errorText()));
    *played = screen->fmVideoPlayer()->player()->currentUrl().toString();
    root->dismissViewController(false);
    waitUntil([] { return false; }, 50);
    return shown ? ms : -1;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s BASE VARIANT [engine-first]\n", argv[0]);
        return 2;
    }
    const QString base = args[1];
    const QUrl variant(args[2]);
    const bool engineFirst = args.size() > 3 && args[3] == "engine-first";

    QTemporaryDir home;
    Storage::setRoot(home.path());
    Settings& settings = Settings::instance();
    settings.set("ApiBaseUrl", base + "/yarrovideo/1.1.2");
    settings.set("LivePortalUserUrl", base + "/UPORTAL");
    settings.set("LivePortalEpgUrl", base + "/EPGPORTAL");
    MediaPlayer::setAudioOutput("null");

    Window window;
    window.makeKeyAndVisible();
    auto* root = new ViewController;
    window.setRootViewController(root);
    const QSize size = window.size();

    double engine = engineFirst ? engineFirstFrame(variant, size) : 0;
    QString played;
    const double zapped = zap(root, &played);
    if (!engineFirst)
        engine = engineFirstFrame(variant, size);
    const double trips = roundTrips(root, QStringLiteral("bench"));
    if (zapped < 0 || engine < 0)
        return 1;
    std::printf("zap_ms %.3f roundtrips_ms %.3f engine_ms %.3f variant %s\n", zapped, trips, engine,
                qPrintable(played));
    return 0;
}
