#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gpu/effect.h"
#include "backend/gpu/recording_device.h"

using namespace gpu;

namespace {

struct ShippedEffect {
    const char* file;
    std::vector<const char*> parameters;
    std::vector<const char*> techniques;
};

// Every name the renderer binds or selects in each file of the default path.
const std::vector<ShippedEffect>& shipped() {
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

std::string shader_path(const char* file) {
    const char* root = std::getenv("ZORELS_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/data/shaders/default/" + file;
}

void check_names(const Effect& effect, const ShippedEffect& e) {
    for (const char* p : e.parameters)
        EXPECT_NE(effect.get_parameter_by_name(p), nullptr) << e.file << " lacks " << p;
    for (const char* t : e.techniques) {
        EffectHandle h = effect.get_technique_by_name(t);
        EXPECT_NE(h, nullptr) << e.file << " lacks " << t;
        EXPECT_GE(effect.pass_count(h), 1u);
    }
}

TEST(EffectContent, EveryShippedFileParsesAndDeclaresItsNames) {
    auto device = Ref<RecordingDevice>::adopt(new RecordingDevice());
    for (const auto& e : shipped()) {
        std::string errors;
        auto effect = Effect::create_from_file(*device, shader_path(e.file), &errors);
        ASSERT_TRUE(effect) << errors;
        check_names(*effect, e);
    }
}

// The GLSL of every pass compiles and links on the OpenGL device.
TEST(EffectContent, EveryPassLinksOnTheGlDevice) {
    DeviceOptions options;
    options.present.width = 8;
    options.present.height = 8;
    auto device = create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    for (const auto& e : shipped()) {
        std::string errors;
        auto effect = Effect::create_from_file(*device, shader_path(e.file), &errors);
        EXPECT_TRUE(effect) << errors;
    }
}

}  // namespace
