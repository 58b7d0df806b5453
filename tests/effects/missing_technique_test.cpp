// An effect file that lacks a technique its renderer selects: each one taken
// out in turn, the renderer says which file lacks which technique, once, and
// reports that it cannot draw its scene; the render module then draws with
// the fixed-function path, as on a device without pixel shaders.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/default_renderer.h"
#include "render/fallback_renderer.h"
#include "render/highend_renderer.h"
#include "render/render_device.h"
#include "render/render_interface.h"
#include "tests/fixtures/shader_copy.h"
#include "tests/render/render_test_util.h"

namespace {

using render_test::RepositoryScope;
using render_test::ScratchFolder;

// Installed as the RenderDevice maker, so every device a test creates is a RecordingDevice built
// with the given options.
gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    return gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice(options));
}

// One case: a technique taken out of one effect file in one path's set.
struct MissingTechnique {
    const char* set;  // "default" or "highend"
    const char* file;
    const char* technique;
};

// Every technique each path's frame selects, by the file that must have it.
const MissingTechnique MISSING[] = {
    {"default", "main_lighting.fx", "mainlighting_hw"},
    {"default", "main_lighting.fx", "mainlighting_sw"},
    {"default", "main_lighting.fx", "cloth_hw"},
    {"default", "main_lighting.fx", "cloth_sw"},
    {"default", "main_lighting.fx", "skybox"},
    {"default", "shadow_map_generation.fx", "shadow_map_generation_hw"},
    {"default", "shadow_map_generation.fx", "shadow_map_generation_sw"},
    {"default", "bloom.fx", "downsample_ldr"},
    {"default", "bloom.fx", "blur_gauss_ldr"},
    {"default", "post_process.fx", "composite_bloom"},
    {"default", "post_process.fx", "wiggle"},
    {"highend", "main_lighting.fx", "shadowed_pplight"},
    {"highend", "main_lighting.fx", "soft_shadowed_pplight"},
    {"highend", "main_lighting.fx", "proj_soft_shadowed_pplight"},
    {"highend", "main_lighting.fx", "proj_soft_shadowed_pplight_bump"},
    {"highend", "main_lighting.fx", "pplight"},
    {"highend", "main_lighting.fx", "skybox"},
    {"highend", "shadow_map_generation.fx", "shadow_map_generation"},
    {"highend", "bloom.fx", "downsample_ldr"},
    {"highend", "bloom.fx", "blur_gauss_ldr"},
    {"highend", "bloom.fx", "downsample_hdr"},
    {"highend", "bloom.fx", "blur_gauss_hdr"},
    {"highend", "post_process.fx", "composite_bloom"},
    {"highend", "post_process.fx", "wiggle"},
    {"highend", "hdr.fx", "sample_lum_initial"},
    {"highend", "hdr.fx", "sample_lum_iterative"},
    {"highend", "hdr.fx", "sample_lum_final"},
    {"highend", "hdr.fx", "calculate_adapted_lum"},
    {"highend", "hdr.fx", "final_scene_pass"},
};

// Counts occurrences, overlapping ones included, because each search resumes one character after
// the last hit: "aa" occurs 3 times in "aaaa". An empty part matches at every position, giving
// text.size() + 1.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class MissingTechniqueTest : public ::testing::TestWithParam<MissingTechnique> {
protected:
    // Set in the constructor so that it is in place before any RenderDevice is created.
    MissingTechniqueTest() { RenderDevice::set_device_maker(&make_recording_device); }
    ~MissingTechniqueTest() override {
        // The renderer is released before the render device its context points at. The maker is
        // cleared last so that it does not reach other tests.
        renderer.reset();
        render_device.reset();
        RenderDevice::set_device_maker(nullptr);
    }

    // The renderer of `set` on a new recording device, with the luminance
    // measurement on for the high-end path so that it opens "hdr.fx" too.
    void start(const std::string& set) {
        // Replaces any earlier render device, so a renderer from an earlier start must already be
        // gone. The loops below reset it each round for that reason.
        render_device = std::make_unique<RenderDevice>();
        ASSERT_EQ(render_device->create(nullptr), RESULT_OK);
        context.device = render_device.get();
        // Any set other than "default" gives the high-end renderer.
        if (set == "default") {
            renderer = std::make_unique<DefaultRenderer>();
        } else {
            auto highend = std::make_unique<HighendRenderer>();
            highend->get_features().hdr_option = true;
            renderer = std::move(highend);
        }
        ASSERT_EQ(renderer->init(&context), RESULT_OK);
    }

    ScratchFolder folder;
    RepositoryScope scope;
    std::unique_ptr<RenderDevice> render_device;
    RenderContext context;
    std::unique_ptr<Renderer> renderer;
};

TEST_P(MissingTechniqueTest, IsNamedOnceAndTheRendererCannotDraw) {
    const MissingTechnique& m = GetParam();
    const std::string file = std::string(m.set) + "/" + m.file;
    // copy_shaders_without fails when the file has no such technique to take out, so a table entry
    // that no longer matches stops the case here.
    ASSERT_TRUE(fixtures::copy_shaders_without(folder.path, file.c_str(), m.technique))
        << file << " has no technique " << m.technique << " to take out";
    ::testing::internal::CaptureStderr();
    start(m.set);
    for (int frame = 0; frame < 2; ++frame) renderer->render(0.05f);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // lacks_shaders reports that the renderer cannot draw its scene.
    EXPECT_TRUE(renderer->lacks_shaders());
    const std::string line =
        "Effect \"Data/Shaders/" + file + "\" has no technique \"" + m.technique + "\"";
    EXPECT_EQ(count_of(log, line), 1u) << log;
    // There is exactly one missing-technique message in all, so no other file or technique is
    // reported.
    EXPECT_EQ(count_of(log, "has no technique"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(EachTechnique, MissingTechniqueTest, ::testing::ValuesIn(MISSING),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // dots of file names become underscores, as in
                             // default_main_lighting_fx_skybox.
                             std::string name = std::string(info.param.set) + "_" +
                                                info.param.file + "_" + info.param.technique;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

TEST_F(MissingTechniqueTest, TheShippedFilesHaveEveryTechnique) {
    // With no file or technique named, nothing is taken out of the copied effect files.
    fixtures::copy_shaders_without(folder.path);
    for (const char* set : {"default", "highend"}) {
        SCOPED_TRACE(set);
        ::testing::internal::CaptureStderr();
        start(set);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(renderer->lacks_shaders());
        EXPECT_EQ(log.find("has no technique"), std::string::npos) << log;
        // Reset here, before the next start replaces the render device.
        renderer.reset();
    }
}

// The render module puts the fixed-function path in its place, at start-up
// and when a path is put in place later, and goes on drawing frames.
TEST_F(MissingTechniqueTest, TheRenderModuleFallsBackToTheFixedFunctionPath) {
    // Both paths' sets are broken: the default set lacks a main-lighting technique and the
    // high-end set a bloom one. So neither shader path can take over from the other.
    ASSERT_TRUE(
        fixtures::copy_shaders_without(folder.path, "default/main_lighting.fx", "mainlighting_hw"));
    ASSERT_TRUE(fixtures::copy_shaders_without(folder.path, "highend/bloom.fx", "downsample_hdr"));
    // The settings choose the default path, so init must find that it cannot draw and put the
    // fixed-function path in its place.
    render_test::write_settings(RENDER_PATH_DEFAULT);
    RenderInterface render;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(render.init(nullptr), RESULT_OK);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(render.get_render_path(), RENDER_PATH_FALLBACK);
    EXPECT_NE(dynamic_cast<FallbackRenderer*>(render.get_renderer()), nullptr);
    EXPECT_NE(log.find("Render path 1 cannot draw with its effect files"), std::string::npos)
        << log;
    render.render(0.05f);
    render.render(0.05f);
    // Frames go on being drawn on the fallback path, and the count reaches 2.
    EXPECT_EQ(render.frames_rendered(), 2u);

    ::testing::internal::CaptureStderr();
    // Switching to the high-end path still reports success. That path is also found unable to
    // draw, so the fallback stays and the log names the high-end file and technique.
    ASSERT_EQ(render.use_render_path(RENDER_PATH_HIGHEND), RESULT_OK);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(render.get_render_path(), RENDER_PATH_FALLBACK);
    EXPECT_NE(dynamic_cast<FallbackRenderer*>(render.get_renderer()), nullptr);
    EXPECT_NE(log.find("\"Data/Shaders/highend/bloom.fx\" has no technique \"downsample_hdr\""),
              std::string::npos)
        << log;
    render.render(0.05f);
    // The count carries on from 2 across the switch.
    EXPECT_EQ(render.frames_rendered(), 3u);
}

// Without its lighting effect a shader path draws no scene at all.
TEST_F(MissingTechniqueTest, AMissingLightingEffectFallsBackToo) {
    for (const char* set : {"default", "highend"}) {
        SCOPED_TRACE(set);
        // Copies the set with main_lighting.fx left out whole, after which the renderer of either
        // path cannot draw.
        ASSERT_TRUE(fixtures::copy_shaders_without(
            folder.path, (std::string(set) + "/main_lighting.fx").c_str()));
        start(set);
        EXPECT_TRUE(renderer->lacks_shaders());
        // Reset before the next round's start replaces the render device.
        renderer.reset();
    }
    render_test::write_settings(RENDER_PATH_DEFAULT);
    RenderInterface render;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(render.init(nullptr), RESULT_OK);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(render.get_render_path(), RENDER_PATH_FALLBACK);
    // The log names the lacking lighting file.
    EXPECT_NE(log.find("main_lighting.fx"), std::string::npos) << log;
    render.render(0.05f);
    // A fresh RenderInterface counts from zero, so one frame gives 1.
    EXPECT_EQ(render.frames_rendered(), 1u);
}

}  // namespace
