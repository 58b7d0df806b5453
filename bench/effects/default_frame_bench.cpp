// One frame of each render path drawing 200 textured models at 1024 x 768
// off screen, side by side: the fixed-function path and the default shader
// path (2048 x 2048 shadow map, per-pixel lighting, bloom and composite).
// The default path on the recording device measures our own code alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/default_renderer.h"
#include "render/fallback_renderer.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_resource_factory.h"
#include "scene/engine_record.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

constexpr int MODEL_COUNT = 200;
// A painted-metal material: specular and a little environment map.
constexpr std::uint32_t MATERIAL_ID = 11;

gpu::Ref<gpu::Device> make_gl(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = 1024;
    o.present.height = 768;
    return gpu::create_device(o);
}

gpu::Ref<gpu::Device> make_recording(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = 1024;
    o.present.height = 768;
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(o));
}

template <class R>
void run_frames(benchmark::State& state, RenderDevice::DeviceMaker maker) {
    render_test::ScratchFolder folder;
    render_test::RepositoryScope scope;
    // The shipped effect files, as loose files of the working folder.
    std::filesystem::create_directories("data/shaders");
    std::filesystem::copy(std::filesystem::path(ZORELS_SOURCE_TREE) / "data/shaders/default",
                          "data/shaders/default");
    RenderDevice::set_device_maker(maker);
    render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
    gpu::Image checker;
    checker.width = checker.height = 64;
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        checker.pixels.push_back(((i / 8) + (i / 512)) % 2 != 0 ? 0xFFE0C080 : 0xFF403020);
    render_test::write_file("data/textures/checker.bmp", gpu::encode_bmp(checker));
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
        model.name = "data/models/cube.x";
        TextureRecord texture;
        texture.name = "data/textures/checker.bmp";
        if (factory.load_model(&model) != RESULT_OK ||
            factory.load_texture(&texture) != RESULT_OK) {
            state.SkipWithError("no content");
            return;
        }
        for (std::uint32_t i = 0; i < model.handle->material_count; ++i) {
            model.handle->diffuse[i] = texture.handle;
            model.handle->material_type_ids[i] = MATERIAL_ID;
        }
        R renderer;
        renderer.init(&context);
        render_test::SceneScope scene(scope.repository);
        std::vector<std::unique_ptr<render_test::ModelActor>> actors;
        for (int i = 0; i < MODEL_COUNT; ++i) {
            // A 20 x 10 wall of cubes, all inside the camera's view.
            const float x = static_cast<float>(i % 20) * 1.2f - 11.4f;
            const float y = static_cast<float>(i / 20) * 1.2f - 5.4f;
            actors.push_back(std::make_unique<render_test::ModelActor>(
                model.handle, Vector3(x, y, 20.0f), ColourRGBA{1, 1, 1, 1}));
            scene.add(*actors.back());
        }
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
    RenderDevice::set_device_maker(nullptr);
}

void BM_FallbackPathFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames<FallbackRenderer>(state, &make_gl);
}
void BM_DefaultPathFrame200ModelsOpenGL(benchmark::State& state) {
    run_frames<DefaultRenderer>(state, &make_gl);
}
void BM_DefaultPathFrame200ModelsOurCodeOnly(benchmark::State& state) {
    run_frames<DefaultRenderer>(state, &make_recording);
}

BENCHMARK(BM_FallbackPathFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultPathFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DefaultPathFrame200ModelsOurCodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
