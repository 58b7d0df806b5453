#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gpu/effect.h"
#include "backend/gpu/recording_device.h"
#include "render/effects/effect_holders.h"
#include "render/effects/highend_holders.h"

using namespace gpu;

namespace {

struct ShippedEffect {
    const char* file;
    std::vector<const char*> parameters;
    std::vector<const char*> techniques;
};

std::vector<const char*> names(const char* const* list, std::uint32_t count) {
    return std::vector<const char*>(list, list + count);
}

// Every name the high-end renderer binds or selects in each of its files.
const std::vector<ShippedEffect>& shipped() {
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

std::string shader_path(const char* file) {
    const char* root = std::getenv("ZORELS_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/data/shaders/highend/" + file;
}

TEST(HighendEffectContent, EveryShippedFileParsesAndDeclaresItsNames) {
    auto device = Ref<RecordingDevice>::adopt(new RecordingDevice());
    for (const auto& e : shipped()) {
        SCOPED_TRACE(e.file);
        std::string errors;
        auto effect = Effect::create_from_file(*device, shader_path(e.file), &errors);
        ASSERT_TRUE(effect) << errors;
        for (const char* p : e.parameters)
            EXPECT_NE(effect->get_parameter_by_name(p), nullptr) << p;
        for (const char* t : e.techniques) {
            EffectHandle h = effect->get_technique_by_name(t);
            EXPECT_NE(h, nullptr) << t;
            EXPECT_GE(effect->pass_count(h), 1u) << t;
        }
    }
    // This path has no fill light.
    std::string errors;
    auto lighting = Effect::create_from_file(*device, shader_path("main_lighting.fx"), &errors);
    ASSERT_TRUE(lighting);
    EXPECT_EQ(lighting->get_parameter_by_name("g_light_dir2"), nullptr);
}

// The GLSL of every pass compiles and links on the OpenGL device.
TEST(HighendEffectContent, EveryPassLinksOnTheGlDevice) {
    DeviceOptions options;
    options.present.width = 8;
    options.present.height = 8;
    auto device = create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    for (const auto& e : shipped()) {
        std::string errors;
        auto effect = Effect::create_from_file(*device, shader_path(e.file), &errors);
        EXPECT_TRUE(effect) << e.file << ": " << errors;
    }
}

}  // namespace
