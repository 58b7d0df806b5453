// The default path's scene pass against the recording device: which
// materials are drawn, how a see-through ball is drawn, and that parts cast
// into the shadow map.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/recording_device.h"
#include "render/default_renderer.h"
#include "render/render_handles.h"
#include "scene/actor.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "tests/effects/default_renderer_fixture.h"
#include "tests/render/render_scene_fixture.h"

namespace {

// One actor 3 units ahead of the camera, drawn with a three-material model
// whose material type ids are 7 (floor), 22 (air ball) and 0 (not drawn).
class DefaultSceneTest : public effects_test::DefaultRendererFixture {
protected:
    DefaultSceneTest() {
        model.mesh = effects_test::three_subset_mesh();
        model.material_count = 3;
        model.material_type_ids = new std::uint32_t[3]{7, 22, 0};
        model_actor = std::make_unique<render_test::ModelActor>(&model, Vector3(0.0f, 0.0f, 3.0f),
                                                                ColourRGBA{});
        scene.add(*model_actor);
    }

    // Draws of the test model (one triangle, 56-byte vertices) by one program.
    std::vector<const gpu::RecordedCall*> model_draws(const std::string& program) {
        std::vector<const gpu::RecordedCall*> out;
        for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::DRAW))
            if (c->declaration_stride == 56 && c->primitive_count == 1 && c->program == program)
                out.push_back(c);
        return out;
    }

    void frame() {
        device().clear_calls();
        renderer->render(0.05f);
    }

    MeshEntry& entry() { return model_actor->actor.parts->mesh->entries[0]; }

    render_test::SceneScope scene{repository};
    RenderModelHandle model;
    std::unique_ptr<render_test::ModelActor> model_actor;
};

constexpr const char* SCENE_PROGRAM = "Data/Shaders/default/main_lighting.fx:mainlighting_hw:p0";
constexpr const char* SHADOW_PROGRAM =
    "Data/Shaders/default/shadow_map_generation.fx:shadow_map_generation_hw:p0";

TEST_F(DefaultSceneTest, MaterialsDrawByIdAndTheBallIsDrawnSeeThroughTwice) {
    init();
    entry().colours[0] = {1, 1, 1, 0.25f};
    entry().colours[1] = {1, 1, 1, 0.5f};
    frame();
    auto draws = model_draws(SCENE_PROGRAM);
    // Material 0 (floor): one opaque draw; material 1 (air ball): subsets 0
    // and 1, back faces then front faces, blended; material 2 (id 0): nothing.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::ALPHABLENDENABLE), 0u);
    const std::uint32_t culls[4] = {gpu::CULL_CW, gpu::CULL_CW, gpu::CULL_CCW, gpu::CULL_CCW};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::ALPHABLENDENABLE), 1u);
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::CULLMODE), culls[i]);
        EXPECT_EQ(draws[1 + i]->state.get(gpu::RenderState::SRCBLEND), gpu::BLEND_SRCALPHA);
    }
    EXPECT_EQ(device().get_render_state(gpu::RenderState::ALPHABLENDENABLE), 0u);
    // Every material casts a shadow, whatever its id.
    EXPECT_EQ(model_draws(SHADOW_PROGRAM).size(), 3u);
}

// The sky goes behind the opaque parts, at the far plane where it fills only
// what they left uncovered, and before the first part that blends with it.
TEST_F(DefaultSceneTest, TheSkyIsDrawnAtTheFarPlaneBeforeTheFirstSeeThroughPart) {
    init();
    give_sky_box();
    struct Case {
        std::uint32_t second_material;
        bool sky_first;
    } cases[] = {{7, false}, {22, true}};
    for (const Case& c : cases) {
        model.material_type_ids[1] = c.second_material;
        frame();
        std::vector<std::size_t> sky, scene_draws;
        const auto& calls = device().calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind != gpu::CallKind::DRAW) continue;
            if (calls[i].program == "Data/Shaders/default/main_lighting.fx:skybox:p0") {
                sky.push_back(i);
                EXPECT_EQ(calls[i].state.viewport.min_z, 1.0f);
                EXPECT_EQ(calls[i].state.viewport.max_z, 1.0f);
                EXPECT_EQ(calls[i].state.get(gpu::RenderState::ZENABLE), 1u);
                EXPECT_EQ(calls[i].state.get(gpu::RenderState::ZWRITEENABLE), 0u);
            } else if (calls[i].program == SCENE_PROGRAM) {
                scene_draws.push_back(i);
                EXPECT_EQ(calls[i].state.get(gpu::RenderState::ZWRITEENABLE), 1u);
                EXPECT_EQ(calls[i].state.viewport.max_z - calls[i].state.viewport.min_z, 1.0f);
            }
        }
        ASSERT_EQ(sky.size(), RenderSkyBoxHandle::FACE_COUNT) << c.second_material;
        ASSERT_FALSE(scene_draws.empty());
        if (c.sky_first)
            EXPECT_LT(sky.back(), scene_draws.front());
        else
            EXPECT_GT(sky.front(), scene_draws.back());
    }
}

TEST_F(DefaultSceneTest, ClosedModelsCastWithTheirBackFacesCulled) {
    init();
    for (bool closed : {false, true}) {
        model.closed_surface = closed;
        frame();
        auto casts = model_draws(SHADOW_PROGRAM);
        ASSERT_EQ(casts.size(), 3u);
        for (const gpu::RecordedCall* c : casts)
            EXPECT_EQ(c->state.get(gpu::RenderState::CULLMODE),
                      closed ? gpu::CULL_CCW : gpu::CULL_NONE);
    }
}

TEST_F(DefaultSceneTest, HiddenActorsAndTheCloudsMove) {
    init();
    model_actor->actor.visible = 0;
    frame();
    EXPECT_TRUE(model_draws(SCENE_PROGRAM).empty());
    EXPECT_TRUE(model_draws(SHADOW_PROGRAM).empty());
    // One pass of each technique: both cloud offsets move by dt x 0.5 a frame.
    EXPECT_FLOAT_EQ(renderer->get_scene_cloud_offset(), 0.025f);
    EXPECT_FLOAT_EQ(renderer->get_cloth_cloud_offset(), 0.025f);
}

}  // namespace
