// The phone home screen against a loopback back end, side by side with the plain screen that stood
// in for it.
//   BM_FirstPaint/placeholder, BM_FirstPaint/home: from making the screen (the login state is
//     known) to its first whole frame drawn in software, the home screen starting from its caches
//     (first pages of 27, 14, 27 and 6 posters, read on another thread: the frame does not wait
//     for them). Read home against placeholder (aim: 300 ms).
//   BM_HomePosterScroll: one frame per iteration of the series tab holding 1,000 posters whose
//     pictures come from the loopback peer: move, lay out, draw into an image of its size in
//     pixels. "frames_per_s" is to be read against 60, "live_cells" is the most poster cells alive
//     at once, "image_requests" the most picture downloads running at once (aim: 6 at most).
//   Both at scales 1 and 2: "scale" is the device pixel ratio the screen is made and drawn at (2:
//   twice the points in each direction, as the window draws it when scaled up; "pixel_ratio"
//   shows the ratio the frame was drawn at).
//   BM_HomeResident: resident memory of the process at the home screen with its first pages of
//     posters and their pictures loaded, and whether any Qt WebEngine library is mapped. Run it
//     alone (--benchmark_filter=Resident) so that nothing else has grown the process first;
//     "baseline_mb" is the process before any screen (aim: under 120 MB, WebEngine 0).
//   BM_HomeHugeLists/records: every list of the back end answers that many tiny records (400,000
//     is about 6 MB, under the reply limit). "peak_mb" is the most the process held while the home
//     screen took the five first pages in, "rss_mb" what it held once they were in, "cache_kb" the
//     largest list cache written. Then the next start from those caches: "make_ms" is making the
//     screen and drawing its first frame, against "make_empty_ms" for the same without any cache,
//     and "held_ms" the longest the main thread was then held until every cached list shows (aim:
//     a frame, 16.7 ms, for the difference and for the hold; the cache files are read on another
//     thread); "next_rss_mb" the process then. Run it alone too (--benchmark_filter=HugeLists).
#include "HomeListCache.h"
#include "HomeListFeed.h"
#include "QtBenchmarkMain.h"
#include "ResidentMemory.h"
#include "ScreenScale.h"
#include "YROiPhoneRootVC.h"
#include "base/Settings.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewCell.h"
#include "lists/ScrollView.h"
#include "network/RemoteImageLoader.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "window/ViewController.h"
#include "window/Window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The back end and the picture server: "/yarrovideo/1.1.2/series" answers count series whose
// posters are "/img/<n>.png" (twelve pictures in turn); every other list answers nothing.
class LoopbackPeer
{
public:
    explicit LoopbackPeer(int count)
    {
        for (int i = 0; i < 12; ++i) {
            QImage image(300, 420, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 160, 200));
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.drawEllipse(QRect(40, 80, 220, 220));
            painter.end();
            QBuffer buffer(&m_pictures.emplace_back());
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        m_server.route("/img/<arg>", [this](const QString& name) {
            const int n = name.section(u'.', 0, 0).toInt();
            return QHttpServerResponse("image/png", m_pictures[size_t(n) % m_pictures.size()]);
        });
        m_port = m_server.listen(QHostAddress::LocalHost);
        m_series = reply(count);
        m_server.route("/yarrovideo/1.1.2/series", [this] { return QHttpServerResponse(m_series); });
        m_server.route("/yarrovideo/1.1.2/<arg>", [](const QString&) { return QHttpServerResponse(QJsonObject()); });
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // A first-page reply of count series.
    QJsonObject reply(int count) const
    {
        QJsonArray datas;
        for (int i = 0; i < count; ++i)
            datas.append(QJsonObject{{"cid", QString::number(i)},
                                     {"serieName", QString("剧集 %1").arg(i + 1)},
                                     {"imgUrl", url(QString("/img/%1.png").arg(i))}});
        return QJsonObject{{"status", 0}, {"total", count}, {"datas", datas}};
    }

private:
    QHttpServer m_server;
    std::vector<QByteArray> m_pictures;
    QJsonObject m_series;
    quint16 m_port = 0;
};

// A data folder of its own, the back end on the loopback peer, a user logged in.
class Environment
{
public:
    explicit Environment(const LoopbackPeer& peer)
    {
        Storage::setRoot(m_dir.path());
        Settings::instance().set("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
        Settings::instance().set("NetworkType", "wifi");
        UserDefaults::reload();
        UserDefaults::standard().setString("userId", "u1");
    }
    ~Environment()
    {
        // The caches still being written go to this folder while it is there.
        BackgroundFileWriter::shared().waitForAll();
        RemoteImageLoader::shared().clearCache();
        Storage::setRoot({});
        UserDefaults::reload();
    }

private:
    QTemporaryDir m_dir;
};

// The plain screen the program showed in the home screen's place.
ViewController* placeholderScreen()
{
    auto* screen = new ViewController;
    screen->setObjectName("YROiPhoneRootVC");
    screen->setAttribute(Qt::WA_StyledBackground, true);
    screen->setStyleSheet("#YROiPhoneRootVC { background: rgb(39, 37, 54); } QLabel { color: white; font-size: 24px; }");
    auto* layout = new QVBoxLayout(screen);
    auto* label = new QLabel("Yarro 首页", screen);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return screen;
}

void BM_FirstPaint(benchmark::State& state)
{
    const bool home = state.range(0) == 1;
    const ScreenScale scale(double(state.range(1)));
    LoopbackPeer peer(0);
    Environment environment(peer);
    // The caches of a previous run: the first pages at the sizes the screen asks.
    HomeListCache::write("zhuiju.plist", peer.reply(27));
    HomeListCache::write("zongyi.plist", peer.reply(27));
    HomeListCache::write("yuanxian.plist", peer.reply(14));
    HomeListCache::write("vr.plist", peer.reply(6));
    BackgroundFileWriter::shared().waitForAll();
    QImage frame;
    for (auto _ : state) {
        Window window;
        window.makeKeyAndVisible();
        QElapsedTimer timer;
        timer.start();
        ViewController* screen = home ? new YROiPhoneRootVC : placeholderScreen();
        window.setRootViewController(screen);
        screen->loadViewIfNeeded();
        QCoreApplication::sendPostedEvents();
        frame = window.grab().toImage();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(home ? "home" : "placeholder");
    state.counters["pixel_ratio"] = frame.devicePixelRatio();
}
BENCHMARK(BM_FirstPaint)
    ->ArgNames({"home", "scale"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

void BM_HomePosterScroll(benchmark::State& state)
{
    const ScreenScale scale(double(state.range(1)));
    LoopbackPeer peer(1000);
    Environment environment(peer);
    Window window;
    window.makeKeyAndVisible();
    auto* home = new YROiPhoneRootVC;
    window.setRootViewController(home);
    home->loadViewIfNeeded();
    home->seriesFeed()->loadFirstPage();
    if (!QTest::qWaitFor([&] { return home->tvDataArr().size() >= 1000; }, 10000)) {
        state.SkipWithError("the posters did not come");
        return;
    }
    home->homeScrollView()->setContentOffset(QPointF(home->width(), 0));
    CollectionView* grid = home->zhuijuCollectionView();
    const double step = double(state.range(0));
    QImage frame = ScreenScale::frameFor(*grid);
    int mostCells = 0;
    int mostRequests = 0;
    for (auto _ : state) {
        double y = grid->contentOffset().y() + step;
        if (y > grid->maximumContentOffset().y())
            y = 0;
        grid->setContentOffset(QPointF(0, y));
        QCoreApplication::processEvents(); // pictures coming in, as between frames
        frame.fill(Qt::black);
        grid->render(&frame);
        mostCells = std::max(mostCells, CollectionViewCell::liveCount());
        mostRequests = std::max(mostRequests, RemoteImageLoader::shared().downloadsInFlight());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live_cells"] = mostCells;
    state.counters["image_requests"] = mostRequests;
    state.counters["posters"] = double(home->tvDataArr().size());
    state.counters["pixel_ratio"] = frame.devicePixelRatio();
}
// Points moved per frame (a slow drag, a brisk one and a fling), at scales 1 and 2.
BENCHMARK(BM_HomePosterScroll)
    ->ArgNames({"step", "scale"})
    ->ArgsProduct({{4, 16, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Whether a Qt WebEngine library is mapped into this process.
bool webEngineMapped()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("WebEngine");
}

void BM_HomeResident(benchmark::State& state)
{
    const double baseline = residentMegabytes();
    LoopbackPeer peer(27);
    Environment environment(peer);
    double resident = 0;
    for (auto _ : state) {
        Window window;
        window.resize(667, 375);
        window.makeKeyAndVisible();
        auto* home = new YROiPhoneRootVC;
        window.setRootViewController(home);
        home->loadViewIfNeeded();
        home->seriesFeed()->loadFirstPage();
        if (!QTest::qWaitFor([&] { return home->tvDataArr().size() == 27; }, 10000)) {
            state.SkipWithError("the posters did not come");
            return;
        }
        home->homeScrollView()->setContentOffset(QPointF(home->width(), 0));
        // Every poster on show has its picture.
        QTest::qWait(500);
        if (!QTest::qWaitFor([] { return RemoteImageLoader::shared().downloadsInFlight() == 0; }, 10000))
            state.SkipWithError("the pictures did not come");
        window.grab();
        resident = residentMegabytes();
    }
    state.counters["rss_mb"] = resident;
    state.counters["baseline_mb"] = baseline;
    state.counters["webengine_mapped"] = webEngineMapped() ? 1 : 0;
}
BENCHMARK(BM_HomeResident)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every list path answers count records of an id alone, with that total.
class HugeListPeer
{
public:
    explicit HugeListPeer(int count)
    {
        QByteArray datas = "[";
        for (int i = 0; i < count; ++i)
            datas += (i ? ",{\"cid\":" : "{\"cid\":") + QByteArray::number(i) + '}';
        datas += ']';
        m_reply = "{\"status\":0,\"total\":" + QByteArray::number(count) + ",\"datas\":" + datas + '}';
        m_server.route("/yarrovideo/1.1.2/<arg>",
                       [this](const QString&) { return QHttpServerResponse("application/json", m_reply); });
        m_port = m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    qsizetype replyBytes() const { return m_reply.size(); }

private:
    QHttpServer m_server;
    QByteArray m_reply;
    quint16 m_port = 0;
};

// The longest the main thread went without running its event loop while it waited for done
// (at most timeoutMs), in milliseconds; -1 when done never held.
double longestHoldUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    const bool ok = QTest::qWaitFor(done, timeoutMs);
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    return ok ? longest / 1e6 : -1;
}

void BM_HomeHugeLists(benchmark::State& state)
{
    const int count = int(state.range(0));
    HugeListPeer peer(count);
    QTemporaryDir dir;
    Storage::setRoot(dir.path());
    Settings::instance().set("ApiBaseUrl", peer.url("/yarrovideo/1.1.2"));
    Settings::instance().set("NetworkType", "wifi");
    UserDefaults::reload();
    UserDefaults::standard().setString("userId", "u1");
    const QStringList caches{"zhuiju.plist", "yuanxian.plist", "zongyi.plist", "vr.plist"};
    double peak = 0;
    double resident = 0;
    double cacheKb = 0;
    double madeEmpty = 0;
    double made = 0;
    double held = 0;
    double nextResident = 0;
    for (auto _ : state) {
        {
            Window window;
            window.makeKeyAndVisible();
            auto* home = new YROiPhoneRootVC;
            window.setRootViewController(home);
            home->loadViewIfNeeded();
            QCoreApplication::processEvents();
            resetPeakResident();
            home->loadTVNewShops();
            home->loadNewMovieShops();
            home->loadZongyiNewShops();
            home->loadVRNewShops();
            home->loadTuijianNewShops();
            const bool in = QTest::qWaitFor([&] {
                return !home->tvDataArr().isEmpty() && !home->movieDataArr().isEmpty() && !home->zongyiDataArr().isEmpty()
                       && !home->vrDataArr().isEmpty() && !home->recommendDataArr().isEmpty();
            }, 120000);
            BackgroundFileWriter::shared().waitForAll();
            QTest::qWait(200);
            peak = peakResidentMegabytes();
            resident = residentMegabytes();
            if (!in) {
                state.SkipWithError("the lists did not come");
                break;
            }
        }
        for (const QString& name : caches)
            cacheKb = std::max(cacheKb, QFileInfo(Storage::documentsPath() + '/' + name).size() / 1024.0);

        // The next start: nothing answers any more, the caches are all there is. Making the screen
        // and its first frame, first in a data folder without caches, then with them.
        Settings::instance().set("ApiBaseUrl", "http://127.0.0.1:9/yarrovideo/1.1.2");
        Window window;
        window.makeKeyAndVisible();
        const auto make = [&window] {
            QElapsedTimer making;
            making.start();
            auto* home = new YROiPhoneRootVC;
            window.setRootViewController(home);
            home->loadViewIfNeeded();
            QCoreApplication::sendPostedEvents();
            window.grab();
            return std::pair(home, making.nsecsElapsed() / 1e6);
        };
        {
            QTemporaryDir empty;
            Storage::setRoot(empty.path());
            madeEmpty = make().second;
            Storage::setRoot(dir.path());
        }
        YROiPhoneRootVC* home = nullptr;
        std::tie(home, made) = make();
        held = longestHoldUntil([&] {
            return !home->tvDataArr().isEmpty() && !home->movieDataArr().isEmpty() && !home->zongyiDataArr().isEmpty()
                   && !home->vrDataArr().isEmpty();
        }, 60000);
        nextResident = residentMegabytes();
        if (held < 0) {
            state.SkipWithError("the cached lists did not show");
            break;
        }
        state.SetIterationTime(held / 1000);
    }
    Storage::setRoot({});
    UserDefaults::reload();
    state.counters["reply_mb"] = peer.replyBytes() / 1048576.0;
    state.counters["peak_mb"] = peak;
    state.counters["rss_mb"] = resident;
    state.counters["cache_kb"] = cacheKb;
    state.counters["make_ms"] = made;
    state.counters["make_empty_ms"] = madeEmpty;
    state.counters["held_ms"] = held;
    state.counters["next_rss_mb"] = nextResident;
    if (held > 1000.0 / 60 || made - madeEmpty > 1000.0 / 60) {
        // An error hides the counters: the figures go with it.
        const std::string past = QString("the main thread was held %1 ms, or making took %7 ms against %8 ms "
                                         "without caches: past a frame (reply %2 MB, peak %3 MB, rss %4 MB, cache "
                                         "%5 kB, next rss %6 MB)")
                                     .arg(held, 0, 'f', 1)
                                     .arg(peer.replyBytes() / 1048576.0, 0, 'f', 1)
                                     .arg(peak, 0, 'f', 0)
                                     .arg(resident, 0, 'f', 0)
                                     .arg(cacheKb, 0, 'f', 0)
                                     .arg(nextResident, 0, 'f', 0)
                                     .arg(made, 0, 'f', 1)
                                     .arg(madeEmpty, 0, 'f', 1)
                                     .toStdString();
        state.SkipWithError(past.c_str());
    }
}
BENCHMARK(BM_HomeHugeLists)
    ->ArgName("records")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(400000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
