/*
 * Tests the default renderer's setup, frame order and fallbacks against the recording device, plus
 * the free helpers it relies on for the light camera, shadow sampling and the shadow pass. Each
 * fixture test changes the shared `g_limits` before `init()`, which builds the renderer's effects,
 * targets and flags on the recording device. It then calls `publish_camera()` and optionally
 * `give_sky_box()`, and checks the technique names that `frame_techniques()` reports for one
 * frame, in draw order. Cases that loop reset `g_limits` and the renderer before each `init()`, so
 * one case's refusals or failures cannot reach the next. The free-function tests need no renderer,
 * and the shadow-pass test builds its own recording device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/gpu/recording_device.h"
#include "kernel/repository.h"
#include "render/default_renderer.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/shadow_pass.h"
#include "render/shadow_sampling.h"
#include "scene/camera.h"
#include "tests/effects/default_renderer_fixture.h"

namespace {

using effects_test::g_limits;

using DefaultRendererTest = effects_test::DefaultRendererFixture;

TEST_F(DefaultRendererTest, DefaultFlagsMakeEveryHolderAndTheSceneTarget) {
    init();
    RenderFeatures& f = renderer->get_features();
    EXPECT_TRUE(f.shadow_map_on);
    EXPECT_TRUE(f.bloom_on);
    EXPECT_TRUE(f.post_process_on);
    EXPECT_TRUE(f.scene_to_target);
    EXPECT_FALSE(renderer->has_empty_effects());
    EXPECT_NE(renderer->get_particles(), nullptr);
    ShadowMapEffect* sm = renderer->get_shadow_map();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(sm->shadow_mode, SHADOW_MODE_DEPTH_TEXTURE);
    EXPECT_TRUE(sm->effect);
    EXPECT_NE(sm->wvp_mtx, nullptr);
    EXPECT_NE(sm->light_camera, nullptr);
    EXPECT_FLOAT_EQ(sm->depth_bias, 0.00004f);
    MainLightingEffect* ml = renderer->get_main_lighting();
    ASSERT_NE(ml, nullptr);
    // Every parameter and technique handle must have resolved by name; the name tables put the
    // missing index into the failure message.
    for (std::uint32_t i = 0; i < ML_PARAM_COUNT; ++i)
        EXPECT_NE(ml->params[i], nullptr) << MAIN_LIGHTING_PARAM_NAMES[i];
    for (std::uint32_t i = 0; i < ML_TECHNIQUE_COUNT; ++i)
        EXPECT_NE(ml->techniques[i], nullptr) << MAIN_LIGHTING_TECHNIQUE_NAMES[i];
    EXPECT_EQ(ml->target_width, 640u);
    ASSERT_TRUE(ml->scene_texture);
    // A8B8G8R8 is the scene-target format; when it is refused in a later test, `scene_to_target`
    // is cleared.
    EXPECT_EQ(ml->scene_texture->format(), gpu::Format::A8B8G8R8);
    float specular[4] = {};
    // The specular colour is read back from the effect itself, so `init()` has already uploaded
    // the default lighting colours.
    ml->effect->get_floats(ml->params[ML_SPEC_LIGHT_COLOR], specular, 4);
    EXPECT_FLOAT_EQ(specular[1], 0.9f);
    ASSERT_NE(renderer->get_bloom(), nullptr);
    EXPECT_EQ(renderer->get_bloom()->bloom_target1->width(), 256u);
    ASSERT_NE(renderer->get_post_process(), nullptr);
    EXPECT_TRUE(renderer->get_post_process()->effect);
}

// A device that draws on the CPU gets a smaller shadow map and bloom targets,
// and the shadow pass then covers the smaller map, inside its border.
TEST_F(DefaultRendererTest, ASoftwareRasteriserGetsTheSmallerShadowMapAndBloom) {
    // The software rasteriser halves both sizes: the shadow map goes from 2048 to 1024 and the
    // first bloom target from 256 to 128.
    struct Case {
        bool software;
        std::uint32_t shadow, bloom;
    } cases[] = {{false, 2048, 256}, {true, 1024, 128}};
    for (const Case& c : cases) {
        // The caps override must be set before `init()`, because the sizes are chosen while the
        // targets are built. Each case overwrites only the rasteriser flag.
        g_limits.override_caps = true;
        g_limits.caps.software_rasterizer = c.software;
        init();
        publish_camera();
        ShadowMapEffect* sm = renderer->get_shadow_map();
        ASSERT_NE(sm, nullptr);
        ASSERT_TRUE(sm->shadow_depth_texture);
        EXPECT_EQ(sm->shadow_depth_texture->width(), c.shadow);
        EXPECT_EQ(sm->map_size, c.shadow);
        EXPECT_EQ(renderer->get_bloom()->bloom_target1->width(), c.bloom);
        frame_techniques();
        std::size_t shadow_draws = 0;
        // Recorded program strings have the form file:technique:pass, so matching the technique
        // between colons picks out the shadow draws.
        for (const gpu::RecordedCall* d : device().calls_of(gpu::CallKind::DRAW)) {
            if (d->program.find(":shadow_map_generation_hw:") == std::string::npos) continue;
            ++shadow_draws;
            // The shadow pass leaves a one-texel border on each side, so a 2048 map gets a
            // viewport 2046 wide, like the 64 → 62 case in the shadow-pass test below.
            EXPECT_EQ(d->state.viewport.width, c.shadow - 2);
        }
        // This ensures the viewport check inside the loop actually ran at least once.
        EXPECT_GT(shadow_draws, 0u);
    }
}

TEST_F(DefaultRendererTest, FrameRunsThePassesInOrderWithTheHardwareShadowTechniques) {
    init();
    publish_camera();
    give_sky_box();
    // With nothing see-through in the scene the sky goes behind all of it.
    const std::vector<std::string> expected = {
        "shadow_map_generation_hw", "mainlighting_hw", "skybox",         "cloth_hw",
        "downsample_ldr",           "blur_gauss_ldr",  "blur_gauss_ldr", "composite_bloom"};
    // The frame runs shadow, then main lighting, sky and cloth into the scene target, then a
    // downsample, two blur passes and the composite that brings the scene to the screen.
    EXPECT_EQ(frame_techniques(), expected);
    // The sky box draws its six faces into the scene target, without depth writes.
    std::size_t sky_draws = 0;
    for (const gpu::RecordedCall* c : device().calls_of(gpu::CallKind::DRAW)) {
        if (c->program != "Data/Shaders/default/main_lighting.fx:skybox:p0") continue;
        ++sky_draws;
        EXPECT_EQ(c->state.get(gpu::RenderState::ZWRITEENABLE), 0u);
        EXPECT_EQ(c->target,
                  gpu::RecordingDevice::storage_of(
                      renderer->get_main_lighting()->scene_texture->get_surface_level(0).get()));
    }
    // The count of sky draws equals `RenderSkyBoxHandle::FACE_COUNT`, one draw per face.
    EXPECT_EQ(sky_draws, RenderSkyBoxHandle::FACE_COUNT);
    // The frame ends on the back buffer, with the render states the passes left.
    EXPECT_EQ(render_device->get_device()->get_render_target(0).get(),
              render_device->get_device()->get_back_buffer().get());
    // The shadow pass can turn off colour writes and set a depth bias; a full colour mask and zero
    // bias show that both were restored, and no program is left bound after the frame.
    EXPECT_EQ(device().get_render_state(gpu::RenderState::COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(device().get_render_state(gpu::RenderState::DEPTHBIAS), 0u);
    EXPECT_EQ(device().get_program(), nullptr);
    // The last draw is the composite quad onto the back buffer.
    auto draws = device().calls_of(gpu::CallKind::DRAW);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back()->program, "Data/Shaders/default/post_process.fx:composite_bloom:p0");
    EXPECT_EQ(draws.back()->target, gpu::RecordingDevice::storage_of(
                                        render_device->get_device()->get_back_buffer().get()));
}

TEST_F(DefaultRendererTest, WithoutACameraOnlyTheShadowPassAndTheCompositeRun) {
    init();
    const std::vector<std::string> expected = {"shadow_map_generation_hw", "downsample_ldr",
                                               "blur_gauss_ldr", "blur_gauss_ldr",
                                               "composite_bloom"};
    // Without a published camera the scene techniques are skipped, but the shadow pass and the
    // whole bloom chain still run.
    EXPECT_EQ(frame_techniques(), expected);
}

// With no depth textures, shadows fall back to a float target and every technique switches to its
// _sw form. With D24S8 refused, shadows fail and the scene target goes too, so no bloom or
// composite follows. With A8B8G8R8 refused, hardware shadows stay but the off-screen chain is
// dropped.
TEST_F(DefaultRendererTest, RefusedFormatsFallBackAndClearTheirFlags) {
    struct Case {
        const char* what;
        bool refuse_depth_textures;
        std::vector<gpu::Format> refused;
        std::uint32_t shadow_mode;
        bool shadow_on, scene_target;
        std::vector<std::string> techniques;
    } cases[] = {
        {"no depth textures",
         true,
         {},
         SHADOW_MODE_FLOAT_TARGET,
         true,
         true,
         {"shadow_map_generation_sw", "mainlighting_sw", "cloth_sw", "downsample_ldr",
          "blur_gauss_ldr", "blur_gauss_ldr", "composite_bloom"}},
        {"no D24S8 at all",
         false,
         {gpu::Format::D24S8},
         SHADOW_MODE_FAILED,
         false,
         false,
         {"mainlighting_sw", "cloth_sw"}},
        {"no A8B8G8R8 targets",
         false,
         {gpu::Format::A8B8G8R8},
         SHADOW_MODE_DEPTH_TEXTURE,
         true,
         false,
         {"shadow_map_generation_hw", "mainlighting_hw", "cloth_hw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting `g_limits` to defaults and then the renderer keeps each case independent;
        // `init()` builds a fresh renderer under only this case's limits.
        g_limits = gpu::DeviceLimits{};
        g_limits.refuse_depth_textures = c.refuse_depth_textures;
        g_limits.refused_formats = c.refused;
        renderer.reset();
        init();
        publish_camera();
        ASSERT_NE(renderer->get_shadow_map(), nullptr);
        EXPECT_EQ(renderer->get_shadow_map()->shadow_mode, c.shadow_mode);
        EXPECT_EQ(renderer->get_features().shadow_map_on, c.shadow_on);
        EXPECT_EQ(renderer->get_features().scene_to_target, c.scene_target);
        EXPECT_EQ(frame_techniques(), c.techniques);
        // Whatever was refused, the frame ends on the back buffer.
        EXPECT_EQ(device().get_render_target(0).get(), device().get_back_buffer().get());
    }
}

// Failing the shadow program clears only the shadow flag. Failing the bloom downsample makes the
// post pass draw "wiggle" instead of the bloom composite. The later cases follow their own
// comments.
TEST_F(DefaultRendererTest, EffectThatFailsToBuildClearsItsFlagAndItsPassIsSkipped) {
    struct Case {
        const char* program;
        bool shadow_on, bloom_on, post_on, scene_target;
        std::vector<std::string> techniques;
    } cases[] = {
        {"Data/Shaders/default/shadow_map_generation.fx:shadow_map_generation_hw:p0",
         false,
         true,
         true,
         true,
         {"mainlighting_hw", "cloth_hw", "downsample_ldr", "blur_gauss_ldr", "blur_gauss_ldr",
          "composite_bloom"}},
        {"Data/Shaders/default/bloom.fx:downsample_ldr:p0",
         true,
         false,
         true,
         true,
         {"shadow_map_generation_hw", "mainlighting_hw", "cloth_hw", "wiggle"}},
        // Without the composite nothing could bring an off-screen scene to the screen.
        {"Data/Shaders/default/post_process.fx:wiggle:p0",
         true,
         true,
         false,
         false,
         {"shadow_map_generation_hw", "mainlighting_hw", "cloth_hw"}},
        // Nothing draws the scene then; the frame stays on the back buffer.
        {"Data/Shaders/default/main_lighting.fx:skybox:p0",
         true,
         true,
         true,
         false,
         {"shadow_map_generation_hw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        g_limits = gpu::DeviceLimits{};
        // Only the one named program is made to fail; everything else builds as normal.
        g_limits.failing_programs = {c.program};
        renderer.reset();
        init();
        publish_camera();
        RenderFeatures& f = renderer->get_features();
        EXPECT_EQ(f.shadow_map_on, c.shadow_on);
        EXPECT_EQ(f.bloom_on, c.bloom_on);
        EXPECT_EQ(f.post_process_on, c.post_on);
        EXPECT_EQ(f.scene_to_target, c.scene_target);
        EXPECT_EQ(frame_techniques(), c.techniques);
        // Each case, however many passes it skipped, must still finish with the back buffer as
        // render target 0.
        EXPECT_EQ(device().get_render_target(0).get(), device().get_back_buffer().get());
    }
}

TEST_F(DefaultRendererTest, MaterialTableRows) {
    init();
    struct Row {
        std::uint32_t id;
        float diffuse_r, specular_g, env;
    } rows[] = {{0, 0.8f, 0.0f, 0.0f},  {7, 1.2f, 0.12f, 0.0f},  {8, 0.8f, 0.0f, 0.0f},
                {14, 1.2f, 0.9f, 0.9f}, {18, 1.2f, 0.03f, 0.0f}, {22, 1.2f, 0.6f, 0.7f},
                {24, 0.8f, 0.0f, 0.0f}, {99, 0.8f, 0.0f, 0.0f}};
    // Every row has ambient alpha 0.4. Ids 0, 8 and 24, and id 99, all give the same 0.8 / 0 / 0
    // values.
    for (const Row& r : rows) {
        const MaterialLighting& m = renderer->get_material(r.id);
        EXPECT_FLOAT_EQ(m.ambient[3], 0.4f) << r.id;
        EXPECT_FLOAT_EQ(m.diffuse[0], r.diffuse_r) << r.id;
        EXPECT_FLOAT_EQ(m.specular[1], r.specular_g) << r.id;
        EXPECT_FLOAT_EQ(m.env_factor, r.env) << r.id;
    }
}

TEST(LightCamera, FrustumSizeAndPlacementStayFinite) {
    // Both expected sizes fit 15 × (1 − 1.1 / d²): for d = 2 that is 15 × 0.725 = 10.875. At d ≤ 1
    // the formula would drop to 10 or below (d = 1 gives −1.5), and 10 is returned.
    EXPECT_FLOAT_EQ(DefaultRenderer::light_frustum_size(2.0f), 10.875f);
    EXPECT_FLOAT_EQ(DefaultRenderer::light_frustum_size(4.0f), 15.0f * (1.0f - 1.1f / 16.0f));
    for (float d : {1.0f, 0.5f, 0.0f, -3.0f})
        EXPECT_FLOAT_EQ(DefaultRenderer::light_frustum_size(d), 10.0f);

    const Vector3 light(0.7f, -0.5f, 1.0f);
    const Vector3 camera(0.0f, 5.0f, 0.0f);
    // The player straight below the camera, and no player at all: no lead, no division by zero.
    const Vector3 below(0.0f, 1.0f, 0.0f);
    for (const Vector3* player : {&below, static_cast<const Vector3*>(nullptr)}) {
        // The offsets −10.5, +7.5 and −15 are the light direction (0.7, −0.5, 1) times −15. The
        // height base is the player's y of 1 when a player is given and the camera's 5 otherwise.
        const Vector3 at = DefaultRenderer::light_camera_position(camera, player, 10.0f, light);
        EXPECT_FLOAT_EQ(at.x, -10.5f);
        EXPECT_FLOAT_EQ(at.z, -15.0f);
        EXPECT_FLOAT_EQ(at.y, (player != nullptr ? 1.0f : 5.0f) + 7.5f);
    }
    // A player ahead along z: the light leads towards it.
    const Vector3 ahead(0.0f, 1.0f, 4.0f);
    // This works out to 7.5 − 2.375 = 5.125, so the expected z is −9.875.
    const float lead = 9.0f * 0.1111111f * 7.5f - 9.5f * 0.25f;
    const Vector3 at = DefaultRenderer::light_camera_position(camera, &ahead, 10.0f, light);
    EXPECT_NEAR(at.z, lead - 15.0f, 1e-5f);
}

TEST(ShadowSampling, GaussWeightsAndDownsampleOffsets) {
    // `weights[13]` is a sentinel: the 5×5 Gaussian fills only 13 taps, and 42 must survive.
    float offsets[16][2] = {};
    float weights[16] = {};
    weights[13] = 42.0f;
    gauss_blur_5x5_offsets(128, 128, offsets, weights, 1.1f);
    float sum = 0.0f;
    for (int i = 0; i < 13; ++i) sum += weights[i];
    // The weights are scaled to sum to the 1.1 passed in, and the centre tap is index 6. The
    // offsets span ±2 texels of 1/128.
    EXPECT_NEAR(sum, 1.1f, 1e-5f);
    EXPECT_NEAR(weights[6] / 1.1f, 0.18386f, 1e-4f);  // the centre tap
    EXPECT_FLOAT_EQ(offsets[0][0], -2.0f / 128.0f);
    EXPECT_FLOAT_EQ(offsets[12][0], 2.0f / 128.0f);
    EXPECT_FLOAT_EQ(weights[13], 42.0f);  // beyond the 13 taps nothing is written
    downsample_4x4_offsets(256, 256, offsets);
    // For a 256 map the 4×4 downsample offsets reach ±6/256 = ±0.0234375.
    EXPECT_FLOAT_EQ(offsets[0][0], -0.0234375f);
    EXPECT_FLOAT_EQ(offsets[15][1], 0.0234375f);
}

TEST(ShadowSampling, TextureMatrixLeavesEverythingAloneWithoutACamera) {
    float bias[16] = {};
    bias[12] = 7.0f;
    Matrix4 out;
    out.m[0] = 3.0f;
    // A null camera must leave both outputs untouched, shown by the sentinels 7 and 3.
    shadow_texture_matrix(bias, &out, nullptr, 2048);
    EXPECT_FLOAT_EQ(bias[12], 7.0f);
    EXPECT_FLOAT_EQ(out.m[0], 3.0f);
    Camera camera;
    shadow_texture_matrix(bias, &out, &camera, 2048);
    // With a camera, `bias[12]` becomes 0.5 plus half a texel of the 2048 map: 0.5 + 0.5/2048 =
    // 0.500244140625.
    EXPECT_FLOAT_EQ(bias[12], 0.500244140625f);
}

TEST(ShadowPass, EndPutsBackTargetsViewportAndStates) {
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    auto colour = device->create_texture(64, 64, 1, gpu::USAGE_RENDERTARGET, gpu::Format::R5G6B5,
                                         gpu::Pool::DEFAULT);
    auto depth = device->create_texture(64, 64, 1, gpu::USAGE_DEPTHSTENCIL, gpu::Format::D24S8,
                                        gpu::Pool::DEFAULT);
    auto back = device->get_render_target(0);
    // The reference count is taken before any pass, so an equal count afterwards shows that
    // `end_shadow_pass` released the reference `saved_target` held.
    const std::uint32_t back_refs = back->ref_count();
    for (bool depth_texture : {true, false}) {
        SCOPED_TRACE(depth_texture);
        // Clearing the record means the single clear checked below belongs to this iteration's
        // `begin_shadow_pass`.
        device->clear_calls();
        gpu::Ref<gpu::Surface> saved_target, saved_depth;
        begin_shadow_pass(*device, 0.00004f, 1.8f, 64, &saved_target, &saved_depth,
                          colour->get_surface_level(0).get(), depth->get_surface_level(0).get(),
                          depth_texture);
        const gpu::Viewport vp = device->get_viewport();
        EXPECT_EQ(vp.x, 1u);
        EXPECT_EQ(vp.width, 62u);
        // In depth-texture mode colour writes are off and a slope-scaled bias of 1.8 is set. The
        // float-target mode keeps colour writes and must clear colour as well as depth.
        EXPECT_EQ(device->get_render_state(gpu::RenderState::COLORWRITEENABLE),
                  depth_texture ? 0u : 0xFu);
        EXPECT_EQ(device->get_render_state(gpu::RenderState::SLOPESCALEDEPTHBIAS),
                  depth_texture ? gpu::float_bits(1.8f) : 0u);
        auto clears = device->calls_of(gpu::CallKind::CLEAR);
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0]->clear_flags,
                  depth_texture ? gpu::CLEAR_ZBUFFER : gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER);
        // Ending restores the saved target, a 640-wide full viewport, colour writes and zero depth
        // bias, and empties the saved pointers.
        end_shadow_pass(*device, 640, 480, &saved_target, &saved_depth);
        EXPECT_EQ(device->get_render_target(0).get(), back.get());
        EXPECT_EQ(device->get_viewport().width, 640u);
        EXPECT_EQ(device->get_render_state(gpu::RenderState::COLORWRITEENABLE), 0xFu);
        EXPECT_EQ(device->get_render_state(gpu::RenderState::DEPTHBIAS), 0u);
        EXPECT_FALSE(saved_target);
        EXPECT_EQ(back->ref_count(), back_refs);
    }
}

}  // namespace
