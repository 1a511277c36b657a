// The web pages, side by side with nothing but the browser engine's own start.
//   BM_AgreementFirstPaint: from presenting the user agreement page (its bundled HTML) to the
//     first frame of the agreement's text drawn in its web view, in software. The first opening of
//     the process also starts the browser engine: it is reported apart as "cold_ms"; the timed
//     iterations open the page again and again on the started engine. "load_finished_ms" is when
//     the page reported its load finished (the picture may come before or after).
//   BM_WebPageResident: resident memory of this process after opening a portal page (loaded from
//     a loopback peer) and closing it 5 times ("rss_5_mb") and 50 times ("rss_50_mb");
//     "growth_pct" is the second against the first, aim at most 10 %. The renderer runs in a
//     process of its own and ends with its page, so it is not counted.
//   BM_WebMemoryOvershoot/kind: a page that takes memory as fast as it can (kind 0: array buffers
//     filled from the page and two workers at once; 1: 8000 x 8000 canvases; 2: WebAssembly
//     memories; 3: blobs, which the engine keeps in this process; each would stop at 2 GB, the
//     workers at 1 GB each) until it is stopped: how far the engine's processes together, with what
//     this process took meanwhile, went past their bound (640 MB) before the page's renderer ended
//     ("overshoot_mb", aim at most 64 MB; the highest each process held, added up over those alive
//     together, and this process's growth, looked at every 2 ms), and how fast the page took memory
//     ("fill_mb_per_s", from its first piece to its end).
#include "HTMLWebVC.h"
#include "QtBenchmarkMain.h"
#include "ResidentMemory.h"
#include "WebProcessPeaks.h"
#include "WebViewVC.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "web/WebError.h"
#include "web/WebView.h"
#include "web/WebViewDelegate.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QHttpServer>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A data folder of its own and a window with a plain root screen to present pages from.
class Environment
{
public:
    Environment()
    {
        Storage::setRoot(m_dir.path());
        UserDefaults::reload();
        m_window.resize(667, 375);
        m_window.makeKeyAndVisible();
        m_root = new ViewController;
        m_window.setRootViewController(m_root);
    }
    ~Environment()
    {
        Storage::setRoot({});
        UserDefaults::reload();
    }

    ViewController* root() const { return m_root; }

    // Dismisses the page at once and lets it be deleted.
    void close()
    {
        QPointer<ViewController> page = m_root->presentedViewController();
        m_root->dismissViewController(false);
        if (!QTest::qWaitFor([&] { return page.isNull(); }, 5000))
            qWarning("a closed page was not deleted");
    }

private:
    QTemporaryDir m_dir;
    Window m_window;
    ViewController* m_root = nullptr;
};

// Whether the web view shows some of the agreement's dark text on its white page.
bool showsText(WebView* view)
{
    QWidget* content = view ? view->contentWidget() : nullptr;
    if (!content || content->width() == 0)
        return false;
    const QImage image = content->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 120)
                return true;
    }
    return false;
}

// Presents the agreement page and waits for its first painted text; the milliseconds taken, or a
// negative number when it never came. finishedMs: when the page reported its load finished.
double openAgreement(Environment& environment, double* finishedMs = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    auto* page = new WebViewVC;
    environment.root()->presentViewController(page, false);
    double finished = -1;
    double painted = -1;
    const bool both = QTest::qWaitFor([&] {
        WebView* view = page->webView();
        if (finished < 0 && view && !view->isLoading() && !view->title().isEmpty())
            finished = double(timer.nsecsElapsed()) / 1e6;
        if (painted < 0 && showsText(view))
            painted = double(timer.nsecsElapsed()) / 1e6;
        return finished >= 0 && painted >= 0;
    }, 60000);
    if (finishedMs)
        *finishedMs = finished;
    return both ? painted : -1;
}

void BM_AgreementFirstPaint(benchmark::State& state)
{
    Environment environment;
    const double cold = openAgreement(environment);
    environment.close();
    if (cold < 0) {
        state.SkipWithError("the agreement was never painted");
        return;
    }
    double finishedTotal = 0;
    for (auto _ : state) {
        double finished = 0;
        const double ms = openAgreement(environment, &finished);
        finishedTotal += finished;
        if (ms < 0) {
            state.SkipWithError("the agreement was never painted");
            return;
        }
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        environment.close();
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = cold;
    state.counters["load_finished_ms"] = finishedTotal / double(state.iterations());
}
BENCHMARK(BM_AgreementFirstPaint)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WebPageResident(benchmark::State& state)
{
    QHttpServer server;
    server.route("/portal", [] {
        QByteArray body = "<html><head><meta charset='utf-8'><title>Portal</title></head><body>";
        for (int i = 0; i < 200; ++i)
            body += "<p>特惠专区 " + QByteArray::number(i) + "</p>";
        return QHttpServerResponse("text/html; charset=utf-8", body + "</body></html>");
    });
    const quint16 port = server.listen(QHostAddress::LocalHost);
    const QString address = QString("http://127.0.0.1:%1/portal").arg(port);
    Environment environment;

    auto openAndClose = [&] {
        auto* page = new HTMLWebVC;
        page->setUrlString(address);
        environment.root()->presentViewController(page, false);
        WebView* view = page->findChild<WebView*>();
        const bool loaded = QTest::qWaitFor([&] { return view->title() == "Portal" && !view->isLoading(); }, 60000);
        environment.close();
        return loaded;
    };

    double fifth = 0;
    double fiftieth = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 50; ++i) {
            if (!openAndClose()) {
                state.SkipWithError("the page did not load");
                return;
            }
            if (i == 5 || i == 50) {
                QTest::qWait(500);
                (i == 5 ? fifth : fiftieth) = residentMegabytes();
            }
        }
    }
    state.counters["rss_5_mb"] = fifth;
    state.counters["rss_50_mb"] = fiftieth;
    state.counters["growth_pct"] = fifth > 0 ? (fiftieth - fifth) / fifth * 100 : 0;
}
BENCHMARK(BM_WebPageResident)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
const BenchAim residentAim("BM_WebPageResident", "growth_pct", BenchAim::AtMost, 10);

// Hears only whether the page failed (its renderer ended).
class FailureWatch : public WebViewDelegate
{
public:
    void didFailLoadWithError(WebView*, const WebError&) override { failed = true; }
    bool failed = false;
};

void BM_WebMemoryOvershoot(benchmark::State& state)
{
    constexpr double bound = 640;
    static const char* const takers[] = {
        // Each of the page and its two workers fills 32 MB pieces; the page counts what they hold.
        R"(var workers = [0, 1].map(function() {
             var w = new Worker(URL.createObjectURL(new Blob(['var kept = []; onmessage = function() {'
               + ' while (kept.length < 32) { var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7);'
               + ' kept.push(b); } };'])));
             w.postMessage(0);
             return w;
           });
           function take() { var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(b); return 32; })",
        R"(function take() { var c = document.createElement('canvas'); c.width = 8000; c.height = 8000;
             var g = c.getContext('2d'); g.fillStyle = '#c33'; g.fillRect(0, 0, 8000, 8000); g.getImageData(0, 0, 1, 1);
             kept.push(c); return 244; })",
        R"(function take() { var m = new WebAssembly.Memory({initial: 512, maximum: 65536});
             new Uint8Array(m.buffer).fill(7); kept.push(m); return 32; })",
        R"(function take() { var b = new ArrayBuffer(32 << 20); new Uint8Array(b).fill(7); kept.push(new Blob([b]));
             return 32; })",
    };
    const QByteArray page = QByteArray(R"(<title>start</title><body><script>
var kept = [], held = 0;
)") + takers[state.range(0)] + R"(
function step() {
  try { held += take(); } catch (e) {}
  document.title = 'held ' + held;
  if (held < 2048) setTimeout(step, 0);
}
step();
</script></body>)";
    QHttpServer server;
    server.route("/take", [page] { return QHttpServerResponse("text/html", page); });
    const quint16 port = server.listen(QHostAddress::LocalHost);
    Environment environment;

    double overshoot = 0;
    double rate = 0;
    for (auto _ : state) {
        WebProcessPeaks peaks;
        FailureWatch watch;
        auto* view = new WebView(QRectF(0, 0, 400, 300), environment.root());
        view->setDelegate(&watch);
        view->show();
        QElapsedTimer timer;
        view->loadRequest(QUrl(QString("http://127.0.0.1:%1/take").arg(port)));
        bool started = false;
        double atStart = 0;
        const bool stopped = QTest::qWaitFor([&] {
            if (!started && view->title().startsWith("held")) {
                started = true;
                atStart = peaks.withProgramMegabytes();
                timer.start();
            }
            return watch.failed;
        }, 120000);
        peaks.stop();
        const double seconds = started ? double(timer.nsecsElapsed()) / 1e9 : 0;
        delete view;
        if (!stopped) {
            state.SkipWithError("the page was never stopped");
            return;
        }
        overshoot = std::max(0.0, peaks.withProgramMegabytes() - bound);
        rate = seconds > 0 ? (peaks.withProgramMegabytes() - atStart) / seconds : 0;
    }
    state.counters["overshoot_mb"] = overshoot;
    state.counters["fill_mb_per_s"] = rate;
}
BENCHMARK(BM_WebMemoryOvershoot)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
const BenchAim overshootAim("BM_WebMemoryOvershoot", "overshoot_mb", BenchAim::AtMost, 64);

} // namespace

int main(int argc, char** argv)
{
    WebView::prepareProcess();
    return runQtBenchmarks(argc, argv);
}
