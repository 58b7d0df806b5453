// One frame of the high-end path on the recording device: the order of the
// passes and techniques, the luminance chain, the scene passes' material
// handling and the debug keys of the tone mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/recording_device.h"
#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "render/highend_renderer.h"
#include "scene/engine_interface.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "tests/highend/highend_fixture.h"
#include "tests/render/render_scene_fixture.h"

namespace {

using highend_test::g_limits;

// Recorded draws and clears name their target by the storage behind a surface, so these helpers
// turn the back buffer and a texture's top level into that same key for comparison.
class HighendFrameTest : public highend_test::HighendFixture {
protected:
    const void* back_buffer() {
        return gpu::RecordingDevice::storage_of(device().get_back_buffer().get());
    }
    // Only surface level 0 is looked up, so a draw into any other level of the texture would not
    // match.
    const void* storage(gpu::Texture* texture) {
        return gpu::RecordingDevice::storage_of(texture->get_surface_level(0).get());
    }
    // Matches the whole program key exactly, in the form file:technique:pass, and keeps the
    // recorded order, so a technique with two passes needs one call per pass.
    std::vector<const gpu::RecordedCall*> draws_of(const std::string& program) {
        std::vector<const gpu::RecordedCall*> out;
        for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::DRAW))
            if (c->program == program) out.push_back(c);
        return out;
    }
};

// Runs with all defaults: no luminance measurement, so the bloom composite, not the tone-mapped
// pass, brings the scene to the screen.
TEST_F(HighendFrameTest, DefaultFrameDrawsIntoTheHdrTargetAndCompositesTheBloom) {
    init();
    publish_camera();
    give_sky_box();
    // Nothing see-through in the scene: the sky goes behind all of it.
    const std::vector<std::string> expected = {"shadow_map_generation",
                                               "proj_soft_shadowed_pplight_bump",
                                               "skybox",
                                               "downsample_hdr",
                                               "blur_gauss_hdr",
                                               "blur_gauss_hdr",
                                               "composite_bloom"};
    // The lists are compared element by element, so a pass that moves, is added or is dropped
    // fails here.
    EXPECT_EQ(frame_techniques(), expected);
    HdrEffect& hdr = *renderer->get_hdr();
    auto sky = draws_of("Data/Shaders/highend/main_lighting.fx:skybox:p0");
    // The sky box is drawn once per face, all into the HDR scene texture rather than the back
    // buffer.
    ASSERT_EQ(sky.size(), RenderSkyBoxHandle::FACE_COUNT);
    EXPECT_EQ(sky[0]->target, storage(hdr.scene_texture.get()));
    auto down = draws_of("Data/Shaders/highend/bloom.fx:downsample_hdr:p0");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0]->target, storage(renderer->get_bloom()->bloom_target1.get()));
    // The downsample writes straight into the first bloom target at the bloom size, with no
    // separate scaled-scene target in this mode.
    EXPECT_EQ(down[0]->target_width, HIGHEND_BLOOM_TARGET_SIZE);
    // The frame ends on the back buffer with the composite, its depth surface
    // back, and no scene surface kept.
    auto draws = device().calls_of(gpu::CallKind::DRAW);
    // Asserted first because back() on an empty vector is undefined.
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back()->program, "Data/Shaders/highend/post_process.fx:composite_bloom:p0");
    EXPECT_EQ(draws.back()->target, back_buffer());
    // These checks show the frame puts back what it changed: render target 0 is the back buffer
    // again, the HDR depth surface is no longer bound, the scene surface reference is dropped and
    // all four colour channels are writable.
    EXPECT_EQ(device().get_render_target(0).get(), device().get_back_buffer().get());
    EXPECT_NE(device().get_depth_stencil_surface().get(), hdr.scene_depth.get());
    EXPECT_FALSE(hdr.scene_surface);
    EXPECT_EQ(device().get_render_state(gpu::RenderState::COLORWRITEENABLE), 0xFu);
    // No debug key is held here, so the tone-mapping level stays at its starting value.
    EXPECT_FLOAT_EQ(HighendRenderer::middle_gray_level, 0.6f);
    // The frame's first clear blackens the HDR target.
    auto clears = device().calls_of(gpu::CallKind::CLEAR);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0]->target, storage(hdr.scene_texture.get()));
    EXPECT_EQ(clears[0]->clear_flags, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER);
}

// With hdr_option set, the tone-mapped final_scene_pass replaces composite_bloom, and the
// luminance chain runs between the downsample and the blurs.
TEST_F(HighendFrameTest, WithMeasurementTheLuminanceChainRunsAndTheAdaptedTargetsSwap) {
    init([](RenderFeatures& f) { f.hdr_option = true; });
    publish_camera();
    HdrEffect& hdr = *renderer->get_hdr();
    // Taken before the frame so the swap of the two adapted targets can be seen.
    gpu::Texture* first = hdr.adapted_current.get();
    const std::vector<std::string> expected = {
        "shadow_map_generation", "proj_soft_shadowed_pplight_bump",
        "downsample_hdr",        "sample_lum_initial",
        "sample_lum_iterative",  "sample_lum_iterative",
        "sample_lum_final",      "calculate_adapted_lum",
        "blur_gauss_hdr",        "blur_gauss_hdr",
        "final_scene_pass"};
    EXPECT_EQ(frame_techniques(), expected);
    // After one frame the texture that was current has become the previous one.
    EXPECT_EQ(hdr.adapted_previous.get(), first);
    auto down = draws_of("Data/Shaders/highend/bloom.fx:downsample_hdr:p0");
    ASSERT_EQ(down.size(), 1u);
    // In this mode the downsample goes to the scaled scene, the 64-wide start of the luminance
    // chain.
    EXPECT_EQ(down[0]->target, storage(hdr.scaled_scene.get()));
    // 64 -> 16 -> 4 -> 1, then the adapted luminance.
    std::vector<std::uint32_t> widths;
    // rfind with position 0 is a starts-with test, so every pass of hdr.fx is gathered, in order.
    for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::DRAW))
        if (c->program.rfind("Data/Shaders/highend/hdr.fx:", 0) == 0)
            widths.push_back(c->target_width);
    const std::vector<std::uint32_t> expected_widths = {64, 16, 4, 1, 1};
    // The sixth hdr.fx draw is final_scene_pass, whose width is not checked here.
    ASSERT_EQ(widths.size(), expected_widths.size() + 1);  // and the final pass
    for (std::size_t i = 0; i < expected_widths.size(); ++i)
        EXPECT_EQ(widths[i], expected_widths[i]);
    auto adapt = draws_of("Data/Shaders/highend/hdr.fx:calculate_adapted_lum:p0");
    ASSERT_EQ(adapt.size(), 1u);
    EXPECT_EQ(adapt[0]->target, storage(hdr.adapted_current.get()));
    auto final_pass = draws_of("Data/Shaders/highend/hdr.fx:final_scene_pass:p0");
    ASSERT_EQ(final_pass.size(), 1u);
    EXPECT_EQ(final_pass[0]->target, back_buffer());
    // The next frame swaps back.
    frame_techniques();
    EXPECT_EQ(hdr.adapted_current.get(), first);
}

// The scene technique is picked from two inputs: the soft-shadow flag and whether depth textures
// exist. Without them no shadow map is made and even a soft request falls back to plain pplight
// with no generation pass.
TEST_F(HighendFrameTest, TheSceneTechniqueFollowsTheShadowFlags) {
    struct Case {
        const char* what;
        bool soft;
        bool refuse_depth_textures;
        std::vector<std::string> techniques;
    } cases[] = {
        {"soft shadows",
         true,
         false,
         {"shadow_map_generation", "proj_soft_shadowed_pplight_bump", "downsample_hdr",
          "blur_gauss_hdr", "blur_gauss_hdr", "composite_bloom"}},
        {"hard shadows",
         false,
         false,
         {"shadow_map_generation", "shadowed_pplight", "downsample_hdr", "blur_gauss_hdr",
          "blur_gauss_hdr", "composite_bloom"}},
        {"no shadow map",
         true,
         true,
         {"pplight", "downsample_hdr", "blur_gauss_hdr", "blur_gauss_hdr", "composite_bloom"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // g_limits is shared across init calls, so it is reset per case; otherwise a refusal from
        // an earlier case would carry over.
        g_limits = gpu::DeviceLimits{};
        g_limits.refuse_depth_textures = c.refuse_depth_textures;
        const bool soft = c.soft;
        // The flag is copied into a local so the lambda captures a plain bool by value.
        init([soft](RenderFeatures& f) { f.soft_shadows_on = soft; });
        publish_camera();
        EXPECT_EQ(frame_techniques(), c.techniques);
        EXPECT_EQ(device().get_render_target(0).get(), device().get_back_buffer().get());
    }
}

// With all three HDR formats refused the scene stays low-range, so the ldr downsample and blur
// variants run and the composite is still the last pass.
TEST_F(HighendFrameTest, WithoutTheHdrFormatsTheLowRangeChainRuns) {
    g_limits.refused_formats = {gpu::Format::A16B16G16R16F, gpu::Format::A32B32G32R32F,
                                gpu::Format::A16B16G16R16};
    init();
    publish_camera();
    const std::vector<std::string> expected = {
        "shadow_map_generation", "proj_soft_shadowed_pplight_bump",
        "downsample_ldr",        "blur_gauss_ldr",
        "blur_gauss_ldr",        "composite_bloom"};
    EXPECT_EQ(frame_techniques(), expected);
    auto down = draws_of("Data/Shaders/highend/bloom.fx:downsample_ldr:p0");
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0]->target, storage(renderer->get_bloom()->bloom_target1.get()));
}

// Holds one key down for the renderer's debug keys.
class HeldKeyEngine : public EngineInterface {
public:
    explicit HeldKeyEngine(std::uint32_t key) : key(key) {}
    // True only for the held key queried with INPUT_STATE_HELD; the third argument is ignored.
    bool get_key_state(std::uint32_t code, std::uint32_t mask, bool) override {
        return code == key && mask == INPUT_STATE_HELD;
    }
    std::uint32_t key;
};

// Each frame with numpad 9 held multiplies middle_gray_level by 1.01 whatever dt is, so 100 frames
// give 0.6 × 1.01^100 ≈ 1.623. The fixture's destructor puts the level back to 0.6.
TEST_F(HighendFrameTest, HoldingNumpad9BrightensTheToneMappedPicture) {
    init([](RenderFeatures& f) { f.hdr_option = true; });
    HeldKeyEngine engine(DIK_NUMPAD9);
    EngineInterface* previous = g_engine;
    g_engine = &engine;
    for (int i = 0; i < 100; ++i) renderer->render(0.05f);
    // engine is a local, so g_engine is put back before it goes out of scope.
    g_engine = previous;
    EXPECT_NEAR(HighendRenderer::middle_gray_level, 0.6 * std::pow(1.01, 100), 1e-4);
}

// An actor 3 units ahead of the camera with a three-material model, and one behind it.
class HighendSceneTest : public HighendFrameTest {
protected:
    // Two materials of type 7 and one of type 16; both actors share one model and a half alpha,
    // one in front of the camera and one 30 units behind it.
    HighendSceneTest() {
        model.mesh = effects_test::three_subset_mesh();
        model.material_count = 3;
        model.material_type_ids = new std::uint32_t[3]{7, 7, 16};
        ahead = std::make_unique<render_test::ModelActor>(&model, Vector3(0.0f, 0.0f, 3.0f),
                                                          ColourRGBA{1, 1, 1, 0.5f});
        behind = std::make_unique<render_test::ModelActor>(&model, Vector3(0.0f, 0.0f, -30.0f),
                                                           ColourRGBA{1, 1, 1, 0.5f});
        scene.add(*ahead);
        scene.add(*behind);
    }
    // A 56-byte declaration stride and one primitive per draw pick out the test mesh's subset
    // draws and drop two-triangle screen quads and other draws of the same technique.
    std::vector<const gpu::RecordedCall*> model_draws(const std::string& technique) {
        std::vector<const gpu::RecordedCall*> out;
        for (const gpu::RecordedCall* c : draws_of(technique))
            if (c->declaration_stride == 56 && c->primitive_count == 1) out.push_back(c);
        return out;
    }

    // Declared before the model and actors, so it exists when the constructor body adds them and
    // is destroyed after them.
    render_test::SceneScope scene{repository};
    RenderModelHandle model;
    std::unique_ptr<render_test::ModelActor> ahead, behind;
};

TEST_F(HighendSceneTest, SoftShadowPassDrawsTheBallSeeThroughAndSkipsItsThirdSubset) {
    init();
    device().clear_calls();
    // A single frame with dt 0.05, with the calls from init cleared away first.
    renderer->render(0.05f);
    auto draws =
        model_draws("Data/Shaders/highend/main_lighting.fx:proj_soft_shadowed_pplight_bump:p0");
    // Subsets 0 and 1 opaque (type 7), then the plastic ball: subsets 0 and 1
    // back faces, then front faces, blended. Subset 2 is not drawn on its own.
    ASSERT_EQ(draws.size(), 6u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(draws[i]->state.get(gpu::RenderState::ALPHABLENDENABLE), 0u);
    // Blended draws come as subsets 0 and 1 with CULL_CW, then the same two with CULL_CCW.
    const std::uint32_t culls[4] = {gpu::CULL_CW, gpu::CULL_CW, gpu::CULL_CCW, gpu::CULL_CCW};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[2 + i]->state.get(gpu::RenderState::ALPHABLENDENABLE), 1u);
        EXPECT_EQ(draws[2 + i]->state.get(gpu::RenderState::CULLMODE), culls[i]);
    }
    // After the pass, blending is off again on the device.
    EXPECT_EQ(device().get_render_state(gpu::RenderState::ALPHABLENDENABLE), 0u);
    // Every material of the visible actor casts a shadow.
    EXPECT_EQ(model_draws("Data/Shaders/highend/shadow_map_generation.fx:shadow_map_generation:p0")
                  .size(),
              3u);
    // One soft-shadow pass: the clouds drift by dt x 0.5.
    EXPECT_FLOAT_EQ(HighendRenderer::soft_scene_cloud_offset, 0.025f);
}

// Refusing depth textures turns the shadow map off, so the scene is drawn with plain pplight.
TEST_F(HighendSceneTest, UnshadowedPassMarksTheDrawnPartsOnly) {
    g_limits.refuse_depth_textures = true;
    init();
    // The behind actor's flags are set to 1 before the frame; finding 0 afterwards shows the pass
    // overwrites stale marks rather than only setting new ones.
    behind->actor.parts->part_flags.assign(behind->actor.parts->part_flags.size(), 1);
    device().clear_calls();
    renderer->render(0.05f);
    // Every material is drawn, whatever its type id.
    EXPECT_EQ(model_draws("Data/Shaders/highend/main_lighting.fx:pplight:p0").size(), 3u);
    ASSERT_FALSE(ahead->actor.parts->part_flags.empty());
    EXPECT_EQ(ahead->actor.parts->part_flags[0], 1u);
    EXPECT_EQ(behind->actor.parts->part_flags[0], 0u);
}

}  // namespace
