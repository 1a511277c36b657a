// Changes the user defaults under a data root turn after turn, for tests that kill it at any moment
// or let it quit.
//   yarro_defaults_writer_child ROOT [TURNS]
// Each turn of the event loop stores the next state: "state" (one more than the state the file
// held at start, then counting up) and "payload" (defaultsWriterPayload of the state: tens to
// hundreds of kilobytes, so that writes take a while). Every tenth turn
// waits until the file holds the state and prints "flushed N". With TURNS, quits normally after
// that many turns (without waiting for the last write itself); without, runs until killed.
// Exits 2 on bad arguments.
#include "DefaultsWriterState.h"
#include "storage/Storage.h"
#include "storage/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool counted = args.size() == 3;
    const qint64 turns = counted ? args.at(2).toLongLong(&counted) : 0;
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && (!counted || turns <= 0))) {
        std::fprintf(stderr, "usage: %s ROOT [TURNS]\n", argv[0]);
        return 2;
    }
    Storage::setRoot(args.at(1));
    UserDefaults::reload();
    UserDefaults& defaults = UserDefaults::standard();
    qint64 state = defaults.integer(QStringLiteral("state"));
    qint64 done = 0;

    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &app, [&] {
        ++state;
        defaults.setValues({{QStringLiteral("state"), state}, {QStringLiteral("payload"), defaultsWriterPayload(state)}});
        ++done;
        if (counted && done == turns) {
            turn.stop();
            QCoreApplication::quit();
            return;
        }
        if (done % 10 == 0 && defaults.flush()) {
            std::printf("flushed %lld\n", static_cast<long long>(state));
            std::fflush(stdout);
        }
    });
    turn.start();
    return app.exec();
}
