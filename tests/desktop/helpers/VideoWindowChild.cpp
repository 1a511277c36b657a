// Plays a video in a window of its own on the X display it is started on, for tests that look at
// the screen from another process (one started in another IPC namespace, say, whose shared
// memory the X server cannot read).
//   yarro_video_window_child URL FRAME
// Once 50 frames have been shown the video is paused; the frame then shown is written to FRAME
// (a PNG, written again for each frame that still comes), and "shown X Y W H" printed: where the
// video lies on the screen, in pixels. When standard input closes it prints "frames N direct D"
// (the frames shown, and whether the last went to the screen without the window's painting),
// plays on in a second surface until it has shown 5 frames, prints "second frames 5" and exits 0.
// The program's debug lines go to standard error. Exits 2 on bad arguments.
#include "base/Log.h"
#include "media/MediaPlayer.h"
#include "media/VideoSurface.h"

#include <QApplication>
#include <QImage>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    Log::installMessageHandler();
    Log::setVerbose(true);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s URL FRAME\n", argv[0]);
        return 2;
    }
    MediaPlayer::setAudioOutput(QStringLiteral("null"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("video window child"));
    window.resize(480, 270);
    auto* surface = new VideoSurface(&window);
    surface->setGeometry(window.rect());
    MediaPlayer player;
    surface->setPlayer(&player);
    window.show();

    bool paused = false;
    QObject::connect(surface, &VideoSurface::frameRendered, &app, [&] {
        if (!paused && surface->framesRendered() >= 50) {
            player.pause();
            paused = true;
        }
        if (!paused)
            return;
        QSaveFile file(args.at(2));
        if (!file.open(QIODevice::WriteOnly) || !surface->currentFrame().save(&file, "PNG") || !file.commit())
            std::fprintf(stderr, "the frame could not be written\n");
        const QPoint at = window.windowHandle()->handle()->geometry().topLeft() + surface->mapTo(&window, QPoint());
        std::printf("shown %d %d %d %d\n", at.x(), at.y(), surface->width(), surface->height());
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        input.setEnabled(false);
        std::printf("frames %llu direct %d\n", static_cast<unsigned long long>(surface->framesRendered()),
                    int(surface->isShowingFramesDirectly()));
        std::fflush(stdout);
        // A second video (another page's player) shows a few frames before the program ends.
        auto* second = new VideoSurface(&window);
        second->setGeometry(window.rect());
        second->show();
        surface->setPlayer(nullptr);
        second->setPlayer(&player);
        QObject::connect(second, &VideoSurface::frameRendered, &app, [second] {
            if (second->framesRendered() == 5) {
                std::printf("second frames 5\n");
                std::fflush(stdout);
                QCoreApplication::quit();
            }
        });
        player.play();
    });

    player.replaceCurrentItem(QUrl(args.at(1)));
    player.play();
    return app.exec();
}
