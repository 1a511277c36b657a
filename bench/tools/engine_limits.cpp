// Plays one remote address with a MediaPlayer, as the movie page and the live screen hand theirs
// over, and watches what the engine's reading of it costs (run by engine_limits.py): from the
// address set and played until the item fails, SECONDS pass, the process's resident memory
// passes LIMIT MB (the reading is then stopped as unbounded), or FRAMES frames were shown (when
// given: an item that is to play). Then the item goes (clearCurrentItem), and 3 seconds later the
// memory is read again.
// Prints "failed_at <s>" the moment the item fails, and at the end
// "outcome <failed|played|playing|limit> seconds <s> before_mb <mb> peak_mb <mb> after_mb <mb>".
//
//   engine_limits URL SECONDS LIMIT_MB [FRAMES]
#include "BenchEnvironment.h"
#include "EventLoopWait.h"
#include "ResidentMemory.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    prepareBenchEnvironment();
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: engine_limits URL SECONDS LIMIT_MB [FRAMES]\n");
        return 2;
    }
    const QString url = QString::fromUtf8(argv[1]);
    const int seconds = QByteArray(argv[2]).toInt();
    const double limit = QByteArray(argv[3]).toDouble();
    const quint64 frames = argc == 5 ? QByteArray(argv[4]).toULongLong() : 0;
    MediaPlayer::setAudioOutput("null");
    MediaPlayer player;
    if (!runEventsUntil([&] { return player.isEngineStarted(); }, 60000)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    player.setFrameSize(QSize(320, 180));
    const double before = statusMegabytes("VmRSS");
    QElapsedTimer clock;
    clock.start();
    player.replaceCurrentItem(url);
    player.play();
    const char* outcome = "playing";
    QObject::connect(&player, &MediaPlayer::statusChanged, [&](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::Failed) {
            std::printf("failed_at %.2f\n", clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    });
    runEventsUntil([&] {
        if (player.status() == MediaPlayer::Status::Failed)
            outcome = "failed";
        else if (statusMegabytes("VmRSS") > limit)
            outcome = "limit";
        else if (frames > 0 && player.frameNumber() >= frames)
            outcome = "played";
        return std::strcmp(outcome, "playing") != 0;
    }, seconds * 1000);
    const double elapsed = clock.elapsed() / 1000.0;
    const double peak = statusMegabytes("VmHWM");
    player.clearCurrentItem();
    runEventsUntil([] { return false; }, 3000);
    std::printf("outcome %s seconds %.1f before_mb %.0f peak_mb %.0f after_mb %.0f\n", outcome, elapsed, before,
                peak, statusMegabytes("VmRSS"));
    std::fflush(stdout);
    // A reading without bound is not waited for.
    std::_Exit(0);
}
