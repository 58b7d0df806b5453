// The render module brought up, used and torn down twice in one process, as
// a program that is started again does: the process-wide particle manager
// must start the second run with nothing of the first.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backend/gpu/recording_device.h"
#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "render/particles/particle_effect_manager.h"
#include "render/render_device.h"
#include "render/render_interface.h"
#include "render/render_particle_part.h"
#include "render_scene_fixture.h"
#include "render_test_util.h"

namespace {

using render_test::RepositoryScope;
using render_test::SceneScope;
using render_test::ScratchFolder;

gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(options));
}

std::size_t point_draws(gpu::RecordingDevice& device) {
    std::size_t n = 0;
    for (const gpu::RecordedCall* call : device.calls_of(gpu::CallKind::DRAW)) {
        if (call->primitive == gpu::PrimitiveType::POINTLIST) ++n;
    }
    return n;
}

// One run of the render module on the fixed-function path: effects defined
// at start-up, two made by an object's particle part and started, frames drawn.
class RenderRun {
public:
    RenderRun() {
        render_test::write_settings(0);
        render = std::make_unique<RenderInterface>();
        g_render = render.get();
        started = render->init(nullptr) == RESULT_OK;
        if (!started) return;
        render->define_particle_effects();
        scene = std::make_unique<SceneScope>(scope.repository);
        // Back from the effects, which start at the origin, so that they are seen.
        scene->camera.set_position(0.0f, 0.0f, -5.0f, true, 0);
        for (const char* name : {"fan effect", "engine small"}) {
            const int id = part.create_effect(name, false);
            ids.push_back(id);
            EffectParams* params = part.get_effect_params(id, false);
            params->command = EFFECT_COMMAND_START;
            part.apply_effect_params(id, false, params);
        }
    }
    ~RenderRun() {
        scene.reset();
        if (g_render == render.get()) g_render = nullptr;
        render.reset();
    }
    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render->get_context()->device->get_device());
    }
    // The first frame finds the camera; the ones after it move and draw.
    std::size_t draw_frames(int count) {
        device().clear_calls();
        for (int i = 0; i < count; ++i) render->render(0.05f);
        return point_draws(device());
    }

    RepositoryScope scope;
    std::unique_ptr<RenderInterface> render;
    std::unique_ptr<SceneScope> scene;
    RenderParticlePart part;
    std::vector<int> ids;
    bool started = false;
};

class ParticleRerunTest : public ::testing::Test {
protected:
    ParticleRerunTest() { RenderDevice::set_device_maker(&make_recording_device); }
    ~ParticleRerunTest() override { RenderDevice::set_device_maker(nullptr); }

    ScratchFolder folder;
};

TEST_F(ParticleRerunTest, SecondRunStartsCleanAndDrawsOnlyItsOwnEffects) {
    ParticleEffectManager& manager = *ParticleEffectManager::instance();
    {
        RenderRun run;
        ASSERT_TRUE(run.started);
        ASSERT_EQ(manager.get_device(), &run.device());
        EXPECT_GT(run.draw_frames(4), 0u);
    }
    // Nothing of the first run may stay behind in the manager.
    EXPECT_EQ(manager.effect_count(false), 0u);
    EXPECT_EQ(manager.effect_count(true), 0u);
    EXPECT_TRUE(manager.template_names().empty());
    EXPECT_EQ(manager.get_device(), nullptr);
    EXPECT_EQ(manager.get_camera(), nullptr);

    RenderRun again;
    ASSERT_TRUE(again.started);
    EXPECT_EQ(again.ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(manager.template_names().size(), 35u);
    EXPECT_EQ(manager.effect_count(false), 2u);
    // Only the five emitters of this run's two effects draw, at most once a frame.
    const std::size_t draws = again.draw_frames(4);
    EXPECT_GT(draws, 0u);
    EXPECT_LE(draws, 4u * 5u);
    for (int id : again.ids) {
        for (const auto& system : manager.find_effect(id, false)->systems) {
            EXPECT_EQ(system->device, &again.device());
        }
    }
}

}  // namespace
