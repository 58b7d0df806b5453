#pragma once
// Recording stand-ins for the render, platform and input modules.

#include <string>
#include <vector>

#include "input/input_code.h"
#include "input/input_interface.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"

namespace fakes {

class RecordingRender : public RenderInterface {
public:
    std::uint32_t set_screen_mode(int mode, bool) override {
        modes.push_back(mode);
        return RESULT_OK;
    }
    std::uint32_t add_text_panel(TextPanel* panel) override {
        panels.push_back(panel);
        return RESULT_OK;
    }
    void set_sky_box(SkyBoxHandle*) override {}
    std::vector<int> modes;
    std::vector<TextPanel*> panels;
};

class FixedPlatform : public PlatformInterface {
public:
    bool is_fullscreen() override { return fullscreen; }
    bool fullscreen = false;
};

// Keys and axes set by the test; every other code reads as idle.
class ScriptedInput : public InputInterface {
public:
    bool test_state(std::uint32_t code, std::uint32_t mask) override {
        return code < INPUT_CODE_COUNT && (states[code] & mask) != 0;
    }
    std::int32_t get_mouse_dx() override { return dx; }
    std::int32_t get_mouse_dy() override { return dy; }
    std::int32_t get_mouse_wheel() override { return wheel; }
    std::int32_t get_joystick_x() override { return joy_x; }
    std::int32_t get_joystick_y() override { return joy_y; }
    void get_typed_line(std::string* out) override { *out = finished; }

    void hold(std::uint32_t code, bool down = true) { states[code] = down ? INPUT_STATE_HELD : 0; }

    std::uint32_t states[INPUT_CODE_COUNT] = {};
    std::int32_t dx = 0, dy = 0, wheel = 0, joy_x = 0, joy_y = 0;
    std::string finished;
};

}  // namespace fakes
