// The phone home screen against a loopback back end. The peer answers on a thread of its own, so
// that its work is never counted as the screen's.
//   BM_FirstPaint/placeholder, BM_FirstPaint/home: from making the screen (the login state is
//     known) to its first whole frame drawn in software, the home screen starting from its caches
//     (first pages of 27, 14, 27 and 6 posters), beside the plain screen that stood in for it.
//     Aim: "first_paint_ms" of the home screen at most 300 ms.
//   BM_HomePosterScroll: one frame per iteration of the series tab holding 1,000 posters whose
//     pictures come from the loopback peer: move, lay out, draw into an image of its size in
//     pixels. Points moved per frame: a slow drag, a brisk one and a fling. Three lists:
//       list 0: the pictures come in as the frames go (what the user sees on a first pass; a
//               fling outruns the downloads and mostly draws placeholders);
//       list 1: every poster in view has its picture before the frame is drawn (the wait is not
//               timed: a list scrolled back over, or a drag the pictures keep up with);
//       list 2: as list 0, with a title of a megabyte at the fourth poster; the frames go down
//               two screens and back to the top, so that its cell comes into view again and
//               again. "title_frame_ms" is the mean time of the frames that show it.
//     "posters_shown_pct" is the share of the cells drawn that show their poster, not the
//     placeholder, read off the drawn frames. Aims: "frames_per_s" at least 60, "title_frame_ms"
//     at most a frame at 60 per second (16.7 ms), "image_requests" (the most picture downloads
//     running at once) at most 6. "live_cells" is the most poster cells alive at once.
//   BM_HomeListRecords: the series list's first page answered with N records (27, 1,000 and
//     10,000 whole records; 400,000 records holding only an id, 6 MB), from asking for it to the
//     first frame of the list drawn with them: the reply read, its records parsed, the list laid
//     out and drawn. "longest_main_ms" is the longest the main thread was held at once meanwhile
//     (one event, or the frame), aim at most 16 ms: no work on the main thread longer than a
//     frame. "kept" is the records the list holds.
//   BM_HomeHugeLists: every list of the back end answers N records of an id alone (400,000 is
//     about 6 MB, under the reply limit) and the home screen takes its five first pages in.
//     "before_mb" is the process with the screen up before, "peak_mb" the most it held meanwhile,
//     "rss_mb" what it holds once they are in (aim: under 120 MB, the home screen's), "cache_kb"
//     the largest list cache written (aim: at most 1 MB: a cache keeps what the first screens
//     show). Each of its instances runs in a process of its own.
//   BM_HomeCachedLists: the home screen made over the caches of its four lists, beside the same
//     screen made without caches in the same iteration. The caches hold N records each as they
//     were written: "by:0", by this program after replies of N records (through the home screen,
//     as in BM_HomeHugeLists); "by:1", whole first pages as an earlier version kept them (27: a
//     first page; 10,000; 400,000). "build_ms" and "build_without_caches_ms" are the making of
//     the screen with and without them, "after_build_ms" the longest event from then until every
//     cache has been read (and shown, or left), "shown" the lists that show cached records,
//     "cache_main_ms" the most the caches held the main thread at once: the larger of what they
//     added to the making and the longest event after it. Aim: at most 16 ms.
//   All but BM_HomeResident at scales 1 and 2, or at 1 where they measure no drawing: "scale" is
//   the device pixel ratio the screen is made and drawn at (2: twice the points in each
//   direction, as the window draws it when scaled up; "pixel_ratio" shows the ratio the frame was
//   drawn at).
//   BM_HomeResident: resident memory of the process at the home screen with its first pages of
//     posters and their pictures loaded, and whether any Qt WebEngine library is mapped, offscreen
//     ("display:0") and on a virtual X display ("display:1": Xvfb and openbox, as the desktop
//     tests run, whose OpenGL draws on the processor through a driver of some 50 MB, which the
//     offscreen platform never maps); "opengl_driver" tells whether that driver is mapped. Each
//     instance runs in a process of its own, so that nothing else has grown the process first;
//     "baseline_mb" is the process before any screen. Aims: "rss_mb" under 120, no WebEngine, no
//     OpenGL driver.
#include "EventLoopWait.h"
#include "HomeListCache.h"
#include "HomeListFeed.h"
#include "LongTitle.h"
#include "QtBenchmarkMain.h"
#include "ResidentMemory.h"
#include "ScreenScale.h"
#include "TuijianCollectionViewCell.h"
#include "VirtualDisplay.h"
#include "YROiPhoneRootVC.h"
#include "base/Settings.h"
#include "lists/CollectionView.h"
#include "lists/CollectionViewCell.h"
#include "lists/ScrollView.h"
#include "network/RemoteImageLoader.h"
#include "storage/BackgroundFileWriter.h"
#include "storage/PropertyList.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"
#include "views/ImageView.h"
#include "web/WebView.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The back end and the picture server, on a thread of its own: "/yarrovideo/1.1.2/series"
// answers the series reply set last, every other list the reply set for every list (none: an
// empty object); "/img/<n>.png" is one of twelve pictures in turn.
class LoopbackPeer
{
public:
    LoopbackPeer()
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
        m_thread.start();
        m_host.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_host, [this] { serve(); }, Qt::BlockingQueuedConnection);
    }
    ~LoopbackPeer()
    {
        QThread* main = QThread::currentThread();
        QMetaObject::invokeMethod(&m_host, [this, main] {
            m_server.reset();
            m_host.moveToThread(main);
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    struct Series
    {
        int count = 0;
        int longTitleAt = -1;  // the record whose title is a megabyte long
        bool idsOnly = false;  // records holding only an id
    };
    // A first-page reply of series.
    QJsonObject reply(const Series& series) const
    {
        QJsonArray datas;
        for (int i = 0; i < series.count; ++i) {
            if (series.idsOnly) {
                datas.append(QJsonObject{{"cid", QString::number(i)}});
                continue;
            }
            const QString title = i == series.longTitleAt ? longTitle(1 << 20) : QString("剧集 %1").arg(i + 1);
            datas.append(QJsonObject{{"cid", QString::number(i)},
                                     {"serieName", title},
                                     {"contentName", title},
                                     {"imgUrl", url(QString("/img/%1.png").arg(i))}});
        }
        return QJsonObject{{"status", 0}, {"total", series.count}, {"datas", datas}};
    }
    void answerSeries(const Series& series) { answer(m_series, series); }
    void answerEveryList(const Series& series) { answer(m_everyList, series); }
    qsizetype everyListBytes() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_everyList.size();
    }

private:
    void answer(QByteArray& body, const Series& series)
    {
        const QByteArray json = series.idsOnly ? idsOnlyReply(series.count)
                                               : QJsonDocument(reply(series)).toJson(QJsonDocument::Compact);
        const QMutexLocker lock(&m_mutex);
        body = json;
    }
    // A reply of count records of an id alone, written out directly: made as JSON values, the
    // reply of hundreds of thousands of them would leave this process holding far more than the
    // screen it measures.
    static QByteArray idsOnlyReply(int count)
    {
        QByteArray datas;
        datas.reserve(qsizetype(count) * 16);
        for (int i = 0; i < count; ++i)
            datas += (i ? ",{\"cid\":\"" : "{\"cid\":\"") + QByteArray::number(i) + "\"}";
        return "{\"status\":0,\"total\":" + QByteArray::number(count) + ",\"datas\":[" + datas + "]}";
    }
    static QHttpServerResponse responseOf(const QByteArray& body)
    {
        return body.isEmpty() ? QHttpServerResponse(QJsonObject()) : QHttpServerResponse("application/json", body);
    }

    void serve()
    {
        m_server = std::make_unique<QHttpServer>();
        m_server->route("/img/<arg>", [this](const QString& name) {
            const int n = name.section(u'.', 0, 0).toInt();
            return QHttpServerResponse("image/png", m_pictures[size_t(n) % m_pictures.size()]);
        });
        m_server->route("/yarrovideo/1.1.2/series", [this] {
            const QMutexLocker lock(&m_mutex);
            return responseOf(m_series.isEmpty() ? m_everyList : m_series);
        });
        m_server->route("/yarrovideo/1.1.2/<arg>", [this](const QString&) {
            const QMutexLocker lock(&m_mutex);
            return responseOf(m_everyList);
        });
        m_port = m_server->listen(QHostAddress::LocalHost);
    }

    QThread m_thread;
    QObject m_host; // lives on m_thread while it runs
    std::unique_ptr<QHttpServer> m_server;
    std::vector<QByteArray> m_pictures;
    mutable QMutex m_mutex;
    QByteArray m_series;
    QByteArray m_everyList;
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
        // The caches and the pictures still being written go to this folder while it is there.
        BackgroundFileWriter::shared().waitForAll();
        runEventsUntil([] { return RemoteImageLoader::shared().downloadsInFlight() == 0; }, 5000);
        settleFor(100);
        RemoteImageLoader::shared().clearCache();
        Storage::setRoot({});
        UserDefaults::reload();
    }

private:
    QTemporaryDir m_dir;
};

// The cache files of the phone home's four lists.
const QStringList cachedLists = {"zhuiju.plist", "yuanxian.plist", "zongyi.plist", "vr.plist"};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The phone home screen in a window, its series tab on show.
struct HomeOnScreen
{
    Window window;
    YROiPhoneRootVC* home = nullptr;

    HomeOnScreen()
    {
        window.makeKeyAndVisible();
        home = new YROiPhoneRootVC;
        window.setRootViewController(home);
        home->loadViewIfNeeded();
        home->homeScrollView()->setContentOffset(QPointF(home->width(), 0));
    }
    CollectionView* grid() const { return home->zhuijuCollectionView(); }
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
    LoopbackPeer peer;
    Environment environment(peer);
    // The caches of a previous run: the first pages at the sizes the screen asks.
    HomeListCache::write("zhuiju.plist", peer.reply({27}));
    HomeListCache::write("zongyi.plist", peer.reply({27}));
    HomeListCache::write("yuanxian.plist", peer.reply({14}));
    HomeListCache::write("vr.plist", peer.reply({6}));
    BackgroundFileWriter::shared().waitForAll();
    QImage frame;
    std::vector<double> times;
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
        times.push_back(msSince(timer));
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(home ? "home" : "placeholder");
    if (home)
        state.counters["first_paint_ms"] = median(times);
    state.counters["pixel_ratio"] = frame.devicePixelRatio();
}
BENCHMARK(BM_FirstPaint)
    ->ArgNames({"home", "scale"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
const BenchAim firstPaintAim("BM_FirstPaint", "first_paint_ms", BenchAim::AtMost, 300, "home:1");

enum PosterList { PicturesAsTheyCome = 0, PicturesInPlace = 1, MegabyteTitle = 2 };

// The poster cells in view of grid, with where each one's picture is drawn in a frame of it.
std::vector<QPointF> posterCentres(CollectionView& grid)
{
    std::vector<QPointF> centres;
    const QRect view = grid.rect();
    for (CollectionViewCell* cell : grid.visibleCells()) {
        auto* poster = qobject_cast<TuijianCollectionViewCell*>(cell);
        if (!poster || !poster->movieImg())
            continue;
        const QPointF centre = poster->movieImg()->mapTo(&grid, poster->movieImg()->rect().center());
        if (view.contains(centre.toPoint()))
            centres.push_back(centre);
    }
    return centres;
}

// Whether the frame shows a poster of the peer at point (its pictures are strongly coloured; the
// placeholder is a dull grey-violet).
bool posterAt(const QImage& frame, QPointF point)
{
    const QPoint pixel = (point * frame.devicePixelRatio()).toPoint();
    return frame.rect().contains(pixel) && frame.pixelColor(pixel).hsvSaturationF() > 0.5;
}

void BM_HomePosterScroll(benchmark::State& state)
{
    const double step = double(state.range(0));
    const ScreenScale scale(double(state.range(1)));
    const auto list = PosterList(state.range(2));
    constexpr int titleAt = 3;
    LoopbackPeer peer;
    peer.answerSeries({1000, list == MegabyteTitle ? titleAt : -1});
    Environment environment(peer);
    // The list comes with the screen's own first request (its header's, two seconds on).
    HomeOnScreen screen;
    if (!QTest::qWaitFor([&] { return screen.home->seriesFeed()->count() > 0; }, 10000)) {
        state.SkipWithError("the posters did not come");
        return;
    }
    CollectionView* grid = screen.grid();
    // List 2 goes down two screens and back to the top; the others through the whole list.
    const double wrapAt = list == MegabyteTitle ? 2 * grid->height() : grid->maximumContentOffset().y();
    QImage frame = ScreenScale::frameFor(*grid);
    int mostCells = 0;
    int mostRequests = 0;
    qint64 postersDrawn = 0;
    qint64 postersShown = 0;
    qint64 titleNs = 0;
    int titleFrames = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double y = grid->contentOffset().y() + step;
        if (y > wrapAt)
            y = 0;
        grid->setContentOffset(QPointF(0, y));
        qint64 frameNs = 0;
        if (list == PicturesInPlace) {
            frameNs = clock.nsecsElapsed();
            state.PauseTiming();
            // A frame whose pictures have not all come by then is drawn as it is (posters_shown_pct
            // tells).
            [[maybe_unused]] const bool allIn = QTest::qWaitFor([&] {
                frame.fill(Qt::black);
                grid->render(&frame);
                const auto centres = posterCentres(*grid);
                return std::all_of(centres.begin(), centres.end(), [&](QPointF c) { return posterAt(frame, c); });
            }, 5000);
            state.ResumeTiming();
            clock.restart();
        } else {
            QCoreApplication::processEvents(); // pictures coming in, as between frames
        }
        frame.fill(Qt::black);
        grid->render(&frame);
        frameNs += clock.nsecsElapsed();
        for (QPointF centre : posterCentres(*grid)) {
            ++postersDrawn;
            postersShown += posterAt(frame, centre) ? 1 : 0;
        }
        if (list == MegabyteTitle && grid->cellForItemAtIndexPath(IndexPath(titleAt, 0))) {
            titleNs += frameNs;
            ++titleFrames;
        }
        mostCells = std::max(mostCells, CollectionViewCell::liveCount());
        mostRequests = std::max(mostRequests, RemoteImageLoader::shared().downloadsInFlight());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["posters_shown_pct"] = postersDrawn ? 100.0 * double(postersShown) / double(postersDrawn) : 0;
    if (titleFrames)
        state.counters["title_frame_ms"] = double(titleNs) / 1e6 / titleFrames;
    state.counters["live_cells"] = mostCells;
    state.counters["image_requests"] = mostRequests;
    state.counters["posters"] = double(screen.home->seriesFeed()->count());
    state.counters["pixel_ratio"] = frame.devicePixelRatio();
}
BENCHMARK(BM_HomePosterScroll)
    ->ArgNames({"step", "scale", "list"})
    ->ArgsProduct({{4, 16, 60}, {1, 2}, {PicturesAsTheyCome, PicturesInPlace, MegabyteTitle}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
const BenchAim scrollAim("BM_HomePosterScroll", "frames_per_s", BenchAim::AtLeast, 60);
const BenchAim titleAim("BM_HomePosterScroll", "title_frame_ms", BenchAim::AtMost, 1000.0 / 60, "list:2");
const BenchAim downloadsAim("BM_HomePosterScroll", "image_requests", BenchAim::AtMost, RemoteImageLoader::maximumDownloads);

// One frame of the list, drawn as the window would draw it; returns how long it took, in ms.
double drawFrame(CollectionView& grid, QImage& frame)
{
    QElapsedTimer clock;
    clock.start();
    frame.fill(Qt::black);
    grid.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
    return msSince(clock);
}

void BM_HomeListRecords(benchmark::State& state)
{
    const int records = int(state.range(0));
    const ScreenScale scale(double(state.range(1)));
    LoopbackPeer peer;
    Environment environment(peer);
    std::vector<double> longest, frames;
    qsizetype kept = 0;
    qreal ratio = 1;
    for (auto _ : state) {
        // A screen of its own, with no cache to show first, whose own first request (its header's,
        // two seconds on) has been answered with no records.
        peer.answerSeries({});
        BackgroundFileWriter::shared().waitForAll();
        for (const QString& name : cachedLists)
            QFile::remove(HomeListCache::path(name));
        HomeOnScreen screen;
        HomeListFeed* feed = screen.home->seriesFeed();
        if (!QTest::qWaitFor([&] { return feed->noDataImage() && feed->noDataImage()->isVisible(); }, 10000)) {
            state.SkipWithError("the screen's own request was not answered");
            return;
        }
        peer.answerSeries({records, -1, records > 100000});
        QImage frame = ScreenScale::frameFor(*screen.grid());
        ratio = frame.devicePixelRatio();
        QCoreApplication::processEvents();
        BenchApplication::instance()->takeLongestEventMs();

        QElapsedTimer clock;
        clock.start();
        feed->loadFirstPage();
        const double asked = msSince(clock);
        if (!runEventsUntil([&] { return feed->count() > 0; }, 120000)) {
            state.SkipWithError("the list showed no records");
            return;
        }
        const double events = BenchApplication::instance()->takeLongestEventMs();
        const double drawn = drawFrame(*screen.grid(), frame);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longest.push_back(std::max({asked, events, drawn}));
        frames.push_back(drawn);
        kept = feed->count();
    }
    state.counters["longest_main_ms"] = median(longest);
    state.counters["frame_ms"] = median(frames);
    state.counters["kept"] = double(kept);
    state.counters["pixel_ratio"] = ratio;
}
BENCHMARK(BM_HomeListRecords)
    ->ArgNames({"records", "scale"})
    ->ArgsProduct({{27, 1000, 10000, 400000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
const BenchAim recordsAim("BM_HomeListRecords", "longest_main_ms", BenchAim::AtMost, 16);

// The home screen's four lists that keep a cache.
std::vector<HomeListFeed*> cachedFeeds(const YROiPhoneRootVC* home)
{
    return {home->seriesFeed(), home->movieFeed(), home->varietyFeed(), home->vrFeed()};
}

// The home screen takes the first pages of its five lists in, as the peer answers them, and
// writes its caches of them.
bool takeFirstPages(YROiPhoneRootVC* home)
{
    home->loadTVNewShops();
    home->loadNewMovieShops();
    home->loadZongyiNewShops();
    home->loadVRNewShops();
    home->loadTuijianNewShops();
    const bool in = QTest::qWaitFor([&] {
        const auto feeds = cachedFeeds(home);
        return !home->recommendDataArr().isEmpty() &&
               std::all_of(feeds.begin(), feeds.end(), [](HomeListFeed* feed) { return feed->count() > 0; });
    }, 120000);
    BackgroundFileWriter::shared().waitForAll();
    return in;
}

void BM_HomeHugeLists(benchmark::State& state)
{
    const int records = int(state.range(0));
    LoopbackPeer peer;
    peer.answerEveryList({records, -1, true});
    Environment environment(peer);
    double before = 0, peak = 0, resident = 0, cacheKb = 0;
    for (auto _ : state) {
        HomeOnScreen screen;
        QCoreApplication::processEvents();
        before = residentMegabytes();
        resetPeakResident();
        if (!takeFirstPages(screen.home)) {
            state.SkipWithError("the lists did not come");
            return;
        }
        settleFor(200);
        peak = peakResidentMegabytes();
        resident = residentMegabytes();
        for (const QString& name : cachedLists)
            cacheKb = std::max(cacheKb, QFileInfo(HomeListCache::path(name)).size() / 1024.0);
    }
    state.counters["reply_mb"] = peer.everyListBytes() / 1048576.0;
    state.counters["before_mb"] = before;
    state.counters["peak_mb"] = peak;
    state.counters["rss_mb"] = resident;
    state.counters["cache_kb"] = cacheKb;
}
BENCHMARK(BM_HomeHugeLists)
    ->ArgName("records")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(400000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
const BenchAim hugeListsResidentAim("BM_HomeHugeLists", "rss_mb", BenchAim::AtMost, 120);
const BenchAim hugeListsCacheAim("BM_HomeHugeLists", "cache_kb", BenchAim::AtMost, 1024);
const BenchAlone hugeListsAlone("BM_HomeHugeLists");

enum CachesBy { ThisProgram = 0, AnEarlierVersion = 1 };

// Writes the caches of the four lists, of records records each, as by wrote them.
bool writeCaches(LoopbackPeer& peer, CachesBy by, int records)
{
    if (by == AnEarlierVersion) {
        // The whole first page, as the reply had it.
        const QVariant page = peer.reply({records, -1, records > 100000}).toVariantMap();
        for (const QString& name : cachedLists)
            PropertyList::writeFile(HomeListCache::path(name), page);
        return true;
    }
    peer.answerEveryList({records, -1, records > 100000});
    HomeOnScreen screen;
    const bool written = takeFirstPages(screen.home);
    peer.answerEveryList({});
    return written;
}

// Whether the cached lists are done: none of them still reading its cache, each showing
// records or having left a cache it does not show.
bool cachesRead(const YROiPhoneRootVC* home)
{
    const auto feeds = cachedFeeds(home);
    return std::none_of(feeds.begin(), feeds.end(), [](HomeListFeed* feed) { return feed->isReadingCache(); });
}

void BM_HomeCachedLists(benchmark::State& state)
{
    const int records = int(state.range(0));
    const auto by = CachesBy(state.range(1));
    LoopbackPeer peer;
    Environment environment(peer);
    std::vector<double> built, builtWithout, after, share;
    int shown = 0;
    for (auto _ : state) {
        for (const QString& name : cachedLists)
            QFile::remove(HomeListCache::path(name));
        double withoutCaches = 0;
        {
            QElapsedTimer clock;
            clock.start();
            HomeOnScreen screen;
            withoutCaches = msSince(clock);
        }
        settleFor(10);
        if (!writeCaches(peer, by, records)) {
            state.SkipWithError("the lists did not come");
            return;
        }
        settleFor(10);

        QElapsedTimer clock;
        clock.start();
        HomeOnScreen screen;
        const double build = msSince(clock);
        BenchApplication::instance()->takeLongestEventMs();
        if (!runEventsUntil([&] { return cachesRead(screen.home); }, 60000)) {
            state.SkipWithError("the caches were not read");
            return;
        }
        const double events = BenchApplication::instance()->takeLongestEventMs();
        const auto feeds = cachedFeeds(screen.home);
        shown = int(std::count_if(feeds.begin(), feeds.end(), [](HomeListFeed* feed) { return feed->count() > 0; }));
        built.push_back(build);
        builtWithout.push_back(withoutCaches);
        after.push_back(events);
        share.push_back(std::max(build - withoutCaches, events));
    }
    state.counters["build_ms"] = median(built);
    state.counters["build_without_caches_ms"] = median(builtWithout);
    state.counters["after_build_ms"] = median(after);
    state.counters["shown"] = shown;
    state.counters["cache_main_ms"] = median(share);
}
BENCHMARK(BM_HomeCachedLists)
    ->ArgNames({"records", "by"})
    ->ArgsProduct({{27, 10000, 400000}, {ThisProgram, AnEarlierVersion}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
const BenchAim cachedListsAim("BM_HomeCachedLists", "cache_main_ms", BenchAim::AtMost, 16);

// Whether a library whose path holds one of names is mapped into this process.
bool mapped(std::initializer_list<const char*> names)
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return all.contains(name); });
}

void BM_HomeResident(benchmark::State& state)
{
    const bool onX = state.range(0) == 1;
    if (onX != (QGuiApplication::platformName() == QLatin1String("xcb"))) {
        state.SkipWithError(onX ? "not on an X display: run it alone (no filter), or with YARRO_TEST_DISPLAY=virtual"
                                : "on an X display: run it alone (no filter)");
        return;
    }
    const double baseline = residentMegabytes();
    LoopbackPeer peer;
    peer.answerSeries({27});
    Environment environment(peer);
    double resident = 0;
    for (auto _ : state) {
        HomeOnScreen screen;
        if (!QTest::qWaitFor([&] { return screen.home->tvDataArr().size() == 27; }, 10000)) {
            state.SkipWithError("the posters did not come");
            return;
        }
        // Every poster on show has its picture.
        QTest::qWait(500);
        if (!QTest::qWaitFor([] { return RemoteImageLoader::shared().downloadsInFlight() == 0; }, 10000))
            state.SkipWithError("the pictures did not come");
        screen.window.grab();
        resident = residentMegabytes();
    }
    state.counters["rss_mb"] = resident;
    state.counters["baseline_mb"] = baseline;
    state.counters["webengine_mapped"] = mapped({"WebEngine"}) ? 1 : 0;
    state.counters["opengl_driver"] = mapped({"_dri.so", "libLLVM"}) ? 1 : 0;
}
BENCHMARK(BM_HomeResident)->ArgName("display")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
const BenchAim residentAim("BM_HomeResident", "rss_mb", BenchAim::AtMost, 120);
const BenchAim webEngineAim("BM_HomeResident", "webengine_mapped", BenchAim::AtMost, 0);
const BenchAim openGLDriverAim("BM_HomeResident", "opengl_driver", BenchAim::AtMost, 0);
const BenchAlone residentAlone("BM_HomeResident");

} // namespace

int main(int argc, char** argv)
{
    // The instances on an X display are started on a display of their own (BenchAlone).
    VirtualDisplay::prepareProcess(argc, argv);
    // What the program's start does for its web pages, which may map what the home screen holds.
    WebView::prepareProcess();
    return runQtBenchmarks(argc, argv);
}
