#pragma once
// What the frame benchmarks of every render path draw: 200 checker-textured
// cubes in a 20 x 10 wall in front of the camera, at 1024 x 768 off screen,
// on OpenGL or on the recording device (our own code alone).

#include <memory>
#include <vector>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "physic/resource_factory.h"
#include "render/render_device.h"
#include "scene/engine_record.h"
#include "tests/render/render_scene_fixture.h"
#include "tests/render/render_test_util.h"

namespace render_bench {

constexpr int MODEL_COUNT = 200;

// Makes the RenderDevice's devices with `maker` for as long as it lives.
class DeviceMakerScope {
public:
    explicit DeviceMakerScope(RenderDevice::DeviceMaker maker) {
        RenderDevice::set_device_maker(maker);
    }
    ~DeviceMakerScope() { RenderDevice::set_device_maker(nullptr); }
    DeviceMakerScope(const DeviceMakerScope&) = delete;
    DeviceMakerScope& operator=(const DeviceMakerScope&) = delete;
};

inline gpu::DeviceOptions frame_size(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.present.width = 1024;
    o.present.height = 768;
    return o;
}

inline gpu::Ref<gpu::Device> make_gl(const gpu::DeviceOptions& options) {
    return gpu::create_device(frame_size(options));
}

inline gpu::Ref<gpu::Device> make_recording(const gpu::DeviceOptions& options) {
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(frame_size(options)));
}

// The cube model and a checker texture, written into the working folder.
inline void write_content() {
    render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
    gpu::Image checker;
    checker.width = checker.height = 64;
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        checker.pixels.push_back(((i / 8) + (i / 512)) % 2 != 0 ? 0xFFE0C080 : 0xFF403020);
    render_test::write_file("data/textures/checker.bmp", gpu::encode_bmp(checker));
}

// Loads what write_content wrote and puts the checker on every material of
// the cube; false when either does not load.
inline bool load_content(ResourceFactory& factory, ModelRecord* model, TextureRecord* texture) {
    model->name = "data/models/cube.x";
    texture->name = "data/textures/checker.bmp";
    if (factory.load_model(model) != RESULT_OK || factory.load_texture(texture) != RESULT_OK)
        return false;
    for (std::uint32_t i = 0; i < model->handle->material_count; ++i)
        model->handle->diffuse[i] = texture->handle;
    return true;
}

// The wall of cubes, added to the scene for as long as it lives.
class ModelWall {
public:
    ModelWall(ModelHandle* model, render_test::SceneScope& scene) {
        for (int i = 0; i < MODEL_COUNT; ++i) {
            // 20 x 10, all inside the camera's view.
            const float x = static_cast<float>(i % 20) * 1.2f - 11.4f;
            const float y = static_cast<float>(i / 20) * 1.2f - 5.4f;
            actors.push_back(std::make_unique<render_test::ModelActor>(model, Vector3(x, y, 20.0f),
                                                                       ColourRGBA{1, 1, 1, 1}));
            scene.add(*actors.back());
        }
    }

private:
    std::vector<std::unique_ptr<render_test::ModelActor>> actors;
};

}  // namespace render_bench
