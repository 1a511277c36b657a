/*
 * Tracks each mpv handle in a map under one lock: whether it was last asked to play, the last
 * "time-pos" it reported, and the reads held for it. `holds` queues a "time-pos" read with the
 * position that releases it. `seen` updates the position from property-change events and returns
 * the reads now due. `pauseAsked` returns every held read on a pause. Everything is inert while
 * `s_lateBy` is empty, which the constructor and destructor set and reset, each clearing the map.
 */
#include "LatePositionReads.h"

#include "media/engine/MpvNode.h"

#include <mpv/client.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace {

struct LateRead
{
    LatePositionReads::Read read;
    double dueAt = 0;  // the position that lets it go
};

// What is known of one engine: what it was last asked, where it last said it stood, what waits.
struct LateEngine
{
    bool playAsked = false;  // engines start paused
    std::optional<double> position;
    QList<LateRead> held;
};

std::mutex s_lateLock;
std::optional<double> s_lateBy;  // set while an instance lives
std::map<mpv_handle*, LateEngine> s_lateEngines;

QList<LatePositionReads::Read> takeDueReads(LateEngine& engine, bool all)
{
    QList<LatePositionReads::Read> due;
    // The index moves on only when a read is kept, since `takeAt` shifts later reads down.
    for (qsizetype i = 0; i < engine.held.size();) {
        // With `all` false, a read due at 2.5 goes once a reported position reaches 2.5; while the
        // position is unknown, nothing goes.
        if (all || (engine.position && *engine.position >= engine.held[i].dueAt))
            due.append(engine.held.takeAt(i).read);
        else
            ++i;
    }
    return due;
}

}  // namespace

LatePositionReads::LatePositionReads(double lateBy)
{
    std::lock_guard guard(s_lateLock);
    s_lateBy = lateBy;
    s_lateEngines.clear();
}

LatePositionReads::~LatePositionReads()
{
    std::lock_guard guard(s_lateLock);
    s_lateBy.reset();
    s_lateEngines.clear();
}

bool LatePositionReads::holds(mpv_handle* handle, uint64_t reply, const char* property, int format)
{
    std::lock_guard guard(s_lateLock);
    if (!s_lateBy || std::strcmp(property, "time-pos") != 0)
        return false;
    // An unseen handle gets a fresh entry with `playAsked` false, so its reads are not held.
    LateEngine& engine = s_lateEngines[handle];
    if (!engine.playAsked)
        return false;
    // With no position reported yet, 0 is used: lateBy 0.5 makes the read due at 0.5.
    engine.held.append({{handle, reply, format}, engine.position.value_or(0.0) + *s_lateBy});
    return true;
}

QList<LatePositionReads::Read> LatePositionReads::pauseAsked(mpv_handle* handle, bool paused)
{
    std::lock_guard guard(s_lateLock);
    if (!s_lateBy)
        return {};
    LateEngine& engine = s_lateEngines[handle];
    engine.playAsked = !paused;
    return paused ? takeDueReads(engine, true) : QList<Read>();
}

QList<LatePositionReads::Read> LatePositionReads::seen(mpv_handle* handle, const mpv_event* event)
{
    if (!event || event->event_id != MPV_EVENT_PROPERTY_CHANGE)
        return {};
    const auto* property = static_cast<const mpv_event_property*>(event->data);
    if (!property || std::strcmp(property->name, "time-pos") != 0)
        return {};
    std::lock_guard guard(s_lateLock);
    if (!s_lateBy)
        return {};
    LateEngine& engine = s_lateEngines[handle];
    // Cleared first, so a missing, non-numeric or non-finite report leaves the position unknown
    // and the held reads wait.
    engine.position.reset();
    if (property->format == MPV_FORMAT_NODE && property->data) {
        bool ok = false;
        const double position = MpvNode::toVariant(*static_cast<const mpv_node*>(property->data)).toDouble(&ok);
        if (ok && std::isfinite(position))
            engine.position = position;
    }
    return takeDueReads(engine, false);
}

void LatePositionReads::gone(mpv_handle* handle)
{
    std::lock_guard guard(s_lateLock);
    s_lateEngines.erase(handle);
}
