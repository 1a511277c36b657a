// Downloads an address into a file with MQLResumeManager, for tests that kill a download midway.
//   yarro_resume_download_child URL PATH
// Exits 0 on success, 1 on failure, 2 on bad arguments.
#include "MQLResumeManager.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s URL PATH\n", argv[0]);
        return 2;
    }
    MQLResumeManager* manager = MQLResumeManager::resumeManagerWithURL(
        QUrl(args.at(1)), args.at(2), [] { QCoreApplication::exit(0); },
        [](const MQLResumeManager::Error& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.description));
            QCoreApplication::exit(1);
        },
        [](qint64, qint64) {}, &app);
    manager->start();
    return app.exec();
}
