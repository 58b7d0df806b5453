// The high-end renderer's set-up on the recording device: which holders and
// targets it makes with the defaults, how it falls back when formats are
// refused or effects fail to build, and the light colours it chooses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/gpu/recording_device.h"
#include "render/effects/highend_setups.h"
#include "render/highend_renderer.h"
#include "tests/highend/highend_fixture.h"

namespace {

using highend_test::g_limits;

class HighendSetupTest : public highend_test::HighendFixture {
protected:
    // Reads the four floats of the specular light colour and returns green, which tells the modes
    // apart: 1.35 for HDR without measurement, 1.8 with it, and 0.9 for the low-range scene.
    float specular_green() {
        MainLightingEffect* ml = renderer->get_main_lighting();
        float specular[4] = {};
        ml->effect->get_floats(ml->params[ML_SPEC_LIGHT_COLOR], specular, 4);
        return specular[1];
    }
};

// With the defaults every feature is on except luminance measurement, and the scene goes to an
// off-screen target.
TEST_F(HighendSetupTest, DefaultsMakeTheHoldersAndOnlyTheHdrSceneTarget) {
    init();
    RenderFeatures& f = renderer->get_features();
    EXPECT_TRUE(f.shadow_map_on && f.hdr_on && f.bloom_on && f.post_process_on);
    EXPECT_TRUE(f.particle_effects_on && f.soft_shadows_on);
    EXPECT_FALSE(f.hdr_option);
    EXPECT_TRUE(f.scene_to_target);
    EXPECT_FALSE(renderer->has_empty_effects());
    EXPECT_NE(renderer->get_particles(), nullptr);

    HdrEffect* hdr = renderer->get_hdr();
    ASSERT_NE(hdr, nullptr);
    // Without luminance measurement hdr.fx is never opened.
    EXPECT_FALSE(hdr->effect);
    EXPECT_TRUE(hdr->float_scene);
    ASSERT_TRUE(hdr->scene_texture);
    EXPECT_EQ(hdr->scene_texture->format(), gpu::Format::A16B16G16R16F);
    // The HDR colour target and its depth surface match the back buffer's size.
    EXPECT_EQ(hdr->scene_texture->width(), render_device->get_back_buffer_width());
    ASSERT_TRUE(hdr->scene_depth);
    EXPECT_EQ(hdr->scene_depth->width(), render_device->get_back_buffer_width());
    EXPECT_EQ(hdr->scene_depth->height(), render_device->get_back_buffer_height());
    // The scaled scene and the adapted targets belong to the luminance chain, so none exist
    // without measurement.
    EXPECT_FALSE(hdr->scaled_scene);
    EXPECT_FALSE(hdr->adapted_current);

    HighendShadowMapEffect* sm = renderer->get_shadow_map();
    ASSERT_NE(sm, nullptr);
    ASSERT_TRUE(sm->effect && sm->shadow_depth_texture && sm->shadow_target);
    EXPECT_EQ(sm->shadow_depth_texture->width(), SHADOW_MAP_SIZE);
    EXPECT_EQ(sm->shadow_target->format(), gpu::Format::R5G6B5);
    EXPECT_NE(sm->wvp_mtx, nullptr);
    EXPECT_TRUE(sm->light_camera && sm->cloud_camera);
    EXPECT_FLOAT_EQ(sm->slope_scale_bias, 1.8f);
    EXPECT_FLOAT_EQ(sm->texture_bias[12], 0.501953125f);

    MainLightingEffect* ml = renderer->get_main_lighting();
    ASSERT_NE(ml, nullptr);
    ASSERT_TRUE(ml->effect);
    // The HDR scene target is drawn into; main lighting makes none of its own.
    EXPECT_FALSE(ml->scene_texture);
    // Every main-lighting parameter resolves except ML_LIGHT_DIR2, which stays null.
    for (std::uint32_t i = 0; i < ML_PARAM_COUNT; ++i) {
        if (i == ML_LIGHT_DIR2)
            EXPECT_EQ(ml->params[i], nullptr);
        else
            EXPECT_NE(ml->params[i], nullptr) << MAIN_LIGHTING_PARAM_NAMES[i];
    }
    for (std::uint32_t t = 0; t < HL_TECHNIQUE_COUNT; ++t)
        EXPECT_NE(renderer->get_lighting_technique(static_cast<HighendLightingTechnique>(t)),
                  nullptr)
            << HIGHEND_LIGHTING_TECHNIQUE_NAMES[t];
    EXPECT_FLOAT_EQ(specular_green(), 1.35f);

    ASSERT_NE(renderer->get_bloom(), nullptr);
    EXPECT_EQ(renderer->get_bloom()->bloom_target1->width(), HIGHEND_BLOOM_TARGET_SIZE);
    EXPECT_EQ(renderer->get_bloom()->bloom_target2->format(), gpu::Format::A8B8G8R8);
    ASSERT_NE(renderer->get_post_process(), nullptr);
    EXPECT_TRUE(renderer->get_post_process()->effect);
    // The material table is the default path's.
    EXPECT_FLOAT_EQ(renderer->get_material(14).env_factor, 0.9f);
}

// The scene format is the first one accepted in the order A16B16G16R16F, A32B32G32R32F,
// A16B16G16R16; the last is not floating point but still counts as HDR. With all three refused
// hdr_on goes false, the format stays UNKNOWN, and the specular green drops to 0.9.
TEST_F(HighendSetupTest, SceneFormatIsTheFirstRenderableAndWithoutOneTheSceneGoesLowRange) {
    struct Case {
        std::vector<gpu::Format> refused;
        bool hdr_on;
        gpu::Format format;
        bool floating_point;
        float specular_green;
    } cases[] = {
        {{}, true, gpu::Format::A16B16G16R16F, true, 1.35f},
        {{gpu::Format::A16B16G16R16F}, true, gpu::Format::A32B32G32R32F, true, 1.35f},
        {{gpu::Format::A16B16G16R16F, gpu::Format::A32B32G32R32F},
         true,
         gpu::Format::A16B16G16R16,
         false,
         1.35f},
        {{gpu::Format::A16B16G16R16F, gpu::Format::A32B32G32R32F, gpu::Format::A16B16G16R16},
         false,
         gpu::Format::UNKNOWN,
         false,
         0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        // Reset per case so only this case's refusals apply.
        g_limits = gpu::DeviceLimits{};
        g_limits.refused_formats = c.refused;
        init();
        RenderFeatures& f = renderer->get_features();
        EXPECT_EQ(f.hdr_on, c.hdr_on);
        EXPECT_TRUE(f.scene_to_target);
        HdrEffect* hdr = renderer->get_hdr();
        ASSERT_NE(hdr, nullptr);
        EXPECT_EQ(hdr->scene_format, c.format);
        EXPECT_EQ(hdr->float_scene, c.floating_point);
        // Exactly one scene target exists: the HDR one when hdr_on is set, otherwise main
        // lighting's own.
        EXPECT_EQ(static_cast<bool>(hdr->scene_texture), c.hdr_on);
        // Without the HDR target main lighting makes the low-range one.
        MainLightingEffect* ml = renderer->get_main_lighting();
        EXPECT_EQ(static_cast<bool>(ml->scene_texture), !c.hdr_on);
        if (!c.hdr_on) {
            ASSERT_TRUE(ml->scene_texture);
            EXPECT_EQ(ml->scene_texture->format(), gpu::Format::A8B8G8R8);
        }
        EXPECT_FLOAT_EQ(specular_green(), c.specular_green);
    }
}

// The luminance chain takes R32F, else R16F. With both refused, measurement is turned off but
// hdr_on stays set, and the specular green goes back from 1.8 to 1.35.
TEST_F(HighendSetupTest, LuminanceMeasurementMakesTheChainInR32FOrElseR16F) {
    struct Case {
        std::vector<gpu::Format> refused;
        bool measuring;
        gpu::Format format;
        float specular_green;
    } cases[] = {
        {{}, true, gpu::Format::R32F, 1.8f},
        {{gpu::Format::R32F}, true, gpu::Format::R16F, 1.8f},
        {{gpu::Format::R32F, gpu::Format::R16F}, false, gpu::Format::UNKNOWN, 1.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        g_limits = gpu::DeviceLimits{};
        g_limits.refused_formats = c.refused;
        init([](RenderFeatures& f) { f.hdr_option = true; });
        RenderFeatures& f = renderer->get_features();
        EXPECT_TRUE(f.hdr_on);
        EXPECT_EQ(f.hdr_option, c.measuring);
        EXPECT_FLOAT_EQ(specular_green(), c.specular_green);
        HdrEffect& hdr = *renderer->get_hdr();
        EXPECT_EQ(hdr.luminance_format, c.format);
        if (!c.measuring) continue;
        ASSERT_TRUE(hdr.effect);
        for (std::uint32_t p = 0; p < HDR_PARAM_COUNT; ++p)
            EXPECT_NE(hdr.params[p], nullptr) << HDR_PARAM_NAMES[p];
        for (std::uint32_t t = 0; t < HDR_TECHNIQUE_COUNT; ++t)
            EXPECT_NE(hdr.techniques[t], nullptr) << HDR_TECHNIQUE_NAMES[t];
        ASSERT_TRUE(hdr.has_luminance_targets());
        gpu::Image img;
        for (std::uint32_t i = 0; i < LUMINANCE_CHAIN_LENGTH; ++i) {
            // Each level is four times the width of the one before: i = 0 gives 1, i = 1 gives 4,
            // i = 2 gives 16.
            EXPECT_EQ(hdr.luminance[i]->width(), 1u << (2 * i));
            EXPECT_EQ(hdr.luminance[i]->format(), c.format);
            // Measured luminance starts out white, not black.
            ASSERT_TRUE(device().read_surface(*hdr.luminance[i]->get_surface_level(0), img));
            EXPECT_EQ(img.at(0, 0), 0xFFFFFFFFu);
        }
        for (gpu::Texture* adapted : {hdr.adapted_current.get(), hdr.adapted_previous.get()}) {
            EXPECT_EQ(adapted->width(), 1u);
            ASSERT_TRUE(device().read_surface(*adapted->get_surface_level(0), img));
            EXPECT_EQ(img.at(0, 0), 0xFFFFFFFFu);
        }
        EXPECT_EQ(hdr.scaled_scene->width(), SCALED_SCENE_SIZE);
        EXPECT_EQ(hdr.scaled_scene->format(), gpu::Format::A16B16G16R16F);
        ASSERT_TRUE(device().read_surface(*hdr.scaled_scene->get_surface_level(0), img));
        EXPECT_EQ(img.at(0, 0), 0x80FF8080u);
    }
}

// Each case disables one thing (depth textures, the bloom format, or one effect's program) and
// expects only the matching feature flag to clear. scene_to_target stays set in every case,
// because either the composite or the tone-mapped pass is left to bring the scene over.
TEST_F(HighendSetupTest, RefusedTargetsAndEffectsThatFailToBuildClearTheirFlags) {
    struct Case {
        const char* what;
        bool refuse_depth_textures;
        std::vector<gpu::Format> refused;
        const char* failing_program;
        bool shadow_on, hdr_option, bloom_on, post_on, scene_to_target;
    } cases[] = {
        {"no depth textures", true, {}, nullptr, false, true, true, true, true},
        {"no A8B8G8R8 bloom targets",
         false,
         {gpu::Format::A8B8G8R8},
         nullptr,
         true,
         true,
         false,
         true,
         true},
        {"shadow effect",
         false,
         {},
         "Data/Shaders/highend/shadow_map_generation.fx:shadow_map_generation:p0",
         false,
         true,
         true,
         true,
         true},
        {"hdr effect",
         false,
         {},
         "Data/Shaders/highend/hdr.fx:final_scene_pass:p0",
         true,
         false,
         true,
         true,
         true},
        {"bloom effect",
         false,
         {},
         "Data/Shaders/highend/bloom.fx:downsample_hdr:p0",
         true,
         true,
         false,
         true,
         true},
        // Without the composite the tone-mapped pass still brings the scene over.
        {"post-process effect",
         false,
         {},
         "Data/Shaders/highend/post_process.fx:wiggle:p0",
         true,
         true,
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_limits = gpu::DeviceLimits{};
        g_limits.refuse_depth_textures = c.refuse_depth_textures;
        g_limits.refused_formats = c.refused;
        // Set only when a program is named; otherwise the reset above has left the list empty.
        if (c.failing_program != nullptr) g_limits.failing_programs = {c.failing_program};
        init([](RenderFeatures& f) { f.hdr_option = true; });
        RenderFeatures& f = renderer->get_features();
        EXPECT_EQ(f.shadow_map_on, c.shadow_on);
        EXPECT_EQ(f.hdr_option, c.hdr_option);
        EXPECT_EQ(f.bloom_on, c.bloom_on);
        EXPECT_EQ(f.post_process_on, c.post_on);
        EXPECT_EQ(f.scene_to_target, c.scene_to_target);
    }
}

// hdr_option stays off here, so losing the composite leaves no pass to bring the scene to the
// screen. The scene is then drawn into the back buffer, and no bloom passes run.
TEST_F(HighendSetupTest, WithNoWayToComposeTheSceneStaysInTheBackBuffer) {
    // Neither the post-process composite nor the tone-mapped pass: nothing
    // could bring an off-screen scene to the screen.
    g_limits.failing_programs = {"Data/Shaders/highend/post_process.fx:wiggle:p0"};
    init();
    EXPECT_FALSE(renderer->get_features().post_process_on);
    EXPECT_FALSE(renderer->get_features().scene_to_target);
    publish_camera();
    const std::vector<std::string> expected = {"shadow_map_generation",
                                               "proj_soft_shadowed_pplight_bump"};
    EXPECT_EQ(frame_techniques(), expected);
    EXPECT_EQ(device().get_render_target(0).get(), device().get_back_buffer().get());
}

// With the feature off, no particle holder is made, yet defining the particle effects still
// reports RESULT_OK.
TEST_F(HighendSetupTest, ParticleEffectsAreDefinedOnlyWithTheLibrary) {
    init([](RenderFeatures& f) { f.particle_effects_on = false; });
    EXPECT_EQ(renderer->get_particles(), nullptr);
    EXPECT_EQ(renderer->define_particle_effects(), RESULT_OK);
}

// The quad is one triangle strip of two triangles, drawn with depth testing off. Afterwards the
// device's ZENABLE is 1 again, so the quad turns depth off only for its own draw.
TEST_F(HighendSetupTest, ScreenQuadCoversTheTargetWithoutDepthTesting) {
    init();
    auto target = device().create_texture(128, 128, 1, gpu::USAGE_RENDERTARGET,
                                          gpu::Format::A8B8G8R8, gpu::Pool::DEFAULT);
    auto surface = target->get_surface_level(0);
    device().set_render_target(0, surface.get());
    device().clear_calls();
    renderer->draw_screen_quad(surface.get(), 0.0f, 0.0f, 1.0f, 1.0f);
    auto draws = device().calls_of(gpu::CallKind::DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitive, gpu::PrimitiveType::TRIANGLESTRIP);
    EXPECT_EQ(draws[0]->primitive_count, 2u);
    EXPECT_EQ(draws[0]->state.get(gpu::RenderState::ZENABLE), 0u);
    EXPECT_EQ(device().get_render_state(gpu::RenderState::ZENABLE), 1u);
}

}  // namespace
