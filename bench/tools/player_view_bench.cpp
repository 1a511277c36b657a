// Measures the inline player view (FMGVideoPlayView, as the program plays) over an address,
// usually a loopback HTTP server's (run by first_frame.py and playback_cpu.py). The view fills a
// window of WIDTHxHEIGHT; audio goes to the null output.
//
//   player_view_bench first-frame URL RUNS WIDTHxHEIGHT
//       Per run a new view: its player is made and its engine started first (outside the span,
//       as the mpv command-line player starts its core before it opens a file); then the address
//       is set and played, and the span ends when the first frame is on the screen (put there
//       directly, or painted by the window: FirstFrameOnScreen). Prints "first_frame_ms <ms>" per
//       run.
//   player_view_bench cpu URL SECONDS WIDTHxHEIGHT
//       Plays the address and, once playback is steady (a frame on the screen and the stream
//       loaded to its end: the read-ahead of the first seconds, through the media proxy, falls
//       before the span), measures the process's CPU time over SECONDS of playback, the main
//       thread's time painting the window per frame and the bytes the process wrote meanwhile (an
//       X window fed through the socket writes every frame; -1 when they could not be read).
//       Prints "cpu_ms <ms> frames <n> wall_ms <ms> paint_us_per_frame <us> written_bytes <n>
//       lead_ms <ms>" (lead: from the first frame to the span's start).
//
// QT_SCALE_FACTOR=2 draws the same view at device pixel ratio 2 (twice the pixels each way), as
// the program's window does when it is made twice the phone's size.
#include "BenchApplication.h"
#include "BenchEnvironment.h"
#include "EventLoopWait.h"
#include "FMGVideoPlayView.h"
#include "FirstFrameOnScreen.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// Bytes this process has written so far (to files and sockets), from /proc: a window whose
// frames go to the X server through the socket writes each frame's bytes, one that hands them
// over in shared memory writes only the requests.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Times the main thread's painting of the window while asked to.
class ViewBenchApplication : public BenchApplication
{
public:
    using BenchApplication::BenchApplication;
    QWidget* window = nullptr;
    bool countPaint = false;
    qint64 paintNs = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool timed = countPaint && receiver == window && event->type() == QEvent::UpdateRequest;
        QElapsedTimer paint;
        if (timed)
            paint.start();
        const bool handled = BenchApplication::notify(receiver, event);
        if (timed)
            paintNs += paint.nsecsElapsed();
        return handled;
    }
};

// Whether the player has loaded the item to its end (what a progress bar shows as loaded reaches
// the duration): the engine reads nothing more.
bool loadedToEnd(const MediaPlayer* player)
{
    const auto duration = player->duration();
    const QList<MediaPlayer::TimeRange> ranges = player->loadedTimeRanges();
    // The last packet's time falls a frame or two short of the duration.
    return duration && !ranges.isEmpty() && ranges.last().end() >= *duration - 0.5;
}

bool waitFor(QEventLoop& loop, int ms)
{
    QTimer timeout;
    bool timedOut = false;
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timeout.start(ms);
    loop.exec();
    return !timedOut;
}

// The engine is started before the span where the player starts it on its own (the player
// made before this change started it while being made).
template <class Player>
void waitForEngine(Player* player)
{
    if constexpr (requires { player->isEngineStarted(); }) {
        if (player->isEngineStarted())
            return;
        QEventLoop loop;
        QObject::connect(player, &Player::engineStarted, &loop, &QEventLoop::quit);
        waitFor(loop, 60000);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's modules and the view's artwork (its bars, buttons and loading animation),
    // from this build.
    prepareBenchEnvironment();
    ViewBenchApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: %s first-frame|cpu URL RUNS|SECONDS WIDTHxHEIGHT\n", argv[0]);
        return 2;
    }
    const QString mode = args[1];
    const QString url = args[2];
    const int count = std::max(1, args[3].toInt());
    const QStringList parts = args[4].split('x');
    const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
    MediaPlayer::setAudioOutput("null");

    QWidget window;
    window.resize(size);
    window.show();
    app.window = &window;
    int failures = 0;
    const int runs = mode == "cpu" ? 1 : count;
    for (int run = 0; run < runs; ++run) {
        std::unique_ptr<FMGVideoPlayView> view(FMGVideoPlayView::videoPlayView(&window));
        view->setFrame(QRectF(QPointF(0, 0), QSizeF(size)));
        view->isSetFullscreen(false);
        view->show();
        MediaPlayer* player = view->player();
        VideoSurface* surface = view->playerLayer();
        waitForEngine(player);
        app.processEvents();

        QElapsedTimer clock;
        const auto failed = [player] { return player->status() == MediaPlayer::Status::Failed; };
        double firstFrameMs = -1;
        {
            FirstFrameOnScreen shown(player, surface, clock);
            clock.start();
            view->setUrlString(url);
            player->play();
            firstFrameMs = shown.wait(60000, failed);
        }
        if (firstFrameMs < 0) {
            std::fprintf(stderr, "run %d: no frame (%s)\n", run + 1, qPrintable(player->errorText()));
            ++failures;
            continue;
        }
        if (mode != "cpu") {
            std::printf("first_frame_ms %.3f\n", firstFrameMs);
            std::fflush(stdout);
            continue;
        }
        // Steady: the engine has read the stream to its end.
        if (!runEventsUntil([&] { return loadedToEnd(player) || failed(); }, 30000) || failed()) {
            std::fprintf(stderr, "the stream was not loaded to its end (%s)\n", qPrintable(player->errorText()));
            ++failures;
            continue;
        }
        const double leadMs = clock.nsecsElapsed() / 1e6 - firstFrameMs;
        const quint64 frames = surface->framesRendered();
        const qint64 writtenStart = bytesWritten();
        const double cpuStart = processCpuMs();
        QElapsedTimer wall;
        wall.start();
        QEventLoop playing;
        // A precise timer: a coarse one may end the span up to 5% late or early.
        QTimer::singleShot(count * 1000, Qt::PreciseTimer, &playing, &QEventLoop::quit);
        app.countPaint = true;
        playing.exec();
        app.countPaint = false;
        const double cpuMs = processCpuMs() - cpuStart;
        const double wallMs = wall.nsecsElapsed() / 1e6;
        const quint64 shownFrames = surface->framesRendered() - frames;
        const qint64 writtenEnd = bytesWritten();
        const qint64 written = writtenStart < 0 || writtenEnd < 0 ? -1 : writtenEnd - writtenStart;
        std::printf("cpu_ms %.1f frames %llu wall_ms %.1f paint_us_per_frame %.1f written_bytes %lld lead_ms %.1f\n",
                    cpuMs, static_cast<unsigned long long>(shownFrames), wallMs,
                    shownFrames ? app.paintNs / 1e3 / double(shownFrames) : 0.0, static_cast<long long>(written),
                    leadMs);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
