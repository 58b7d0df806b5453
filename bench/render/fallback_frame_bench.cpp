// One frame of the fixed-function path drawing 200 textured models at
// 1024 x 768 off screen. The same frame on the recording device measures
// our own code alone (state tracking, culling, draw set-up), so the share
// left to the driver is the difference between the two.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/render_interface.h"
#include "render/render_resource_factory.h"
#include "scene/engine_record.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace {

constexpr int MODEL_COUNT = 200;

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

void run_frames(benchmark::State& state, RenderDevice::DeviceMaker maker) {
    render_test::ScratchFolder folder;
    render_test::RepositoryScope scope;
    RenderDevice::set_device_maker(maker);
    render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
    gpu::Image checker;
    checker.width = checker.height = 64;
    for (std::uint32_t i = 0; i < 64 * 64; ++i) {
        checker.pixels.push_back(((i / 8) + (i / 512)) % 2 != 0 ? 0xFFE0C080 : 0xFF403020);
    }
    render_test::write_file("data/textures/checker.bmp", gpu::encode_bmp(checker));

    auto render = std::make_unique<RenderInterface>();
    g_render = render.get();
    if (render->init(nullptr) != RESULT_OK) {
        state.SkipWithError("no device");
        return;
    }
    ResourceFactory* factory = render->get_resource_factory();
    ModelRecord model;
    model.name = "data/models/cube.x";
    TextureRecord texture;
    texture.name = "data/textures/checker.bmp";
    if (factory->load_model(&model) != RESULT_OK || factory->load_texture(&texture) != RESULT_OK) {
        state.SkipWithError("no content");
        return;
    }
    for (std::uint32_t i = 0; i < model.handle->material_count; ++i) {
        model.handle->diffuse[i] = texture.handle;
    }
    {
        render_test::SceneScope scene(scope.repository);
        std::vector<std::unique_ptr<render_test::ModelActor>> actors;
        for (int i = 0; i < MODEL_COUNT; ++i) {
            // A 20 x 10 wall of cubes, all inside the camera's view.
            const float x = static_cast<float>(i % 20) * 1.2f - 11.4f;
            const float y = static_cast<float>(i / 20) * 1.2f - 5.4f;
            const float z = 20.0f;
            actors.push_back(std::make_unique<render_test::ModelActor>(
                model.handle, Vector3(x, y, z), ColourRGBA{1, 1, 1, 1}));
            scene.add(*actors.back());
        }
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
    g_render = nullptr;
    render.reset();
    RenderDevice::set_device_maker(nullptr);
}

void BM_FallbackFrame200ModelsOpenGL(benchmark::State& state) { run_frames(state, &make_gl); }
void BM_FallbackFrame200ModelsOurCodeOnly(benchmark::State& state) {
    run_frames(state, &make_recording);
}

BENCHMARK(BM_FallbackFrame200ModelsOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FallbackFrame200ModelsOurCodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
