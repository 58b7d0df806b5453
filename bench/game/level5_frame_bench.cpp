// Level 5 as the game draws it: the whole program on the packed archive
// "kelvane.bod", off screen at 1024 x 768, on render paths 0, 1 and 2, at the
// main menu and in play with the ball carried along the course. Run it pinned
// to two cores (taskset -c 0,1) to see what a machine without a GPU sees:
// Mesa's llvmpipe then draws on the same two cores. Path 2 is the high-end
// renderer, put in place by the benchmark: the game's device check never
// chooses it (the launcher's "High" draws with path 1).
//
//   frame/...   the whole frame on OpenGL. "CPU" is the process's CPU time a
//               frame, the driver's drawing threads included; main_thread_ms
//               is the CPU of the thread that runs the game (which also does
//               the driver's vertex work); frames_per_s is the rate unlocked.
//   passes/...  the same frames with a profiler that waits for the GPU at
//               every pass, and a table of each pass's CPU, draws, fragments
//               and render-target switches on standard error.
//   ourcode/... the same frames on the recording device, which draws
//               nothing: our own code alone.
//   floor       a clear and a present of the window and nothing else.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "backend/gpu/device.h"
#include "backend/gpu/frame_profiler.h"
#include "backend/gpu/recording_device.h"
#include "bench/game/level5_session.h"
#include "kernel/interfaces.h"
#include "render/render_device.h"
#include "render/render_interface.h"
#include "render/renderer.h"

namespace {

constexpr int WARM_UP_FRAMES = 10;
constexpr int MENU_FRAMES = 40;
// In play one run carries the ball along the whole course in this many frames.
constexpr int PLAY_FRAMES = 120;
constexpr std::uint32_t WIDTH = 1024, HEIGHT = 768;

// LEVEL5_BENCH_FRAMES=N runs every case for N frames instead: a long steady
// run for a profiler, whose start-up then weighs little.
int frames_or(int frames) {
    const char* text = std::getenv("LEVEL5_BENCH_FRAMES");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : frames;
}

double clock_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

gpu::Ref<gpu::Device> make_recording(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = WIDTH;
    o.present.height = HEIGHT;
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(o));
}

gpu::Device* program_device() {
    RenderInterface* render = g_render;
    if (render == nullptr || render->get_context() == nullptr ||
        render->get_context()->device == nullptr)
        return nullptr;
    return render->get_context()->device->get_device();
}

void print_passes(const std::string& name, const gpu::FrameProfiler& profiler, double frames) {
    std::fprintf(stderr, "\n%s, per frame:\n", name.c_str());
    std::fprintf(stderr, "  %-12s %9s %9s %7s %10s %12s %5s\n", "pass", "cpu ms", "main ms",
                 "draws", "triangles", "fragments", "rt");
    double cpu = 0, main = 0;
    for (const gpu::SpanFigures& s : profiler.spans()) {
        std::fprintf(stderr, "  %-12s %9.2f %9.2f %7.1f %10.0f %12.0f %5.1f\n", s.name.c_str(),
                     1e3 * s.cpu_seconds / frames, 1e3 * s.thread_seconds / frames,
                     double(s.draws) / frames, double(s.primitives) / frames,
                     double(s.samples) / frames, double(s.target_switches) / frames);
        cpu += s.cpu_seconds;
        main += s.thread_seconds;
    }
    std::fprintf(stderr, "  %-12s %9.2f %9.2f\n", "total", 1e3 * cpu / frames, 1e3 * main / frames);
}

void run(benchmark::State& state, const std::string& name, std::uint32_t path, bool play,
         RenderDevice::DeviceMaker maker, bool profile) {
    bench::Level5Session session(path, maker);
    if (play && session.failure().empty()) session.start_play();
    if (!session.failure().empty()) {
        state.SkipWithError(session.failure().c_str());
        return;
    }
    const int frames = static_cast<int>(state.max_iterations);
    int index = 0;
    auto step = [&] {
        if (play) session.place_ball_on_course(static_cast<float>(index) / frames);
        session.frame();
    };
    for (int i = 0; i < WARM_UP_FRAMES; ++i) step();

    gpu::Device* device = program_device();
    auto* recording = dynamic_cast<gpu::RecordingDevice*>(device);
    gpu::FrameProfiler profiler;
    if (profile && device != nullptr) device->set_profiler(&profiler);
    const double thread_start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process_start = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall_start = clock_seconds(CLOCK_MONOTONIC);
    for (auto _ : state) {
        step();
        ++index;
        // The recording device keeps every call; a frame's worth is enough.
        if (recording != nullptr) recording->clear_calls();
    }
    // LEVEL5_SHOT=prefix keeps the last frame of each case as
    // prefix_<path>_<menu|play>.bmp: two builds' pictures compared byte for
    // byte show whether a change left what is drawn alone.
    if (const char* shot = std::getenv("LEVEL5_SHOT"); shot != nullptr && g_render != nullptr &&
                                                       g_render->get_context() != nullptr &&
                                                       g_render->get_context()->device != nullptr)
        g_render->get_context()->device->save_screenshot(
            (std::string(shot) + "_" + std::to_string(path) + (play ? "_play" : "_menu") + ".bmp")
                .c_str());
    const double n = static_cast<double>(state.iterations());
    const double wall = clock_seconds(CLOCK_MONOTONIC) - wall_start;
    state.counters["cpu_ms"] = 1e3 * (clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start) / n;
    state.counters["main_thread_ms"] =
        1e3 * (clock_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_start) / n;
    state.counters["frames_per_s"] = n / wall;
    if (profile && device != nullptr) {
        device->set_profiler(nullptr);
        print_passes(name, profiler, n);
    }
}

void run_floor(benchmark::State& state) {
    gpu::DeviceOptions options;
    options.present.width = WIDTH;
    options.present.height = HEIGHT;
    gpu::Ref<gpu::Device> device = gpu::create_device(options);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        device->begin_scene();
        device->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->end_scene();
        device->present();
    }
}

bool register_all() {
    // Headless unless told otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    struct Variant {
        const char* name;
        RenderDevice::DeviceMaker maker;
        bool profile;
    };
    const Variant variants[] = {
        {"frame", nullptr, false},
        {"passes", nullptr, true},
        {"ourcode", &make_recording, false},
    };
    for (const Variant& v : variants) {
        for (std::uint32_t path :
             {RENDER_PATH_FALLBACK, RENDER_PATH_DEFAULT, RENDER_PATH_HIGHEND}) {
            for (bool play : {false, true}) {
                const std::string name = std::string("level5/") + v.name + "/path" +
                                         std::to_string(path) + (play ? "/play" : "/menu");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [=](benchmark::State& state) {
                                                 run(state, name, path, play, v.maker, v.profile);
                                             })
                    ->Iterations(frames_or(play ? PLAY_FRAMES : MENU_FRAMES))
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime();
            }
        }
    }
    benchmark::RegisterBenchmark("level5/floor", run_floor)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    return true;
}

const bool registered = register_all();

}  // namespace
