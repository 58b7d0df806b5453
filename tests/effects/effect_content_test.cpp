/*
 * Names, for each effect file of the default render path, the parameters, samplers and textures
 * the renderer binds and the techniques it selects. Both tests pass that one table, under the set
 * name "default", to shared checks from shipped_effects.h. One check is that every file parses and
 * declares its names. The other is that every pass links on the OpenGL device.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/effects/shipped_effects.h"

namespace {

using namespace effects_test;

// Every name the renderer binds or selects in each file of the default path.
const std::vector<ShippedEffect>& shipped() {
    // Each entry gives a file, then the names it must declare, then its techniques. The
    // function-local static is built on first use, and both tests read the same vector.
    static const std::vector<ShippedEffect> effects = {
        {"main_lighting.fx",
         {"g_wvp_mtx",          "g_wv_mtx",           "g_proj_tex_mtx",  "g_cloud_tex_mtx",
          "g_light_dir",        "g_light_dir2",       "g_eye_pos",       "g_amb_light_color",
          "g_diff_light_color", "g_spec_light_color", "g_env_factor",    "g_alpha_factor",
          "g_diff_samp",        "g_shadow_samp",      "g_proj_samp",     "g_normal_samp",
          "g_env_samp",         "g_diffuse_tex",      "g_shadow_tex",    "g_proj_tex",
          "g_normal_tex",       "g_env_tex",          "g_use_normal_map"},
         {"mainlighting_hw", "mainlighting_sw", "cloth_hw", "cloth_sw", "skybox"}},
        {"shadow_map_generation.fx",
         {"g_wvp_mtx"},
         {"shadow_map_generation_hw", "shadow_map_generation_sw"}},
        {"bloom.fx",
         {"g_tex_rendertarget", "g_tex_rendertarget2", "g_tex_rendertarget3", "g_samp_rendertarget",
          "g_samp_rendertarget2", "g_samp_rendertarget3", "g_sample_offsets", "g_sample_weights"},
         {"downsample_ldr", "blur_gauss_ldr"}},
        {"post_process.fx",
         {"g_tex_rendertarget", "g_samp_rendertarget", "g_tex_bloom", "g_samp_bloom",
          "g_tex_rendertarget2", "g_samp_rendertarget2", "g_tex_rendertarget3",
          "g_samp_rendertarget3"},
         {"composite_bloom", "wiggle"}},
    };
    return effects;
}

TEST(EffectContent, EveryShippedFileParsesAndDeclaresItsNames) {
    expect_shipped_names("default", shipped());
}

// The GLSL of every pass compiles and links on the OpenGL device.
TEST(EffectContent, EveryPassLinksOnTheGlDevice) { expect_every_pass_links("default", shipped()); }

}  // namespace
