#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <set>
#include <thread>

// Records which thread makes each libmpv call of the media module in this test program, and
// the commands it sends: the program exports functions of libmpv's names (ENABLE_EXPORTS), which
// the module binds to when it is loaded; each notes the call and hands it on to libmpv (reads of
// the position late while a LatePositionReads lives).
class MpvCallRecorder
{
public:
    struct Call
    {
        QByteArray function;
        std::thread::id thread;
        // A command's arguments as libmpv got them: a QVariantList of words, or a QVariantMap of
        // named arguments; invalid for other calls.
        QVariant arguments;
    };

    static QList<Call> calls();
    static std::set<std::thread::id> threadsOf(const QByteArray& function);
    // The arguments of the commands sent so far whose name (first word, or "name") is command.
    static QList<QVariant> commands(const QString& command);
    static void clear();

    // While on, the stand-ins read "loadfile" as later libmpv releases do, whose third argument
    // is the index to insert at and the fourth the options: a positional command whose third
    // argument is not a number is refused, as libmpv refuses it there. Named arguments pass.
    static void setLaterLoadfile(bool on);

    // Whether the engine that was sent the last command has no item loaded (libmpv's
    // "idle-active"), asked of libmpv directly, past the stand-ins, on the calling thread: by
    // then libmpv has queued the end of its last item among its events. The engine must still
    // be alive.
    static bool lastEngineIdle();

    // Called by the stand-ins.
    static void note(const char* function, QVariant arguments = {});
    static bool laterLoadfile();
};
