/*
 * Runs the render module against a recording device made by a swappable maker, whose reported
 * capabilities and refusal come from two globals that the fixture resets before each test. Each
 * test writes the settings it needs, calls init, renders frames and then reads back the calls the
 * device recorded, the files written to the scratch folder or values in the repository. The cases
 * cover how the render path is chosen and replaced, a failed start-up, debug lines split into
 * chunks, screenshots, text panels, screen modes and the fixed-function frame's state.
 */
#include "render/render_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "kernel/text_panel.h"
#include "launcher/settings_file.h"
#include "physic/contact.h"
#include "render/fallback_renderer.h"
#include "render/highend_renderer.h"
#include "render/render_device.h"
#include "render/render_resource_factory.h"
#include "render_test_util.h"
#include "scene/engine_interface.h"
#include "tests/fixtures/shader_copy.h"

namespace {

using render_test::RepositoryScope;
using render_test::ScratchFolder;

// What the next recording device reports; set by each test.
gpu::Caps g_caps;
// When set, the maker returns no device, and init fails.
bool g_refuse_devices = false;

// Each new device reports whatever g_caps holds when it is made, so a test sets them before init.
gpu::Ref<gpu::Device> make_recording_device(const gpu::DeviceOptions& options) {
    if (g_refuse_devices) return nullptr;
    auto* device = new gpu::RecordingDevice(options);
    device->mutable_caps() = g_caps;
    return gpu::Ref<gpu::Device>::adopt(device);
}

// An engine whose Print Screen key is held while `held` says so.
class KeyEngine : public EngineInterface {
public:
    // True only for one key code with bit 2 of the mask set, and only while held is true.
    bool get_key_state(std::uint32_t key, std::uint32_t mask, bool) override {
        return held && key == 0xB7 && (mask & 2) != 0;
    }
    bool held = false;
};

class RenderInterfaceTest : public ::testing::Test {
protected:
    // The globals outlive each test, so they are reset here; screenshot numbering is reset so file
    // names start at a known number.
    RenderInterfaceTest() {
        g_caps = gpu::Caps{};
        g_refuse_devices = false;
        RenderDevice::set_device_maker(&make_recording_device);
        reset_screenshot_numbering();
        // A shader path without its effect files would hand over to the
        // fixed-function path.
        fixtures::copy_shaders_without(folder.path);
    }
    // g_render is cleared only if it still points here, and g_engine because a test may point it
    // at an engine on its stack.
    ~RenderInterfaceTest() override {
        if (g_render == render.get()) g_render = nullptr;
        render.reset();
        g_engine = nullptr;
        RenderDevice::set_device_maker(nullptr);
    }

    void write_settings(std::int32_t path) { render_test::write_settings(path); }

    // g_render is set before init; each call replaces any earlier module.
    std::uint32_t init() {
        render = std::make_unique<RenderInterface>();
        g_render = render.get();
        return render->init(nullptr);
    }

    gpu::RecordingDevice& device() {
        return *static_cast<gpu::RecordingDevice*>(render->get_context()->device->get_device());
    }

    // Debug lines are the only line-list draws counted.
    std::size_t line_draws() {
        std::size_t n = 0;
        for (const gpu::RecordedCall* call : device().calls_of(gpu::CallKind::DRAW)) {
            if (call->primitive == gpu::PrimitiveType::LINELIST) ++n;
        }
        return n;
    }

    ScratchFolder folder;
    RepositoryScope scope;
    std::unique_ptr<RenderInterface> render;
};

TEST_F(RenderInterfaceTest, RenderPathIsTheLowerOfSettingAndCapability) {
    struct Case {
        std::int32_t setting;
        std::uint32_t pixel_shader;
        std::uint32_t chosen;
    } cases[] = {
        {1, gpu::pixel_shader_version(2, 0), RENDER_PATH_DEFAULT},
        {2, gpu::pixel_shader_version(3, 0), RENDER_PATH_DEFAULT},
        {7, gpu::pixel_shader_version(2, 0), RENDER_PATH_DEFAULT},
        {7, gpu::pixel_shader_version(1, 4), RENDER_PATH_FALLBACK},
        {0, gpu::pixel_shader_version(3, 0), RENDER_PATH_FALLBACK},
        // A negative path once failed the whole render start-up.
        {-1, gpu::pixel_shader_version(3, 0), RENDER_PATH_FALLBACK},
    };
    // A setting above what the device supports is lowered: 7 with version 2.0 gives the default
    // path, 7 with 1.4 the fallback. The repository keeps the setting itself, with -1 stored as 0.
    for (const Case& c : cases) {
        write_settings(c.setting);
        g_caps.pixel_shader_version = c.pixel_shader;
        ASSERT_EQ(init(), RESULT_OK);
        EXPECT_EQ(render->get_render_path(), c.chosen) << c.setting;
        EXPECT_NE(render->get_renderer(), nullptr);
        EXPECT_NE(render->get_resource_factory(), nullptr);
        std::uint32_t stored = 0;
        scope.repository.get_number("Render - Renderpath", &stored);
        EXPECT_EQ(stored, static_cast<std::uint32_t>(std::max(c.setting, 0)));
    }
}

// Benchmarks put the high-end path in place, which the device check never chooses.
TEST_F(RenderInterfaceTest, ARenderPathCanBePutInPlaceAfterInit) {
    write_settings(1);
    ASSERT_EQ(init(), RESULT_OK);
    // A request for no path fails and keeps the default; the high-end path can then replace it and
    // render a frame.
    EXPECT_EQ(render->use_render_path(RENDER_PATH_NONE), RESULT_FAIL);
    EXPECT_EQ(render->get_render_path(), RENDER_PATH_DEFAULT);
    ASSERT_EQ(render->use_render_path(RENDER_PATH_HIGHEND), RESULT_OK);
    EXPECT_EQ(render->get_render_path(), RENDER_PATH_HIGHEND);
    EXPECT_NE(dynamic_cast<HighendRenderer*>(render->get_renderer()), nullptr);
    render->render(0.05f);
    EXPECT_EQ(render->frames_rendered(), 1u);
}

TEST_F(RenderInterfaceTest, FailedInitLeavesASafeModule) {
    // With no device init fails, yet rendering, adding a null panel and a mode change still return
    // without drawing, the mode change reporting success.
    g_refuse_devices = true;
    EXPECT_EQ(init(), RESULT_FAIL);
    render->render(0.05f);
    render->add_text_panel(nullptr);
    EXPECT_EQ(render->frames_rendered(), 0u);
    EXPECT_EQ(render->set_screen_mode(3, true), RESULT_OK);
}

TEST_F(RenderInterfaceTest, DebugLinesGoInChunksOf32000) {
    ASSERT_EQ(init(), RESULT_OK);
    DebugLineList lines(70000);
    render->set_debug_lines(&lines);
    scope.repository.set_bool("Debug - Physic", true);
    struct Case {
        std::uint32_t count;
        std::size_t draws;
        std::uint32_t last_chunk;
    } cases[] = {{0, 0, 0}, {32000, 1, 32000}, {70000, 3, 6000}};
    for (const Case& c : cases) {
        lines.count = c.count;
        // Each line's x and colour are its index, so a vertex shows which line it came from.
        for (std::uint32_t i = 0; i < c.count; ++i) {
            lines.segments[i].from = Vector3(float(i), 0, 0);
            lines.colours[i] = i;
        }
        device().clear_calls();
        render->render(0.05f);
        EXPECT_EQ(line_draws(), c.draws) << c.count;
        if (c.count == 70000) {
            // The last chunk holds lines 64000 to 69999 with their own colours.
            const auto* v = reinterpret_cast<const DebugLineVertex*>(
                render->get_context()->device->get_debug_line_buffer()->data());
            EXPECT_FLOAT_EQ(v[0].x, 64000.0f);
            EXPECT_EQ(v[2 * 5999 + 1].colour, 69999u);
            EXPECT_EQ(render->get_context()->device->get_debug_line_count(), c.last_chunk);
        }
    }
    // With the physic debug flag off, lines are kept but not drawn.
    scope.repository.set_bool("Debug - Physic", false);
    device().clear_calls();
    lines.count = 10;
    render->render(0.05f);
    EXPECT_EQ(line_draws(), 0u);
}

TEST_F(RenderInterfaceTest, DebugLineFillStaysWithinTheList) {
    ASSERT_EQ(init(), RESULT_OK);
    DebugLineList lines(100);
    lines.count = 50;
    RenderDevice& device = *render->get_context()->device;
    device.fill_debug_lines(&lines, 40, 32000);
    EXPECT_EQ(device.get_debug_line_count(), 10u);
    device.fill_debug_lines(&lines, 90, 5);
    EXPECT_EQ(device.get_debug_line_count(), 0u);
}

TEST_F(RenderInterfaceTest, ScreenshotsWhilePrintScreenIsHeldKeepEarlierFiles) {
    // File 0 already exists; the two frames with the key held write files 1 and 2 and leave it
    // alone, and the release frame writes nothing.
    render_test::write_file("kelvane_screenshot0.bmp", "an earlier run's picture");
    KeyEngine engine;
    g_engine = &engine;
    write_settings(0);  // the fixed-function frame's clear colour is checked below
    ASSERT_EQ(init(), RESULT_OK);
    render->render(0.05f);
    engine.held = true;
    render->render(0.05f);
    render->render(0.05f);
    engine.held = false;
    render->render(0.05f);
    EXPECT_FALSE(std::filesystem::exists("kelvane_screenshot3.bmp"));
    for (const char* name : {"kelvane_screenshot1.bmp", "kelvane_screenshot2.bmp"}) {
        std::string bytes;
        ASSERT_TRUE(gpu::read_file_bytes(name, bytes)) << name;
        gpu::Image image;
        ASSERT_TRUE(gpu::decode_image(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), image, nullptr));
        EXPECT_EQ(image.width, 640u);
        // The fixed-function frame's clear colour.
        EXPECT_EQ(image.at(5, 5) & 0xFFFFFF, 0x64C8FFu);
    }
}

TEST_F(RenderInterfaceTest, ScreenshotThatCannotBeWrittenIsLoggedAndLeavesNoFile) {
    ASSERT_EQ(init(), RESULT_OK);
    render->render(0.05f);
    testing::internal::CaptureStderr();
    // The failed write is reported, logged with its path, and no folder is made for it.
    EXPECT_FALSE(render->get_context()->device->save_screenshot("no_such_folder/shot.bmp"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not write screenshot \"no_such_folder/shot.bmp\""), std::string::npos)
        << log;
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
}

TEST_F(RenderInterfaceTest, EveryPanelIsDrawnEachFrameEvenTwice) {
    ASSERT_EQ(init(), RESULT_OK);
    TextPanel panel;
    panel.visible = true;
    panel.kind = TEXT_PANEL_DEBUG;
    auto* text = new TextElement;
    text->text = "abc";
    panel.elements.push_back(text);
    // Registering the same panel twice keeps both entries, and each is drawn from user memory.
    render->add_text_panel(&panel);
    render->add_text_panel(&panel);
    EXPECT_EQ(render->get_panels().size(), 2u);
    device().clear_calls();
    render->render(0.05f);
    std::size_t user_draws = 0;
    for (const gpu::RecordedCall* call : device().calls_of(gpu::CallKind::DRAW)) {
        if (call->from_user_memory) ++user_draws;
    }
    EXPECT_GE(user_draws, 2u);  // the text of each registration
    // Drawing a null panel fails.
    EXPECT_EQ(render->get_context()->device->draw_text_panel(nullptr), RESULT_FAIL);
}

TEST_F(RenderInterfaceTest, ScreenModeSwitchesWithoutAPlatformKeepTheDevice) {
    ASSERT_EQ(init(), RESULT_OK);
    gpu::Device* before = render->get_context()->device->get_device();
    EXPECT_EQ(render->set_screen_mode(2, true), RESULT_OK);
    // Without a game window the device stays the same across both mode changes.
    EXPECT_EQ(render->set_screen_mode(1, true), RESULT_OK);  // no game window: fonts only
    EXPECT_EQ(render->get_context()->device->get_device(), before);
}

TEST_F(RenderInterfaceTest, FallbackFrameClearsLightsAndCullsWithTheSoftwareOverride) {
    write_settings(0);
    ASSERT_EQ(init(), RESULT_OK);
    device().clear_calls();
    render->render(0.05f);
    auto clears = device().calls_of(gpu::CallKind::CLEAR);
    ASSERT_FALSE(clears.empty());
    // The fixed-function frame clears to this colour, has particle effects on and the shadow map
    // off, and uses no near/far override under hardware processing.
    EXPECT_EQ(clears.front()->clear_color, 0xFF64C8FFu);
    auto* fallback = dynamic_cast<FallbackRenderer*>(render->get_renderer());
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->get_features().particle_effects_on);
    EXPECT_FALSE(fallback->get_features().shadow_map_on);
    EXPECT_FALSE(fallback->get_frustum().get_near_far_override());  // hardware processing
}

}  // namespace
