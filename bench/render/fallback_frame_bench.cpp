// One frame of the fixed-function path drawing 200 textured models at
// 1024 x 768 off screen. The same frame on the recording device measures
// our own code alone (state tracking, culling, draw set-up), so the share
// left to the driver is the difference between the two.

#include <benchmark/benchmark.h>

#include <memory>

#include "backend/gpu/recording_device.h"
#include "bench/render/frame_bench_scene.h"
#include "kernel/results.h"
#include "render/render_device.h"
#include "render/render_interface.h"
#include "scene/engine_record.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

void run_frames(benchmark::State& state, RenderDevice::DeviceMaker maker) {
    render_test::ScratchFolder folder;
    render_test::RepositoryScope scope;
    render_bench::DeviceMakerScope device_maker(maker);
    render_bench::write_content();
    // Without a settings file the module takes the best path the device
    // offers, which is not the one measured here.
    render_test::write_settings(RENDER_PATH_FALLBACK);

    auto render = std::make_unique<RenderInterface>();
    g_render = render.get();
    // The global must not outlive the module, whichever way this returns.
    struct Uninstall {
        ~Uninstall() { g_render = nullptr; }
    } uninstall;
    if (render->init(nullptr) != RESULT_OK) {
        state.SkipWithError("no device");
        return;
    }
    ModelRecord model;
    TextureRecord texture;
    if (!render_bench::load_content(*render->get_resource_factory(), &model, &texture)) {
        state.SkipWithError("no content");
        return;
    }
    {
        render_test::SceneScope scene(scope.repository);
        render_bench::ModelWall wall(model.handle, scene);
        auto* recording =
            dynamic_cast<gpu::RecordingDevice*>(render->get_context()->device->get_device());
        for (auto _ : state) {
            render->render(0.05f);
            // The recording device keeps every call; dropping them each frame
            // keeps the figure to one frame's work.
            if (recording != nullptr) recording->clear_calls();
        }
        if (recording != nullptr) {
            std::size_t subsets = 0;
            recording->clear_calls();
            render->render(0.05f);
            for (const gpu::RecordedCall* call : recording->calls_of(gpu::CallKind::DRAW)) {
                if (call->declaration_stride == 56) ++subsets;
            }
            state.counters["models_drawn"] = static_cast<double>(subsets) / 3.0;
        }
        state.counters["frames_per_second"] = benchmark::Counter(
            static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
}

void BM_FallbackFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames(state, &render_bench::make_gl);
}
void BM_FallbackFrame200ModelsOurCodeOnly(benchmark::State& state) {
    run_frames(state, &render_bench::make_recording);
}

BENCHMARK(BM_FallbackFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FallbackFrame200ModelsOurCodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
