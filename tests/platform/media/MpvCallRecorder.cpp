/*
 * Defines functions with libmpv's C names, which the media module binds to. Each one notes the
 * function, the calling thread and, for async node commands, the decoded arguments in a list
 * guarded by a mutex. It then calls libmpv's own function, found with dlsym in the already-loaded
 * library. mpv_command_node_async also keeps its handle for lastEngineIdle and can refuse a
 * loadfile written the later-release way. Asynchronous reads go through LatePositionReads, which
 * may hold them back; they are issued again when a pause set, an event or the handle's end
 * releases them.
 */
#include "MpvCallRecorder.h"

#include "LatePositionReads.h"
#include "media/engine/MpvNode.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Guards s_calls; readers get a copy, so they iterate without holding the lock.
std::mutex s_lock;
QList<MpvCallRecorder::Call> s_calls;
// Atomic because commands may be sent on threads other than the one that sets it.
std::atomic<bool> s_laterLoadfile{false};
// Written by whichever thread sends commands, read by the test thread in lastEngineIdle.
std::atomic<mpv_handle*> s_lastHandle{nullptr};

// A map gives its "name" entry, a list its first word: ["loadfile", "a.mp4"] gives "loadfile".
// Anything else yields an empty name.
QString commandName(const QVariant& arguments)
{
    if (arguments.typeId() == QMetaType::QVariantMap)
        return arguments.toMap().value("name").toString();
    return arguments.toList().value(0).toString();
}

// How later libmpv releases take a positional loadfile: url, flags, index, options.
bool refusedAsLaterLoadfile(const QVariant& arguments)
{
    // Only positional commands are checked, and only while the later form is on; named arguments
    // always pass.
    if (!MpvCallRecorder::laterLoadfile() || arguments.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList words = arguments.toList();
    // A loadfile with fewer than four words names no index, so it passes.
    if (words.value(0).toString() != "loadfile" || words.size() < 4)
        return false;
    bool isIndex = false;
    // The fourth word is the index: ["loadfile", "a.mp4", "replace", "0"] passes, while
    // ["loadfile", "a.mp4", "replace", "start=5"] is refused.
    words.at(3).toString().toLongLong(&isIndex);
    return !isIndex;
}

// libmpv's own function of the name (libmpv is loaded with the module by then).
void* real(const char* name)
{
    // RTLD_NOLOAD only finds a library already mapped, otherwise nullptr. The static keeps the
    // handle from the first call for every later one.
    static void* library = dlopen("libmpv.so.2", RTLD_LAZY | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

template <class F, class... Args>
auto pass(const char* name, Args... args)
{
    // Noted before forwarding, so a call that blocks inside libmpv is already recorded.
    MpvCallRecorder::note(name);
    return reinterpret_cast<F>(real(name))(args...);
}

template <class F, class... Args>
auto passNoted(const char* name, const char* noted, Args... args)
{
    // Records the call under a label that can differ from the function called, as mpv_wait_event
    // does to tell blocking waits apart.
    MpvCallRecorder::note(noted);
    return reinterpret_cast<F>(real(name))(args...);
}

// Hands reads LatePositionReads held back on to libmpv.
void handOn(const QList<LatePositionReads::Read>& reads)
{
    using Function = int (*)(mpv_handle*, uint64_t, const char*, mpv_format);
    // Each released read is issued again for "time-pos" with its own handle, reply id and format,
    // so its reply reaches the engine as if it had never been held.
    for (const LatePositionReads::Read& read : reads)
        reinterpret_cast<Function>(real("mpv_get_property_async"))(read.handle, read.reply, "time-pos",
                                                                  mpv_format(read.format));
}

// Whether a value set as the property "pause" pauses.
bool pauses(mpv_format format, void* data)
{
    // A node is converted and read as a bool, a flag pauses when nonzero, and a string only when
    // it is "yes"; any other format counts as not pausing.
    if (format == MPV_FORMAT_NODE)
        return MpvNode::toVariant(*static_cast<const mpv_node*>(data)).toBool();
    if (format == MPV_FORMAT_FLAG)
        return *static_cast<const int*>(data) != 0;
    return format == MPV_FORMAT_STRING && std::strcmp(*static_cast<const char* const*>(data), "yes") == 0;
}

}  // namespace

QList<MpvCallRecorder::Call> MpvCallRecorder::calls()
{
    std::lock_guard guard(s_lock);
    // Returned by value, a snapshot taken under the lock.
    return s_calls;
}

std::set<std::thread::id> MpvCallRecorder::threadsOf(const QByteArray& function)
{
    std::set<std::thread::id> threads;
    // Works on a snapshot; the set drops repeats, so its size is the number of distinct threads.
    for (const Call& call : calls()) {
        if (call.function == function)
            threads.insert(call.thread);
    }
    return threads;
}

QList<QVariant> MpvCallRecorder::commands(const QString& command)
{
    QList<QVariant> found;
    for (const Call& call : calls()) {
        // Only calls noted with arguments, the async node commands, can match.
        if (call.arguments.isValid() && commandName(call.arguments) == command)
            found.append(call.arguments);
    }
    return found;
}

void MpvCallRecorder::clear()
{
    std::lock_guard guard(s_lock);
    s_calls.clear();
}

void MpvCallRecorder::setLaterLoadfile(bool on)
{
    s_laterLoadfile = on;
}

bool MpvCallRecorder::laterLoadfile()
{
    return s_laterLoadfile;
}

bool MpvCallRecorder::lastEngineIdle()
{
    mpv_handle* handle = s_lastHandle.load();
    int idle = 0;
    using Function = int (*)(mpv_handle*, const char*, mpv_format, void*);
    // False when no command was sent yet, when the read fails, or when the flag is 0.
    return handle &&
           reinterpret_cast<Function>(real("mpv_get_property"))(handle, "idle-active", MPV_FORMAT_FLAG, &idle) >= 0 &&
           idle != 0;
}

void MpvCallRecorder::note(const char* function, QVariant arguments)
{
    std::lock_guard guard(s_lock);
    // Records the thread that made the call, which threadsOf reports.
    s_calls.append({function, std::this_thread::get_id(), std::move(arguments)});
}

// The stand-ins: the calls that wait for libmpv's core, the render calls, and the calls through
// which LatePositionReads holds reads of the position back.
extern "C" {

// The synchronous calls are noted and forwarded unchanged.
int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data)
{
    return pass<int (*)(mpv_handle*, const char*, mpv_format, void*)>("mpv_get_property", ctx, name, format, data);
}

int mpv_set_property(mpv_handle* ctx, const char* name, mpv_format format, void* data)
{
    return pass<int (*)(mpv_handle*, const char*, mpv_format, void*)>("mpv_set_property", ctx, name, format, data);
}

int mpv_command(mpv_handle* ctx, const char** args)
{
    return pass<int (*)(mpv_handle*, const char**)>("mpv_command", ctx, args);
}

int mpv_command_node(mpv_handle* ctx, mpv_node* args, mpv_node* result)
{
    return pass<int (*)(mpv_handle*, mpv_node*, mpv_node*)>("mpv_command_node", ctx, args, result);
}

int mpv_command_string(mpv_handle* ctx, const char* args)
{
    return pass<int (*)(mpv_handle*, const char*)>("mpv_command_string", ctx, args);
}

int mpv_command_node_async(mpv_handle* ctx, uint64_t reply, mpv_node* args)
{
    // Decoded before forwarding; a null args pointer is noted as an invalid QVariant, which
    // commands() skips.
    const QVariant arguments = args ? MpvNode::toVariant(*args) : QVariant();
    MpvCallRecorder::note("mpv_command_node_async", arguments);
    // Kept even when the command is refused below.
    s_lastHandle = ctx;
    // A refused loadfile is still noted but never reaches libmpv.
    if (refusedAsLaterLoadfile(arguments))
        return MPV_ERROR_INVALID_PARAMETER;
    using Function = int (*)(mpv_handle*, uint64_t, mpv_node*);
    return reinterpret_cast<Function>(real("mpv_command_node_async"))(ctx, reply, args);
}

int mpv_get_property_async(mpv_handle* ctx, uint64_t reply, const char* name, mpv_format format)
{
    // A held read is noted and reported as a success, but libmpv is not asked until handOn issues
    // it again.
    if (LatePositionReads::holds(ctx, reply, name, format)) {
        MpvCallRecorder::note("mpv_get_property_async");
        return 0;
    }
    return pass<int (*)(mpv_handle*, uint64_t, const char*, mpv_format)>("mpv_get_property_async", ctx, reply,
                                                                        name, format);
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply, const char* name, mpv_format format, void* data)
{
    const int result = pass<int (*)(mpv_handle*, uint64_t, const char*, mpv_format, void*)>(
        "mpv_set_property_async", ctx, reply, name, format, data);
    // Only a pause set that libmpv accepted, with a value, can release held reads.
    if (result >= 0 && data && std::strcmp(name, "pause") == 0)
        handOn(LatePositionReads::pauseAsked(ctx, pauses(format, data)));
    return result;
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout)
{
    // A wait of 0 only takes what is there; any other may block.
    mpv_event* event = passNoted<mpv_event* (*)(mpv_handle*, double)>(
        "mpv_wait_event", timeout == 0 ? "mpv_wait_event" : "mpv_wait_event blocking", ctx, timeout);
    // Every returned event, including the empty one after a timeout, is shown to
    // LatePositionReads, which may release reads because of it.
    handOn(LatePositionReads::seen(ctx, event));
    return event;
}

void mpv_terminate_destroy(mpv_handle* ctx)
{
    // Told while the handle is still valid, before libmpv destroys it.
    LatePositionReads::gone(ctx);
    pass<void (*)(mpv_handle*)>("mpv_terminate_destroy", ctx);
}

// The render calls are noted so their threads can be checked.
int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params)
{
    return pass<int (*)(mpv_render_context*, mpv_render_param*)>("mpv_render_context_render", ctx, params);
}

void mpv_render_context_free(mpv_render_context* ctx)
{
    pass<void (*)(mpv_render_context*)>("mpv_render_context_free", ctx);
}

}  // extern "C"
