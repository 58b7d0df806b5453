#pragma once
// A default renderer drawing into the recording device behind a
// RenderDevice, with the shipped effect files read as loose files from the
// source tree and a Repository of the engine's defaults for the active camera.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/default_renderer.h"
#include "render/render_device.h"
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

class DefaultRendererFixture : public ::testing::Test {
protected:
    DefaultRendererFixture() {
        g_limits = gpu::DeviceLimits{};
        RenderDevice::set_device_maker(&make_recording_device);
    }
    ~DefaultRendererFixture() override {
        renderer.reset();
        render_device.reset();
        RenderDevice::set_device_maker(nullptr);
    }

    void init() {
        render_device = std::make_unique<RenderDevice>();
        ASSERT_EQ(render_device->create(nullptr), RESULT_OK);
        context.device = render_device.get();
        renderer = std::make_unique<DefaultRenderer>();
        ASSERT_EQ(renderer->init(&context), RESULT_OK);
    }

    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render_device->get_device());
    }

    SourceTreeFolder folder;
    render_test::RepositoryScope scope;
    Repository& repository = scope.repository;
    std::unique_ptr<RenderDevice> render_device;
    RenderContext context;
    std::unique_ptr<DefaultRenderer> renderer;
};

}  // namespace effects_test
