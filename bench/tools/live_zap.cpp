// Measures zapping on the live channel screen: from a tap on the centre poster (the portal's
// play request, the master playlist, the variant choice) to the first frame of the chosen
// variant on the screen's player. The portal and the streams are served by the caller (see
// live_zap.py) at BASE. Each run opens a new screen, waits for its channel list and guest token
// (outside the measured span), taps, and waits for the frame. Beside each zap it times the two
// requests of a zap alone (play request, then playlist) as the loopback round trips.
// Prints per run: "zap_ms <ms> roundtrips_ms <ms> variant <url>".
//
//   live_zap BASE [RUNS]
#include "FMGVideoPlayView.h"
#include "LivePortal.h"
#include "MediaPlayer.h"
#include "SBPageFlowView.h"
#include "Settings.h"
#include "Storage.h"
#include "VideoSurface.h"
#include "ViewController.h"
#include "Window.h"
#include "YROiPhoneTVSecondVC.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s BASE [RUNS]\n", argv[0]);
        return 2;
    }
    const QString base = args[1];
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;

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

    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        auto* screen = new YROiPhoneTVSecondVC;
        screen->setBackTpye("央视");
        root->presentViewController(screen, false);
        screen->loadViewIfNeeded();
        if (!waitUntil([&] { return !screen->liveChannelNewDataArr().isEmpty() && screen->tokenStr(); }, 10000)) {
            std::fprintf(stderr, "run %d: no channel list or token\n", run + 1);
            return 1;
        }
        screen->flowView()->layoutIfNeeded();
        const double trips = roundTrips(screen, *screen->tokenStr());

        VideoSurface* surface = screen->fmVideoPlayer()->playerLayer();
        const quint64 before = surface->framesRendered();
        QElapsedTimer clock;
        clock.start();
        screen->didSelectItemAtIndex(0, screen->flowView());
        const bool shown = waitUntil([&] { return surface->framesRendered() > before; }, 30000);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!shown) {
            std::fprintf(stderr, "run %d: no frame (%s)\n", run + 1,
                         qPrintable(screen->fmVideoPlayer()->player()->errorText()));
            ++failures;
        } else {
            std::printf("zap_ms %.3f roundtrips_ms %.3f variant %s\n", ms, trips,
                        qPrintable(screen->fmVideoPlayer()->player()->currentUrl().toString()));
            std::fflush(stdout);
        }
        root->dismissViewController(false);
        waitUntil([] { return false; }, 50);
    }
    return failures == 0 ? 0 : 1;
}
