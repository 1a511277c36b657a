// Plays one bundled video with sound to its end, as the program starts a video: its log handler
// installed, the engine's default audio outputs, and the debug lines on with --verbose. For tests
// of what a video start writes to standard error.
//   yarro_video_start_child FILE [--verbose]
// Exits 0 once the video has played to its end, 1 when it failed, 2 on bad arguments, 3 when it
// did neither within a minute.
#include "base/Log.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    Log::installMessageHandler();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s FILE [--verbose]\n", argv[0]);
        return 2;
    }
    Log::setVerbose(verbose);
    const QFileInfo file(args.at(1));
    MediaPlayer player;
    player.setAllowedFileRoot(file.absolutePath());
    QObject::connect(&player, &MediaPlayer::itemDidPlayToEnd, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&player, &MediaPlayer::statusChanged, &app, [](MediaPlayer::Status status) {
        if (status == MediaPlayer::Status::Failed)
            QCoreApplication::exit(1);
    });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    player.replaceCurrentItem(QUrl::fromLocalFile(file.absoluteFilePath()));
    player.play();
    return app.exec();
}
