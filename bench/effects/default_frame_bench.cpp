// One frame of each render path drawing 200 textured models at 1024 x 768
// off screen, side by side: the fixed-function path, the default shader
// path (2048 x 2048 shadow map, per-pixel lighting, bloom and composite) and
// the high-end path (the same into an HDR target, soft shadows).
// The default path on the recording device measures our own code alone.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "backend/gpu/recording_device.h"
#include "bench/render/frame_bench_scene.h"
#include "kernel/results.h"
#include "render/default_renderer.h"
#include "render/fallback_renderer.h"
#include "render/highend_renderer.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_resource_factory.h"
#include "scene/engine_record.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

// A painted-metal material: specular and a little environment map.
constexpr std::uint32_t MATERIAL_ID = 11;

template <class R>
void run_frames(benchmark::State& state, RenderDevice::DeviceMaker maker) {
    render_test::ScratchFolder folder;
    render_test::RepositoryScope scope;
    // The shipped effect files, as loose files of the working folder.
    std::filesystem::create_directories("data/shaders");
    for (const char* set : {"default", "highend"})
        std::filesystem::copy(std::filesystem::path(ZORELS_SOURCE_TREE) / "data/shaders" / set,
                              std::filesystem::path("data/shaders") / set);
    render_bench::DeviceMakerScope device_maker(maker);
    render_bench::write_content();
    {
        RenderDevice device;
        if (device.create(nullptr) != RESULT_OK) {
            state.SkipWithError("no device");
            return;
        }
        RenderContext context;
        context.device = &device;
        RenderResourceFactory factory;
        factory.set_device(device.get_device(), false);
        ModelRecord model;
        TextureRecord texture;
        if (!render_bench::load_content(factory, &model, &texture)) {
            state.SkipWithError("no content");
            return;
        }
        for (std::uint32_t i = 0; i < model.handle->material_count; ++i)
            model.handle->material_type_ids[i] = MATERIAL_ID;
        R renderer;
        renderer.init(&context);
        render_test::SceneScope scene(scope.repository);
        render_bench::ModelWall wall(model.handle, scene);
        auto* recording = dynamic_cast<gpu::RecordingDevice*>(device.get_device());
        gpu::Device& d = *device.get_device();
        for (auto _ : state) {
            d.begin_scene();
            renderer.render(0.05f);
            d.end_scene();
            d.present();
            // The recording device keeps every call; dropping them each frame
            // keeps the figure to one frame's work.
            if (recording != nullptr) recording->clear_calls();
        }
        state.counters["frames_per_second"] = benchmark::Counter(
            static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
}

void BM_FallbackPathFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames<FallbackRenderer>(state, &render_bench::make_gl);
}
void BM_DefaultPathFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames<DefaultRenderer>(state, &render_bench::make_gl);
}
void BM_DefaultPathFrame200ModelsOurCodeOnly(benchmark::State& state) {
    run_frames<DefaultRenderer>(state, &render_bench::make_recording);
}
void BM_HighendPathFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames<HighendRenderer>(state, &render_bench::make_gl);
}

BENCHMARK(BM_FallbackPathFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultPathFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultPathFrame200ModelsOurCodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HighendPathFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
