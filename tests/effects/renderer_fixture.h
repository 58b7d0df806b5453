#pragma once
// A shader-path renderer drawing into the recording device behind a
// RenderDevice, with the shipped effect files read as loose files from the
// source tree and a Repository of the engine's defaults for the active
// camera. Both shader paths' suites share it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/recording_device.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/renderer.h"
#include "scene/camera.h"
#include "tests/render/render_test_util.h"

namespace effects_test {

// What the next recording device is told it may not do; every test starts
// from the defaults.
inline gpu::DeviceLimits g_limits;

inline gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.limits = g_limits;
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(o));
}

// Runs in the source tree, where the effect files are.
class SourceTreeFolder {
public:
    SourceTreeFolder() : saved(std::filesystem::current_path()) {
        const char* root = std::getenv("ZORELS_SOURCE_DIR");
        std::filesystem::current_path(root != nullptr ? root : ".");
    }
    ~SourceTreeFolder() { std::filesystem::current_path(saved); }

private:
    std::filesystem::path saved;
};

// A one-triangle mesh per material, three materials.
inline gpu::Ref<gpu::Mesh> three_subset_mesh() {
    auto mesh = gpu::Mesh::create(3, 3, gpu::model_vertex_layout());
    std::uint16_t* indices = mesh->lock_index_buffer();
    std::vector<gpu::AttributeRange> table;
    for (std::uint32_t f = 0; f < 3; ++f) {
        for (std::uint16_t k = 0; k < 3; ++k) indices[3 * f + k] = k;
        mesh->lock_attribute_buffer()[f] = f;
        table.push_back(gpu::AttributeRange{f, f, 1, 0, 3});
    }
    mesh->unlock_index_buffer();
    mesh->set_attribute_table(table);
    return mesh;
}

template <class RendererType>
class RendererFixture : public ::testing::Test {
protected:
    RendererFixture() {
        g_limits = gpu::DeviceLimits{};
        RenderDevice::set_device_maker(&make_recording_device);
    }
    ~RendererFixture() override {
        renderer.reset();
        render_device.reset();
        RenderDevice::set_device_maker(nullptr);
    }

    // A new device and renderer; `adjust` changes the feature defaults before init.
    void init(const std::function<void(RenderFeatures&)>& adjust = nullptr) {
        renderer.reset();
        render_device = std::make_unique<RenderDevice>();
        ASSERT_EQ(render_device->create(nullptr), RESULT_OK);
        context.device = render_device.get();
        renderer = std::make_unique<RendererType>();
        if (adjust) adjust(renderer->get_features());
        ASSERT_EQ(renderer->init(&context), RESULT_OK);
    }

    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render_device->get_device());
    }

    // The techniques begun during one frame, in order.
    std::vector<std::string> frame_techniques() {
        device().clear_calls();
        renderer->render(0.05f);
        std::vector<std::string> out;
        for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::MARKER)) {
            const std::string& t = c->text;
            const auto at = t.find(" technique ");
            if (at != std::string::npos && t.size() > 6 &&
                t.compare(t.size() - 6, 6, " begin") == 0)
                out.push_back(t.substr(at + 11, t.size() - 6 - at - 11));
        }
        return out;
    }

    // A sky box whose cube has one triangle per face.
    void give_sky_box() {
        sky.cube = gpu::Mesh::create(
            RenderSkyBoxHandle::FACE_COUNT, 3,
            {gpu::VertexElement{0, 0, gpu::DeclType::FLOAT3, gpu::DeclUsage::POSITION, 0}});
        ASSERT_TRUE(sky.cube);
        std::uint16_t* indices = sky.cube->lock_index_buffer();
        std::vector<gpu::AttributeRange> table;
        for (std::uint32_t f = 0; f < RenderSkyBoxHandle::FACE_COUNT; ++f) {
            for (std::uint16_t k = 0; k < 3; ++k) indices[3 * f + k] = k;
            sky.cube->lock_attribute_buffer()[f] = f;
            table.push_back(gpu::AttributeRange{f, f, 1, 0, 3});
        }
        sky.cube->unlock_index_buffer();
        sky.cube->set_attribute_table(table);
        context.sky_box = &sky;
    }

    void publish_camera() {
        camera.set_position(0.0f, 2.0f, -6.0f, true, 0);
        camera.look_at(0.0f, 0.0f, 0.0f, 0);
        repository.set_pointer("Active - Camera", static_cast<EngineObject*>(&camera));
    }

    SourceTreeFolder folder;
    render_test::RepositoryScope scope;
    Repository& repository = scope.repository;
    std::unique_ptr<RenderDevice> render_device;
    RenderContext context;
    std::unique_ptr<RendererType> renderer;
    RenderSkyBoxHandle sky;
    Camera camera;
};

}  // namespace effects_test
