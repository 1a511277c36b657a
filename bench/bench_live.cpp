// Scrolling cost of the live channel screen at the reference screen size, rendered in software
// after every step as a frame would be: its 500-channel table, and its cover flow paging on and
// on through the channels' posters. The screen is the real one, its list read from the
// category's stored list. Each iteration is one frame: move, lay out what came into view, draw
// the whole screen into an image of its size in pixels. "scale" is the device pixel ratio the
// screen is made and drawn at (2: twice the points in each direction, as the window draws it when
// scaled up; "pixel_ratio" shows the ratio it drew at). Aim: "frames_per_s" at least 60;
// "live_widgets" is the most row or page widgets held at once.
//
// A live channel through its server's outage, in real time as a user meets it: the server goes
// away 15 s into an 80 s run and comes back at 35 s. Aims: frames again within 10 s of its return
// ("back_after_ms" at most 10000), and frames in at least 45 of the run's 80 seconds
// ("seconds_with_frames").
//
// Also the variant choice over master playlists of up to 140,000 variants (about what the reply
// limit lets through): the whole choice, which runs on a worker thread, and what handing a
// playlist to that thread costs the main thread ("main_thread_ms", aim at most 16 ms: no work on
// the main thread longer than a frame).
#include "EventLoopWait.h"
#include "LiveHlsServer.h"
#include "LiveChannelCatalog.h"
#include "LiveVariantChoice.h"
#include "QtBenchmarkMain.h"
#include "SBPageFlowView.h"
#include "ScreenScale.h"
#include "YROiPhoneTVSecondVC.h"
#include "base/Settings.h"
#include "lists/ScrollView.h"
#include "lists/TableView.h"
#include "lists/TableViewCell.h"
#include "media/MediaPlayer.h"
#include "storage/Storage.h"
#include "views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int channelCount = 500;

// A screen of the category "全国" showing a stored list of 500 channels.
std::unique_ptr<YROiPhoneTVSecondVC> liveScreen(QTemporaryDir& home)
{
    Storage::setRoot(home.path());
    // Nothing answers: the screen keeps its stored list.
    Settings::instance().set("ApiBaseUrl", "http://127.0.0.1:9/yarrovideo/1.1.2");
    Settings::instance().set("LivePortalUserUrl", "http://127.0.0.1:9/UPORTAL");
    QJsonArray channels;
    for (int i = 0; i < channelCount; ++i)
        channels.append(QJsonObject{{"id", QString::number(600 + i)}, {"imageLink", ""},
                                    {"name", QStringLiteral("频道%1").arg(i + 1)}, {"posterLink", ""}});
    LiveChannelCatalog::writeCache("全国", LiveChannelCatalog::channelsOf(
                                             QJsonObject{{"status", 0}, {"datas", QJsonObject{{"zhujiang", channels}}}}));

    auto screen = std::make_unique<YROiPhoneTVSecondVC>();
    screen->setBackTpye("全国");
    screen->resize(667, 375);
    screen->show();
    screen->loadViewIfNeeded();
    // The stored list is read off the main thread.
    if (!QTest::qWaitFor([&] { return screen->leftChannelDataArr().size() == channelCount; }, 10000))
        qWarning("the stored list of %d channels did not show", channelCount);
    screen->flowView()->layoutIfNeeded();
    return screen;
}

void frame(QImage& image, QWidget& screen)
{
    image.fill(Qt::black);
    screen.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_LiveChannelTableScroll(benchmark::State& state)
{
    const ScreenScale scale(double(state.range(1)));
    QTemporaryDir home;
    auto screen = liveScreen(home);
    TableView* table = screen->leftTableView();
    QImage image = ScreenScale::frameFor(*screen);
    const double step = double(state.range(0));
    int most = 0;
    for (auto _ : state) {
        double y = table->contentOffset().y() + step;
        if (y > table->maximumContentOffset().y())
            y = 0;
        table->setContentOffset(QPointF(0, y));
        frame(image, *screen);
        most = std::max(most, table->cellWidgetCount());
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live_widgets"] = most;
    state.counters["pixel_ratio"] = image.devicePixelRatio();
}
// Points moved per frame (a slow drag, a brisk one and a fling), at scales 1 and 2.
const BenchAim tableAim("BM_LiveChannelTableScroll", "frames_per_s", BenchAim::AtLeast, 60);
BENCHMARK(BM_LiveChannelTableScroll)
    ->ArgNames({"step", "scale"})
    ->ArgsProduct({{4, 16, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LiveCoverFlowScroll(benchmark::State& state)
{
    const ScreenScale scale(double(state.range(1)));
    QTemporaryDir home;
    auto screen = liveScreen(home);
    SBPageFlowView* flow = screen->flowView();
    ScrollView* scroll = flow->scrollView();
    QImage image = ScreenScale::frameFor(*screen);
    const double step = double(state.range(0));
    int most = 0;
    for (auto _ : state) {
        // On towards the next page; at the page the scroll comes to rest and the flow moves on.
        const double x = std::min(scroll->contentOffset().x() + step, 2.0 * scroll->width());
        scroll->setContentOffset(QPointF(x, 0));
        if (x >= 2.0 * scroll->width())
            flow->scrollViewDidEndDecelerating();
        frame(image, *screen);
        most = std::max(most, int(flow->inUseCells().size() + flow->reusableCells().size()));
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live_widgets"] = most;
    state.counters["page"] = double(flow->currentPageIndex());
    state.counters["pixel_ratio"] = image.devicePixelRatio();
}
const BenchAim coverFlowAim("BM_LiveCoverFlowScroll", "frames_per_s", BenchAim::AtLeast, 60);
BENCHMARK(BM_LiveCoverFlowScroll)
    ->ArgNames({"step", "scale"})
    ->ArgsProduct({{8, 24, 60}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A master playlist of count variants, every attribute line as long as the others.
QString masterOf(int count)
{
    QString text = QStringLiteral("#EXTM3U\n");
    text.reserve(qsizetype(count) * 64);
    for (int n = 1; n <= count; ++n) {
        text += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1\n").arg(n, 7, 10, QLatin1Char('0'));
        text += QStringLiteral("http://cdn.example/live/v%1.m3u8\n").arg(n);
    }
    return text;
}

const QString benchPlayLink = QStringLiteral("http://portal.example/live/master.m3u8");

void BM_LiveVariantChoice(benchmark::State& state)
{
    const QString master = masterOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LiveVariantChoice::liveChoice(master, benchPlayLink));
    state.counters["playlist_MB"] = double(master.toUtf8().size()) / (1024 * 1024);
}
BENCHMARK(BM_LiveVariantChoice)->Arg(10)->Arg(10000)->Arg(140000)->Unit(benchmark::kMillisecond);

// The main thread's share: handing the playlist over (the answer is awaited outside the timing).
void BM_LiveVariantChoiceHandOver(benchmark::State& state)
{
    const QString master = masterOf(int(state.range(0)));
    QObject context;
    double longestMs = 0;
    for (auto _ : state) {
        bool answered = false;
        QElapsedTimer handOver;
        handOver.start();
        LiveVariantChoice::chooseInBackground(&context, &LiveVariantChoice::liveChoice, master, benchPlayLink,
                                              [&](const LiveVariantChoice::Choice&) { answered = true; });
        longestMs = std::max(longestMs, handOver.nsecsElapsed() / 1e6);
        state.PauseTiming();
        BenchApplication::instance()->takeLongestEventMs();
        runEventsUntil([&] { return answered; }, 60000);
        // The answer's delivery is the main thread's too.
        longestMs = std::max(longestMs, BenchApplication::instance()->takeLongestEventMs());
        state.ResumeTiming();
    }
    state.counters["main_thread_ms"] = longestMs;
}
BENCHMARK(BM_LiveVariantChoiceHandOver)->Arg(140000)->Unit(benchmark::kMicrosecond)->Iterations(5);
const BenchAim handOverAim("BM_LiveVariantChoiceHandOver", "main_thread_ms", BenchAim::AtMost, 16);

void BM_LiveOutageRecovery(benchmark::State& state)
{
    constexpr qint64 awayAtMs = 15000;
    constexpr qint64 backAtMs = 35000;
    constexpr qint64 runMs = 80000;
    MediaPlayer::setAudioOutput("null");
    std::optional<qint64> backAfter;
    std::set<qint64> secondsWithFrames;
    for (auto _ : state) {
        LiveHlsServer server;
        MediaPlayer player;
        player.setFrameSize(QSize(160, 90));
        QElapsedTimer since;
        since.start();
        QObject::connect(&player, &MediaPlayer::frameReady, [&] {
            const qint64 now = since.elapsed();
            secondsWithFrames.insert(now / 1000);
            if (!server.isAway() && now >= backAtMs && !backAfter)
                backAfter = now - backAtMs;
        });
        player.replaceCurrentItem(server.playlistUrl());
        player.play();
        const auto until = [&](qint64 ms) { (void)QTest::qWaitFor([&] { return since.elapsed() >= ms; }, int(ms) + 1000); };
        until(awayAtMs);
        server.goAway();
        until(backAtMs);
        server.comeBack();
        until(runMs);
    }
    if (!backAfter) {
        state.SkipWithError("no frame came after the server's return");
        return;
    }
    state.counters["back_after_ms"] = double(*backAfter);
    state.counters["seconds_with_frames"] = double(secondsWithFrames.size());
}
BENCHMARK(BM_LiveOutageRecovery)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
const BenchAim outageBackAim("BM_LiveOutageRecovery", "back_after_ms", BenchAim::AtMost, 10000);
const BenchAim outageFramesAim("BM_LiveOutageRecovery", "seconds_with_frames", BenchAim::AtLeast, 45);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
