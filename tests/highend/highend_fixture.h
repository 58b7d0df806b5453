#pragma once
// A high-end renderer drawing into the recording device (see
// tests/effects/renderer_fixture.h), its process-wide values put back after each test.

#include "render/highend_renderer.h"
#include "tests/effects/renderer_fixture.h"

namespace highend_test {

using effects_test::g_limits;

class HighendFixture : public effects_test::RendererFixture<HighendRenderer> {
protected:
    ~HighendFixture() override {
        renderer.reset();
        // Process-wide; every test starts from the initial values.
        HighendRenderer::middle_gray_level = 0.6f;
        HighendRenderer::soft_scene_cloud_offset = 0.0f;
    }
};

}  // namespace highend_test
