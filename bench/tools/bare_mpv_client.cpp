// The floor playback cost is compared with: a bare libmpv client with the software renderer,
// drawing every frame at WIDTHxHEIGHT into memory on a render thread and doing nothing else.
// Same engine options as the program's player where they matter (software decoding, null audio).
//
//   bare_mpv_client URL SECONDS WIDTHxHEIGHT
// Once playback is steady (a frame drawn and the stream read to its end: the read-ahead of the
// first seconds falls before the span), measures the process's CPU time over SECONDS of playback.
// Prints "cpu_ms <ms> frames <n> wall_ms <ms> lead_ms <ms>" (lead: from the first frame to the
// span's start).
#include <mpv/client.h>
#include <mpv/render.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Whether the demuxer has read the stream to its end (its cache state's "eof").
bool readToEnd(mpv_handle* mpv)
{
    mpv_node state{};
    if (mpv_get_property(mpv, "demuxer-cache-state", MPV_FORMAT_NODE, &state) < 0)
        return false;
    bool eof = false;
    if (state.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < state.u.list->num; ++i)
            if (std::string(state.u.list->keys[i]) == "eof" && state.u.list->values[i].format == MPV_FORMAT_FLAG)
                eof = state.u.list->values[i].u.flag;
    mpv_free_node_contents(&state);
    return eof;
}

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

std::mutex lock;
std::condition_variable changed;
bool updatePending = false;

void onUpdate(void*)
{
    {
        std::lock_guard guard(lock);
        updatePending = true;
    }
    changed.notify_one();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s URL SECONDS WIDTHxHEIGHT\n", argv[0]);
        return 2;
    }
    const int seconds = std::max(1, std::atoi(argv[2]));
    int width = 640, height = 360;
    std::sscanf(argv[3], "%dx%d", &width, &height);

    mpv_handle* mpv = mpv_create();
    for (const char* option : {"config=no", "terminal=no", "vo=libmpv", "ao=null", "hwdec=no",
                               "ytdl=no", "load-scripts=no", "osc=no", "idle=yes"}) {
        const std::string text(option);
        const auto at = text.find('=');
        mpv_set_option_string(mpv, text.substr(0, at).c_str(), text.substr(at + 1).c_str());
    }
    if (const char* log = std::getenv("BARE_MPV_LOG"))
        mpv_set_option_string(mpv, "log-file", log);
    mpv_initialize(mpv);
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param createParams[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context* render = nullptr;
    if (mpv_render_context_create(&render, mpv, createParams) < 0)
        return 1;
    mpv_render_context_set_update_callback(render, &onUpdate, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<unsigned long long> frames{0};
    std::thread renderer([&] {
        const size_t stride = (size_t(width) * 4 + 63) / 64 * 64;
        void* pixels = std::aligned_alloc(64, (stride * size_t(height) + 63) / 64 * 64);
        int size[2] = {width, height};
        char format[] = "bgr0";
        size_t strideValue = stride;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},         {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &strideValue}, {MPV_RENDER_PARAM_SW_POINTER, pixels},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        while (!stop) {
            {
                std::unique_lock guard(lock);
                changed.wait_for(guard, std::chrono::milliseconds(50), [] { return updatePending; });
                if (!updatePending)
                    continue;
                updatePending = false;
            }
            if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME))
                continue;
            mpv_render_context_render(render, params);
            ++frames;
        }
        std::free(pixels);
    });

    const char* load[] = {"loadfile", argv[1], nullptr};
    mpv_command(mpv, load);
    while (frames == 0) {
        mpv_event* event = mpv_wait_event(mpv, 0.05);
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN) {
            const int reason = event->event_id == MPV_EVENT_END_FILE
                ? static_cast<mpv_event_end_file*>(event->data)->reason : -1;
            std::fprintf(stderr, "no frame (end %d)\n", reason);
            stop = true;
            renderer.join();
            return 1;
        }
    }
    // Steady: the read-ahead is over.
    const auto firstFrame = std::chrono::steady_clock::now();
    while (!readToEnd(mpv)) {
        if (std::chrono::steady_clock::now() - firstFrame > std::chrono::seconds(30)) {
            std::fprintf(stderr, "the stream was not read to its end\n");
            stop = true;
            renderer.join();
            return 1;
        }
        mpv_wait_event(mpv, 0.02);
    }
    const unsigned long long startFrames = frames;
    const double startCpu = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    const double leadMs = std::chrono::duration<double, std::milli>(start - firstFrame).count();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
        mpv_wait_event(mpv, 0.1);
    const double cpu = cpuMs() - startCpu;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("cpu_ms %.1f frames %llu wall_ms %.1f lead_ms %.1f\n", cpu, frames.load() - startFrames, wall, leadMs);
    std::fflush(stdout);
    stop = true;
    renderer.join();
    mpv_render_context_free(render);
    mpv_terminate_destroy(mpv);
    return 0;
}
