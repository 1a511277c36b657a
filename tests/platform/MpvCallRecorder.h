#pragma once

#include <QByteArray>
#include <QList>

#include <set>
#include <thread>

// Records which thread makes each libmpv call of the media module in this test program: the
// program exports functions of libmpv's names (ENABLE_EXPORTS), which the module binds to when
// it is loaded; each notes the call and hands it on to libmpv.
class MpvCallRecorder
{
public:
    struct Call
    {
        QByteArray function;
        std::thread::id thread;
    };

    static QList<Call> calls();
    static std::set<std::thread::id> threadsOf(const QByteArray& function);
    static void clear();
    // Called by the stand-ins.
    static void note(const char* function);
};
