// Opens and closes a hot clip's web page again and again in one process and reports the resident
// memory after each close: the hot-clip page is presented, its reply names a web clip, play opens
// it in the page's web view, and once the page has loaded the user goes back. Prints per cycle
// "rss_kb <cycle> <kB>", taken after the page has gone and the event loop has settled.
//
//   detail_web_memory API_BASE_URL CONTENT_ID [CYCLES]
// In the bench environment (BenchEnvironment.h).
#include "BenchEnvironment.h"
#include "EventLoopWait.h"
#include "HotSecondClassVC.h"
#include "ResidentMemory.h"
#include "base/Settings.h"
#include "time/ManualClock.h"
#include "web/WebView.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    prepareBenchEnvironment();
    WebView::prepareProcess();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s API_BASE_URL CONTENT_ID [CYCLES]\n", argv[0]);
        return 2;
    }
    const int cycles = args.size() > 3 ? std::max(1, args[3].toInt()) : 20;

    QTemporaryDir home;
    Settings::instance().load(home.path() + "/yarro.conf");
    Settings::instance().set("ApiBaseUrl", args[1]);
    ManualClock clock;
    Clock::install(&clock);

    Window window;
    window.makeKeyAndVisible();
    auto* root = new ViewController;
    window.setRootViewController(root);
    int failures = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        auto* page = new HotSecondClassVC;
        page->setContentId(args[2]);
        root->presentViewController(page, false);
        if (!runEventsUntil([page] { return page->playUrl().has_value(); }, 30000)) {
            std::fprintf(stderr, "cycle %d: no reply\n", cycle);
            return 1;
        }
        page->hotPlayButtonAction();
        QPointer<WebView> web = page->playWeb();
        if (!web || !runEventsUntil([web] { return !web || (!web->isLoading() && !web->title().isEmpty()); }, 30000)) {
            std::fprintf(stderr, "cycle %d: the web page did not load\n", cycle);
            ++failures;
        }
        page->gobackAction();
        clock.advance(1000);
        settleFor(500);
        std::printf("rss_kb %d %lld\n", cycle, qRound64(residentMegabytes() * 1024));
        std::fflush(stdout);
    }
    window.setRootViewController(nullptr);
    settleFor(100);
    Clock::install(nullptr);
    return failures == 0 ? 0 : 1;
}
