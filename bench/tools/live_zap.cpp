// Measures zapping on the live channel screen: from a tap on the centre poster (the portal's
// play request, the master playlist, the variant choice) to the first frame of the chosen variant
// on the screen (put there directly, or painted by the window: FirstFrameOnScreen). The portal and
// the streams are served by the caller (see live_zap.py) at BASE. The screen is opened and waits
// for its channel list, its guest token and its player's engine (outside the measured span); then
// the tap, and the wait for the frame: the first zap of the process, cold (no stream opened yet
// in it). Then the user goes back from the player (its item unloaded) and taps again: the same
// player zaps again, warm. Prints "cold_ms <ms>" and "warm_ms <ms>".
//
// With "engine", the media engine alone instead: a player on a surface of the screen's size, its
// engine started first (outside the span), from loading VARIANT to its first frame on the screen;
// cold, then warm (the item unloaded and loaded again on the same player).
//
//   live_zap BASE VARIANT [engine]
#include "BenchEnvironment.h"
#include "EventLoopWait.h"
#include "FMGVideoPlayView.h"
#include "FirstFrameOnScreen.h"
#include "SBPageFlowView.h"
#include "YROiPhoneTVSecondVC.h"
#include "base/Settings.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "storage/Storage.h"
#include "views/Button.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <array>
#include <cstdio>
#include <functional>

namespace {

// Runs action, which loads a new item into player, and waits for the item's first frame on the
// screen: the milliseconds from the action to then, -1 when none came.
double untilFrameShown(MediaPlayer* player, VideoSurface* surface, const std::function<void()>& action)
{
    QElapsedTimer clock;
    FirstFrameOnScreen shown(player, surface, clock);
    clock.start();
    action();
    return shown.wait(30000);
}

// The media engine alone: load to first frame on the screen, cold and warm; -1 when none came.
std::array<double, 2> engineFirstFrames(const QUrl& url, QSize size)
{
    QWidget window;
    window.resize(size);
    MediaPlayer player;
    auto* surface = new VideoSurface(&window);
    surface->resize(size);
    surface->setPlayer(&player);
    window.show();
    // The engine's start falls outside the span, as mpv's core set-up does.
    runEventsUntil([&] { return player.isEngineStarted(); }, 30000);
    player.play();
    std::array<double, 2> times{};
    for (double& ms : times) {
        player.clearCurrentItem();
        settleFor(300);
        ms = untilFrameShown(&player, surface, [&] { player.replaceCurrentItem(url); });
    }
    return times;
}

// A cold zap and a warm one on a new screen: -1 when no frame came. Each must play variant.
std::array<double, 2> zaps(ViewController* root, const QUrl& variant)
{
    std::array<double, 2> times = {-1, -1};
    auto* screen = new YROiPhoneTVSecondVC;
    screen->setBackTpye("央视");
    root->presentViewController(screen, false);
    screen->loadViewIfNeeded();
    if (!runEventsUntil([&] { return !screen->liveChannelNewDataArr().isEmpty() && screen->tokenStr(); }, 10000)) {
        std::fprintf(stderr, "no channel list or token\n");
        return times;
    }
    screen->flowView()->layoutIfNeeded();
    // Time to look at the screen: its player's engine has started by the tap.
    MediaPlayer* player = screen->fmVideoPlayer()->player();
    runEventsUntil([&] { return player->isEngineStarted(); }, 30000);
    VideoSurface* surface = screen->fmVideoPlayer()->playerLayer();
    for (double& ms : times) {
        ms = untilFrameShown(player, surface, [&] { screen->didSelectItemAtIndex(0, screen->flowView()); });
        if (ms < 0 || player->currentUrl() != variant) {
            std::fprintf(stderr, "no frame of %s (%s; %s)\n", qPrintable(variant.toString()),
                         qPrintable(player->currentUrl().toString()), qPrintable(player->errorText()));
            ms = -1;
            break;
        }
        // Back from the player to the channels, as the user goes before the next tap.
        if (auto* back = screen->findChild<Button*>(QStringLiteral("playerBackButton")))
            back->click();
        settleFor(300);
    }
    root->dismissViewController(false);
    settleFor(50);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchEnvironment();
    BenchApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s BASE VARIANT [engine]\n", argv[0]);
        return 2;
    }
    const QString base = args[1];
    const QUrl variant(args[2]);
    const bool engineAlone = args.size() > 3 && args[3] == "engine";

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

    const std::array<double, 2> times = engineAlone ? engineFirstFrames(variant, window.size()) : zaps(root, variant);
    if (times[0] < 0 || times[1] < 0)
        return 1;
    std::printf("cold_ms %.3f\nwarm_ms %.3f\n", times[0], times[1]);
    return 0;
}
