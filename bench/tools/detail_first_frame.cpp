// Measures, for a detail page, the time from handing it a content id to the first video frame its
// player puts on the screen (directly, or painted by the window: FirstFrameOnScreen): the page is
// presented, asks the back end (on loopback) for the programme, loads the stream its reply names,
// the play button is pressed as soon as the reply is shown and the three-second countdown is
// skipped on a manual clock. Prints per run "page_ms <ms>". The first page of the process is
// cold: before it the window has drawn text (the fonts are loaded, as on the screen a user comes
// from) and the media module is mapped (as mpv's libraries are when it starts), but no engine has
// started and no stream has been opened. The pages after it are warm. After each page has gone
// and the process has settled (see settle) it prints "rss_kb <run> <kB> threads <n> settled_ms
// <ms>": the resident memory and the threads of the process, and how long it took to settle, so
// that many runs in one process show what each opened and closed page leaves behind.
//
//   detail_first_frame API_BASE_URL CONTENT_ID [RUNS] [movie|hot]
// In the bench environment (BenchEnvironment.h); the network type is Wi-Fi.
#include "BenchApplication.h"
#include "BenchEnvironment.h"
#include "EventLoopWait.h"
#include "FMGVideoPlayView.h"
#include "FirstFrameOnScreen.h"
#include "HotSecondClassVC.h"
#include "MovieSecondClassVC.h"
#include "ResidentMemory.h"
#include "base/ModuleLoader.h"
#include "base/Settings.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"
#include "time/ManualClock.h"
#include "views/Label.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The names of the process's threads.
QStringList threadNames()
{
    QStringList names;
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll().trimmed());
    }
    return names;
}

// Runs the event loop until the page's player has gone: deleted objects are deleted, its engine
// has shut down on its own thread (libmpv names its threads "mpv/...": none is left) and no thread
// has come or gone for 100 ms (the thread that shut the engine down has ended); or 5 s have
// passed. The threads that stay for the life of the process (the media proxy's, the network
// manager's, the thread pool's) do not count. Returns the milliseconds it took.
qint64 settle()
{
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer stable;
    stable.start();
    qsizetype threads = -1;
    while (waited.elapsed() < 5000) {
        settleFor(10);
        const QStringList names = threadNames();
        if (names.size() != threads) {
            threads = names.size();
            stable.restart();
        }
        const bool engineLeft = std::any_of(names.begin(), names.end(),
                                            [](const QString& name) { return name.startsWith(QLatin1String("mpv/")); });
        if (!engineLeft && stable.elapsed() >= 100)
            break;
    }
    const qint64 ms = waited.elapsed();
    settleFor(100);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    prepareBenchEnvironment();
    BenchApplication app(argc, argv);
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
    // The screen a user comes from has drawn its texts; the media module is mapped.
    {
        auto* from = new ViewController;
        window.setRootViewController(from);
        auto* text = new Label(QRectF(20, 20, 300, 40), from);
        text->setFont(Label::systemFont(15));
        text->setText(QStringLiteral("追剧 大片 综艺 剧集 1"));
        window.grab();
    }
    if (!ModuleLoader::instance(QStringLiteral("media"))) {
        std::fprintf(stderr, "no media module\n");
        return 1;
    }
    settleFor(10);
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
        page->loadViewIfNeeded();
        FirstFrameOnScreen shown(page->fmVideoPlayer()->player(), page->fmVideoPlayer()->playerLayer(), elapsed);
        if (!runEventsUntil(replied, 30000)) {
            std::fprintf(stderr, "run %d: no reply\n", run + 1);
            ++failures;
            continue;
        }
        play();
        const double pageMs = shown.wait(30000);
        if (pageMs < 0) {
            std::fprintf(stderr, "run %d: no frame (%s)\n", run + 1,
                         qPrintable(page->fmVideoPlayer()->player()->errorText()));
            ++failures;
            continue;
        }
        std::printf("page_ms %.3f\n", pageMs);
        std::fflush(stdout);
        page->gobackAction();
        clock.advance(1000);
        const qint64 settledMs = settle();
        std::printf("rss_kb %d %lld threads %d settled_ms %lld\n", run + 1, qRound64(residentMegabytes() * 1024),
                    int(threadNames().size()), settledMs);
        std::fflush(stdout);
    }
    window.setRootViewController(nullptr);
    app.processEvents();
    Clock::install(nullptr);
    return failures == 0 ? 0 : 1;
}
