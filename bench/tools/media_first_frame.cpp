// Measures, for the media engine, the time from loading a local stream to its first frame shown
// by a VideoSurface. Each run makes a new player first (outside the measured span, as the mpv
// command-line player starts its core before it opens a file), starts playing, loads the stream
// and waits for the surface's first rendered frame. Prints one line per run: "engine_ms <ms>".
//
//   media_first_frame PLAYLIST [RUNS] [WIDTHxHEIGHT]
// The surface is WIDTHxHEIGHT pixels (default 640x360); offscreen Qt platform unless set.
#include "MediaPlayer.h"
#include "VideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s PLAYLIST [RUNS] [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    const QString playlist = QFileInfo(args[1]).absoluteFilePath();
    const int runs = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QSize size(640, 360);
    if (args.size() > 3) {
        const QStringList parts = args[3].split('x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    MediaPlayer::setAudioOutput("null");

    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        auto player = std::make_unique<MediaPlayer>();
        player->setAllowedFileRoot(QFileInfo(playlist).absolutePath());
        VideoSurface surface;
        surface.resize(size);
        surface.setPlayer(player.get());
        surface.show();
        app.processEvents();

        QEventLoop loop;
        QObject::connect(&surface, &VideoSurface::frameRendered, &loop, &QEventLoop::quit);
        QObject::connect(player.get(), &MediaPlayer::statusChanged, &loop, [&](MediaPlayer::Status s) {
            if (s == MediaPlayer::Status::Failed)
                loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);

        player->play();
        QElapsedTimer clock;
        clock.start();
        player->replaceCurrentItem(QUrl::fromLocalFile(playlist));
        if (surface.framesRendered() == 0)
            loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        if (surface.framesRendered() == 0) {
            std::fprintf(stderr, "run %d: no frame (%s)\n", run + 1,
                         qPrintable(player->errorText()));
            ++failures;
            continue;
        }
        std::printf("engine_ms %.3f\n", ms);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
