// The fixed-function path's scene pass against the recording device: which
// parts are drawn, with which transform and material, and what the debug
// view adds.

#include "render/fallback_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/render_device.h"
#include "render/render_interface.h"
#include "render/render_resource_factory.h"
#include "render_scene_fixture.h"
#include "render_test_util.h"
#include "scene/engine_record.h"

namespace {

using render_test::ModelActor;
using render_test::RepositoryScope;
using render_test::SceneScope;
using render_test::ScratchFolder;

// Read by make_recording_device when a device is made; start() sets it first so a test can have
// the device refuse hardware vertex processing.
bool g_software = false;

// Copies the requested options, changing only the hardware-vertex-processing refusal; the returned
// reference adopts the new device.
gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    gpu::DeviceOptions o = options;
    o.limits.refuse_hardware_vertex_processing = g_software;
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(o));
}

// Each test calls start() itself, choosing hardware or software vertex processing, then reads the
// draws the recording device took down during a frame.
class FallbackSceneTest : public ::testing::Test {
protected:
    // The device maker, model file, fixed-function settings and g_render are all in place before
    // init, so that init finds them.
    void start(bool software) {
        g_software = software;
        RenderDevice::set_device_maker(&make_recording_device);
        render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
        render_test::write_settings(0);  // the fixed-function path
        render = std::make_unique<RenderInterface>();
        g_render = render.get();
        ASSERT_EQ(render->init(nullptr), RESULT_OK);
        ModelRecord record;
        record.name = "data/models/cube.x";
        ASSERT_EQ(render->get_resource_factory()->load_model(&record), RESULT_OK);
        cube = record.handle;
        scene = std::make_unique<SceneScope>(scope.repository);
    }
    // The scene goes before the render module, g_render is cleared only if it still points at this
    // module, and the maker is unset so later tests make their own devices.
    ~FallbackSceneTest() override {
        scene.reset();
        if (g_render == render.get()) g_render = nullptr;
        render.reset();
        RenderDevice::set_device_maker(nullptr);
    }
    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render->get_context()->device->get_device());
    }
    // Draws of the cube model (12 faces split into three subsets of 4).
    std::vector<const gpu::RecordedCall*> model_draws() {
        std::vector<const gpu::RecordedCall*> out;
        for (const gpu::RecordedCall* call : device().calls_of(gpu::CallKind::DRAW)) {
            // These three values pick out the cube's subset draws, leaving the frame's other draws
            // out.
            if (call->indexed && call->primitive_count == 4 && call->declaration_stride == 56) {
                out.push_back(call);
            }
        }
        return out;
    }
    void frame() {
        // Clearing first leaves only this frame's calls on the device.
        device().clear_calls();
        render->render(0.05f);
    }

    ScratchFolder folder;
    RepositoryScope scope;
    std::unique_ptr<RenderInterface> render;
    std::unique_ptr<SceneScope> scene;
    ModelHandle* cube = nullptr;
};

TEST_F(FallbackSceneTest, EachMaterialIsASubsetWithItsTint) {
    start(false);
    ModelActor a(cube, Vector3(0, 0, 3), ColourRGBA{});
    a.actor.parts->mesh->entries[0].colours[0] = {1, 0, 0, 1};
    a.actor.parts->mesh->entries[0].colours[1] = {0, 1, 0, 0.5f};
    a.actor.parts->mesh->entries[0].colours[2] = {0, 0, 1, 1};
    a.actor.parts->part_scales[0] = 2.0f;
    scene->add(a);
    frame();
    auto draws = model_draws();
    ASSERT_EQ(draws.size(), 3u);
    // The second subset carries its entry's green with alpha 0.5 in diffuse and ambient; specular
    // and power take the values checked below.
    const gpu::Material& second = draws[1]->state.material;
    EXPECT_FLOAT_EQ(second.diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(second.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(second.ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(second.specular.g, 0.5f);
    EXPECT_FLOAT_EQ(second.specular.a, 0.5f);
    EXPECT_FLOAT_EQ(second.power, 16.0f);
    // World = uniform scale 2, then the part's transform.
    const gpu::Matrix& world = draws[0]->state.world;
    // Diagonal entries 0 and 10 carry the part scale of 2, and entry 14 the actor's z of 3.
    EXPECT_FLOAT_EQ(world[0], 2.0f);
    EXPECT_FLOAT_EQ(world[10], 2.0f);
    EXPECT_FLOAT_EQ(world[14], 3.0f);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::LIGHTING), 1u);
    EXPECT_EQ(draws[0]->state.stage[0][static_cast<int>(gpu::TextureStageState::COLOROP)],
              gpu::TOP_MODULATE2X);
}

TEST_F(FallbackSceneTest, PartsAreCulledWithTheirScaledSphere) {
    start(false);
    // Centred 1.5 units left of the view edge at z = 1: radius 0.5 scaled by
    // 2 reaches back into the frustum; unscaled it does not.
    const float half_width = 1.0f * std::tan(1.256636f / 2.0f);
    // Horizontally the centre is 0.9 past the view edge at depth 1: radius 0.5 stays outside,
    // while scaled to 1.0 it crosses and all three subsets draw.
    ModelActor a(cube, Vector3(-half_width - 0.9f, 0, 1.0f), ColourRGBA{}, 0.5f);
    scene->add(a);
    a.actor.parts->part_scales[0] = 1.0f;
    frame();
    EXPECT_EQ(model_draws().size(), 0u);
    a.actor.parts->part_scales[0] = 2.0f;
    frame();
    EXPECT_EQ(model_draws().size(), 3u);
}

TEST_F(FallbackSceneTest, StretchedRopesScaleAlongTheirLength) {
    start(false);
    ModelActor rope(cube, Vector3(0, 0, 3), ColourRGBA{});
    PhysicRopeDesc desc;
    desc.start_point = Vector3(0, 0, 0);
    desc.end_point = Vector3(10, 0, 0);
    desc.radius = 1.0f;
    rope.setup.physic = &desc;
    rope.setup.type_name = "ACTOR_ROPE_MEDIUM_MEDIUM";
    scene->add(rope);
    frame();
    auto draws = model_draws();
    ASSERT_EQ(draws.size(), 3u);
    // The rope from x 0 to 10 with radius 1 keeps the x scale at 1 and gives 12.8 on the z
    // diagonal.
    EXPECT_FLOAT_EQ(draws[0]->state.world[0], 1.0f);
    EXPECT_NEAR(draws[0]->state.world[10], 12.8f, 1e-4f);
}

TEST_F(FallbackSceneTest, SoftwareProcessingCullsBeyondFifteenUnits) {
    start(true);
    EXPECT_TRUE(render->get_context()->device->is_software_vertex_processing());
    // At z 10 the cube is drawn; at z 20 it lies past the software-processing limit, so only one
    // cube's three subsets are seen.
    ModelActor near_cube(cube, Vector3(0, 0, 10), ColourRGBA{});
    ModelActor far_cube(cube, Vector3(0, 0, 20), ColourRGBA{});
    scene->add(near_cube);
    scene->add(far_cube);
    frame();
    EXPECT_EQ(model_draws().size(), 3u);
    auto* fallback = static_cast<FallbackRenderer*>(render->get_renderer());
    // Particles advance on odd frames only, with twice the step.
    EXPECT_EQ(fallback->particle_frame_count(), 1u);
    // With a frame step of 0.05, the odd first frame advances particles by 0.1 and the second by
    // nothing.
    EXPECT_FLOAT_EQ(fallback->last_particle_step(), 0.1f);
    frame();
    EXPECT_FLOAT_EQ(fallback->last_particle_step(), 0.0f);
}

TEST_F(FallbackSceneTest, DebugViewDrawsEverySphereInWireframeThenRestoresSolid) {
    start(false);
    ModelActor shown(cube, Vector3(0, 0, 4), ColourRGBA{});
    ModelActor hidden(cube, Vector3(1, 0, 4), ColourRGBA{});
    hidden.actor.set_visible(false);
    scene->add(shown);
    scene->add(hidden);
    // With the debug view on, each actor's sphere is drawn in wireframe, the hidden one's too,
    // giving two; the fill mode is solid again afterwards.
    scope.repository.set_bool("Debug - Render", true);
    frame();
    std::size_t wire = 0;
    for (const gpu::RecordedCall* call : device().calls_of(gpu::CallKind::DRAW)) {
        if (call->state.get(gpu::RenderState::FILLMODE) == gpu::FILL_WIREFRAME) ++wire;
    }
    EXPECT_EQ(wire, 2u);
    EXPECT_EQ(model_draws().size(), 3u);  // the hidden cube is not drawn itself
    EXPECT_EQ(device().get_render_state(gpu::RenderState::FILLMODE), gpu::FILL_SOLID);
}

TEST_F(FallbackSceneTest, ClothSailStoresItsPartsInsteadOfDrawing) {
    start(false);
    ModelActor sail(cube, Vector3(0, 0, 3), ColourRGBA{});
    // With this type id the parts are kept for the cloth instead of drawn, so the first frame
    // shows no cube draws.
    sail.setup.type_id = 51;
    // Part 0's translation of 7 in x is what the first grid vertex takes on the next frame.
    matrix4_translation(&sail.actor.parts->world_transforms[0], 7, 8, 9);
    scene->add(sail);
    frame();
    EXPECT_EQ(model_draws().size(), 0u);
    frame();  // the next frame's cloth update moves the grid
    auto* fallback = static_cast<FallbackRenderer*>(render->get_renderer());
    EXPECT_FLOAT_EQ(fallback->get_cloth().vertices()[0].position[0], 7.0f);
    // The other matrices keep the flat grid: vertex 1 sits 0.1 further along -x.
    EXPECT_FLOAT_EQ(fallback->get_cloth().vertices()[1].position[0], 0.2f);
}

}  // namespace
