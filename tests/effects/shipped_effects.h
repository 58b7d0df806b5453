#pragma once
// Checks of the effect files a shader path ships: each opens and declares
// every name its renderer binds or selects, and each pass links on the
// OpenGL device. Both shader paths' content suites share them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gpu/device.h"
#include "backend/gpu/effect.h"
#include "backend/gpu/recording_device.h"

namespace effects_test {

struct ShippedEffect {
    const char* file;
    std::vector<const char*> parameters;
    std::vector<const char*> techniques;
};

// `file` of the shader set `set` ("default", "highend") in the source tree.
inline std::string shipped_shader_path(const char* set, const char* file) {
    const char* root = std::getenv("ZORELS_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/data/shaders/" + set + "/" + file;
}

// Every file parses on the recording device and has its parameters, and
// its techniques with at least one pass each.
inline void expect_shipped_names(const char* set, const std::vector<ShippedEffect>& shipped) {
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    for (const auto& e : shipped) {
        SCOPED_TRACE(e.file);
        std::string errors;
        auto effect =
            gpu::Effect::create_from_file(*device, shipped_shader_path(set, e.file), &errors);
        ASSERT_TRUE(effect) << errors;
        for (const char* p : e.parameters)
            EXPECT_NE(effect->get_parameter_by_name(p), nullptr) << e.file << " lacks " << p;
        for (const char* t : e.techniques) {
            gpu::EffectHandle h = effect->get_technique_by_name(t);
            EXPECT_NE(h, nullptr) << e.file << " lacks " << t;
            EXPECT_GE(effect->pass_count(h), 1u) << t;
        }
    }
}

// The GLSL of every pass of every file compiles and links on the OpenGL device.
inline void expect_every_pass_links(const char* set, const std::vector<ShippedEffect>& shipped) {
    gpu::DeviceOptions options;
    options.present.width = 8;
    options.present.height = 8;
    auto device = gpu::create_device(options);
    ASSERT_TRUE(device) << "no OpenGL 3.3 core device";
    for (const auto& e : shipped) {
        std::string errors;
        auto effect =
            gpu::Effect::create_from_file(*device, shipped_shader_path(set, e.file), &errors);
        EXPECT_TRUE(effect) << e.file << ": " << errors;
    }
}

}  // namespace effects_test
