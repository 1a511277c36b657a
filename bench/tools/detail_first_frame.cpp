// Measures, for a detail page, the time from handing it a content id to the first video frame its
// player shows: the page is presented, asks the back end (on loopback) for the programme, loads the
// stream its reply names, the play button is pressed as soon as the reply is shown and the
// three-second countdown is skipped on a manual clock. Prints per run "page_ms <ms>" (content id
// to first frame) and "reply_ms <ms>" (content id to the reply shown: the loopback round trip as
// the page sees it).
//
//   detail_first_frame API_BASE_URL CONTENT_ID [RUNS] [movie|hot]
// Offscreen Qt platform unless set; the network type is Wi-Fi; the modules of the build folder
// unless YARRO_MODULES names others.
#include "FMGVideoPlayView.h"
#include "HotSecondClassVC.h"
#include "ManualClock.h"
#include "MediaPlayer.h"
#include "MovieSecondClassVC.h"
#include "Settings.h"
#include "SpinUntil.h"
#include "VideoSurface.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("YARRO_MODULES"))
        qputenv("YARRO_MODULES", YARRO_BENCH_MODULES);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s API_BASE_URL CONTENT_ID [RUNS] [movie|hot]\n", argv[0]);
        return 2;
    }
    const int runs = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    const bool hot = args.size() > 4 && args[4] == QLatin1String("hot");

    QTemporaryDir home;
    Settings::instance().load(home.path() + "/yarro.conf");
    Settings::instance().set("ApiBaseUrl", args[1]);
    Settings::instance().set("NetworkType", "wifi");
    MediaPlayer::setAudioOutput("null");
    ManualClock clock;
    Clock::install(&clock);

    Window window;
    window.makeKeyAndVisible();
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        auto* root = new ViewController;
        window.setRootViewController(root);
        app.processEvents();

        DetailPage* page = nullptr;
        std::function<bool()> replied;
        std::function<void()> play;
        if (hot) {
            auto* clip = new HotSecondClassVC;
            replied = [clip] { return clip->playUrl().has_value(); };
            play = [clip] { clip->hotPlayButtonAction(); };
            page = clip;
        } else {
            auto* movie = new MovieSecondClassVC;
            replied = [movie] { return movie->firstPlayUrl().has_value(); };
            play = [movie, &clock] {
                movie->moviePlayButtonAction();
                clock.advance(3000);
            };
            page = movie;
        }

        QElapsedTimer elapsed;
        elapsed.start();
        page->setContentId(args[2]);
        root->presentViewController(page, false);
        if (!spinUntil(replied, 30000)) {
            std::fprintf(stderr, "run %d: no reply\n", run + 1);
            ++failures;
            continue;
        }
        const double replyMs = elapsed.nsecsElapsed() / 1e6;
        play();
        VideoSurface* surface = page->fmVideoPlayer()->playerLayer();
        const bool shown = spinUntil([surface] { return surface->framesRendered() > 0; }, 30000);
        const double pageMs = elapsed.nsecsElapsed() / 1e6;
        if (!shown) {
            std::fprintf(stderr, "run %d: no frame (%s)\n", run + 1,
                         qPrintable(page->fmVideoPlayer()->player()->errorText()));
            ++failures;
            continue;
        }
        std::printf("reply_ms %.3f\npage_ms %.3f\n", replyMs, pageMs);
        std::fflush(stdout);
        page->gobackAction();
        clock.advance(1000);
        app.processEvents();
    }
    window.setRootViewController(nullptr);
    app.processEvents();
    Clock::install(nullptr);
    return failures == 0 ? 0 : 1;
}
