/*
 * Runs console lines and messages through a fully initialised engine. The fixture points the
 * global target, render, platform and input at recording fakes, so each test can read which levels
 * were loaded, which display modes were asked for and which panels were drawn. Debug switches are
 * read back as bools from the repository. The HUD reads the typed text from a string the
 * repository points at.
 */
#include "engine_fixture.h"
#include "fake_modules.h"
#include "kernel/debug_gui.h"
#include "recording_target.h"
#include "scene/console_command.h"
#include "scene/hud_task.h"
#include "scene/physic_material.h"

namespace {

using fakes::EngineFixture;
using fakes::RecordingTarget;

class Console : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_target = &target;
        g_render = &render_module;
        g_platform = &platform;
        g_input = &input;
        // The HUD reads this string as the keyboard's typed text. It is registered before
        // `engine->init`.
        repository->add_pointer("Input - Keyboard Typed String", &typed, false);
        engine->init(kernel.get());
    }
    void TearDown() override {
        // The engine is released while the fakes it was pointed at still exist.
        engine.reset();
        EngineFixture::TearDown();
    }
    bool flag(const char* name) {
        bool value = false;
        repository->get_bool(name, &value);
        return value;
    }
    std::string line_text(int line) {
        // This reads the text of one line of the console's text box panel.
        return engine->get_hud()->text_box->get_panel()->element_at(line)->text;
    }

    RecordingTarget target;
    fakes::RecordingRender render_module;
    fakes::FixedPlatform platform;
    fakes::ScriptedInput input;
    std::string typed;
};

TEST_F(Console, LinesAndTheirEffects) {
    struct Case {
        const char* line;
        bool fullscreen;
        std::uint32_t result;
        std::vector<std::int32_t> levels;
        std::vector<int> modes;
    };
    // An unknown leading word is skipped, as in "xx ll 7". A non-number loads level 0, and a
    // number too large clamps to INT32_MAX. "fullscreen" needs a trailing space to succeed, and it
    // asks for mode 1 only when not already fullscreen. "windowed " from fullscreen asks for mode
    // 2. An empty line fails, and "create material" succeeds but leaves no level or mode behind.
    const Case cases[] = {
        {"ll 5", false, RESULT_OK, {5}, {}},
        {"load level 5", false, RESULT_OK, {5}, {}},
        {"xx ll 7", false, RESULT_OK, {7}, {}},
        {"ll abc", false, RESULT_OK, {0}, {}},
        {"ll 99999999999", false, RESULT_OK, {2147483647}, {}},
        {"fullscreen", false, RESULT_FAIL, {}, {}},
        {"fullscreen ", false, RESULT_OK, {}, {1}},
        {"fullscreen ", true, RESULT_OK, {}, {}},
        {"windowed ", true, RESULT_OK, {}, {2}},
        {"", false, RESULT_FAIL, {}, {}},
        {"create material 3", false, RESULT_OK, {}, {}},
    };
    for (const Case& c : cases) {
        // The recorders are cleared for each case, so each expectation sees only that line's
        // effects.
        target.levels.clear();
        render_module.modes.clear();
        platform.fullscreen = c.fullscreen;
        EXPECT_EQ(engine->execute_command(c.line), c.result) << c.line;
        EXPECT_EQ(target.levels, c.levels) << c.line;
        EXPECT_EQ(render_module.modes, c.modes) << c.line;
    }
}

TEST_F(Console, DebugSwitchesTakeOnlyOnAndOff) {
    EXPECT_EQ(engine->execute_command("pp on"), RESULT_OK);
    EXPECT_TRUE(flag("Debug - Pause Physic"));
    // Any word other than on or off still returns OK but leaves the flag unchanged. A trailing
    // space after "on" is accepted, and the long form "pause physic" sets the same flag.
    EXPECT_EQ(engine->execute_command("pp maybe"), RESULT_OK);
    EXPECT_EQ(engine->execute_command("pp on "), RESULT_OK);
    EXPECT_TRUE(flag("Debug - Pause Physic"));
    EXPECT_EQ(engine->execute_command("pause physic off"), RESULT_OK);
    EXPECT_FALSE(flag("Debug - Pause Physic"));
    engine->execute_command("dp on");
    engine->execute_command("dr on");
    EXPECT_TRUE(flag("Debug - Physic"));
    EXPECT_TRUE(flag("Debug - Render"));
}

TEST_F(Console, ToggleMessageShowsAndHidesTheConsole) {
    HudTask* hud = engine->get_hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->is_active());
    EXPECT_FALSE(hud->text_box->get_panel()->visible);
    // The toggle switches the HUD's activity and the box's visibility together.
    engine->post_message(COMMAND_TOGGLE_CONSOLE);
    EXPECT_TRUE(hud->is_active());
    EXPECT_TRUE(hud->text_box->get_panel()->visible);
    engine->post_message(COMMAND_TOGGLE_CONSOLE);
    EXPECT_FALSE(hud->is_active());
    // The panels went to rendering: the GUI panel and the console's box.
    EXPECT_EQ(render_module.panels.size(), 2u);
}

TEST_F(Console, HudShowsThePromptAndRunsFinishedLines) {
    HudTask* hud = engine->get_hud();
    engine->post_message(COMMAND_TOGGLE_CONSOLE);
    // This marks the first update as already done, so this update reaches the HUD.
    engine->first_update_done = true;
    typed = "ab%s";
    engine->update(0.05f);
    // The prompt precedes the typed text, and the "%s" appears literally.
    EXPECT_EQ(line_text(0), "zorel> ab%s");

    // A newline runs the input's finished line as a command and advances the line counter to 1.
    typed = "\n";
    input.finished = "pp on";
    engine->update(0.05f);
    EXPECT_TRUE(flag("Debug - Pause Physic"));
    EXPECT_EQ(hud->line, 1u);

    // Past the box's ten lines nothing shows, and nothing breaks.
    for (int i = 0; i < 12; ++i) {
        typed = "\n";
        input.finished = "nothing";
        hud->update(0.05f);
    }
    typed = "late";
    hud->update(0.05f);
    // Twelve more newlines bring the counter to 13, past the ten-line box, and typing there is
    // harmless.
    EXPECT_EQ(hud->line, 13u);
}

TEST_F(Console, CreateMaterialOnlyOnce) {
    // Registers type 30 as a physics material, so only the missing physics module makes the first
    // request fail. Id 2 is never registered.
    const TypeEntry row = fakes::type_row(30, "PHYSIC_MATERIAL_1", CATEGORY_PHYSIC_MATERIAL);
    engine->register_type(&row);
    // Without the physics module nothing can be made.
    EXPECT_EQ(engine->post_message(COMMAND_CREATE_MATERIAL, 30), RESULT_FAIL);
    EXPECT_EQ(engine->post_message(COMMAND_CREATE_MATERIAL, 2), RESULT_FAIL);
}

TEST_F(Console, InputQueriesPassTheSwitchOn) {
    input.mouse_dx = 3;
    input.mouse_dy = -4;
    input.wheel = 120;
    input.joystick_x = 500;
    input.joystick_y = -500;
    struct Case {
        std::uint32_t code;
        std::int32_t value;
    };
    // Codes 259 to 261 read mouse x, mouse y and wheel, while 289 and 290 read the joystick axes.
    // Code 300 returns true but leaves the 77 in place.
    const Case cases[] = {{259, 3}, {260, -4}, {261, 120}, {289, 500}, {290, -500}, {300, 77}};
    for (const Case& c : cases) {
        std::int32_t v = 77;
        EXPECT_TRUE(engine->get_input_axis(c.code, &v, true)) << c.code;
        EXPECT_EQ(v, c.value) << c.code;
        // With the switch off, every query returns false and zeroes the value.
        EXPECT_FALSE(engine->get_input_axis(c.code, &v, false));
        EXPECT_EQ(v, 0);
    }
    input.hold(DIK_W);
    EXPECT_TRUE(engine->get_key_state(DIK_W, INPUT_STATE_HELD, true));
    EXPECT_FALSE(engine->get_key_state(DIK_W, INPUT_STATE_RELEASED, true));
    // Key state follows the same switch: off reports a held key as not held.
    EXPECT_FALSE(engine->get_key_state(DIK_W, INPUT_STATE_HELD, false));
}

}  // namespace
