#pragma once

#include <QList>

#include <cstdint>

struct mpv_handle;
struct mpv_event;

// A machine too busy to ask the engine in time, made to happen every time: while one of these
// lives, an asynchronous read of libmpv's "time-pos" asked while the engine was last asked to
// play reaches libmpv only once the position the engine reports has moved lateBy seconds past
// the last one it reported before the read was asked (none: 0), or once the engine is asked to
// pause; what is asked of an engine asked to stand still (as it starts) goes at once. The answer
// is then libmpv's own, of where playback has got to by then. Reads of an engine shut down are
// dropped.
//
// MpvCallRecorder's stand-ins of libmpv's functions call the static functions below on the
// threads the media module calls libmpv from; they hand the reads that are due on to libmpv.
class LatePositionReads
{
public:
    explicit LatePositionReads(double lateBy);
    ~LatePositionReads();
    LatePositionReads(const LatePositionReads&) = delete;
    LatePositionReads& operator=(const LatePositionReads&) = delete;

    // A read held back: what mpv_get_property_async was given.
    struct Read
    {
        mpv_handle* handle = nullptr;
        uint64_t reply = 0;
        int format = 0;
    };

    // A read of the property is asked: true when it is held back (and handed on later as due).
    static bool holds(mpv_handle* handle, uint64_t reply, const char* property, int format);
    // The engine is asked to pause or to play: the reads due by that.
    static QList<Read> pauseAsked(mpv_handle* handle, bool paused);
    // An event libmpv gave the module: the reads due by it.
    static QList<Read> seen(mpv_handle* handle, const mpv_event* event);
    // The engine shuts down: its reads go unanswered.
    static void gone(mpv_handle* handle);
};
