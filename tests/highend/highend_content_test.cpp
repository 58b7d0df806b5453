/*
 * Checks the shader files shipped for the high-end renderer against the names the renderer uses.
 * shipped() lists, per file, every parameter it binds and every technique it selects; the shared
 * helpers parse each file, check those names and link every pass on the OpenGL device. The main
 * lighting file is also checked for having no second light direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/effects/effect_holders.h"
#include "render/effects/highend_holders.h"
#include "tests/effects/shipped_effects.h"

using namespace gpu;

namespace {

using namespace effects_test;

// Copies the first count pointers of a name table into a vector.
std::vector<const char*> names(const char* const* list, std::uint32_t count) {
    return std::vector<const char*>(list, list + count);
}

// Every name the high-end renderer binds or selects in each of its files.
const std::vector<ShippedEffect>& shipped() {
    // Built once and reused by both tests.
    static const std::vector<ShippedEffect> effects = [] {
        std::vector<const char*> lighting;
        for (std::uint32_t i = 0; i < ML_PARAM_COUNT; ++i)
            if (i != ML_LIGHT_DIR2) lighting.push_back(MAIN_LIGHTING_PARAM_NAMES[i]);
        lighting.push_back("g_use_normal_map");
        return std::vector<ShippedEffect>{
            {"main_lighting.fx", lighting,
             names(HIGHEND_LIGHTING_TECHNIQUE_NAMES, HL_TECHNIQUE_COUNT)},
            {"shadow_map_generation.fx", {"g_wvp_mtx"}, {"shadow_map_generation"}},
            {"bloom.fx",
             names(BLOOM_PARAM_NAMES, BLOOM_PARAM_COUNT),
             {"downsample_hdr", "blur_gauss_hdr", "downsample_ldr", "blur_gauss_ldr"}},
            {"post_process.fx",
             names(POST_PROCESS_PARAM_NAMES, PP_PARAM_COUNT),
             {"composite_bloom", "wiggle"}},
            {"hdr.fx", names(HDR_PARAM_NAMES, HDR_PARAM_COUNT),
             names(HDR_TECHNIQUE_NAMES, HDR_TECHNIQUE_COUNT)},
        };
    }();
    return effects;
}

TEST(HighendEffectContent, EveryShippedFileParsesAndDeclaresItsNames) {
    // ASSERT_NO_FATAL_FAILURE ends the test here if the helper failed fatally.
    ASSERT_NO_FATAL_FAILURE(expect_shipped_names("highend", shipped()));
    // This path has no fill light.
    auto device = Ref<RecordingDevice>::adopt(new RecordingDevice());
    std::string errors;
    auto lighting = Effect::create_from_file(
        *device, shipped_shader_path("highend", "main_lighting.fx"), &errors);
    ASSERT_TRUE(lighting);
    // The second light direction must be absent from the file, not just unused.
    EXPECT_EQ(lighting->get_parameter_by_name("g_light_dir2"), nullptr);
}

// The GLSL of every pass compiles and links on the OpenGL device.
TEST(HighendEffectContent, EveryPassLinksOnTheGlDevice) {
    // Every pass of every listed file must compile and link its GLSL on the OpenGL device.
    expect_every_pass_links("highend", shipped());
}

}  // namespace
