#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backend/input/device_state.h"
#include "input/input_code.h"
#include "kernel/module_interface.h"

class Kernel;

namespace input {
class Context;
class Keyboard;
class Mouse;
class Joystick;
}  // namespace input

// The input module: once a frame it reads the keyboard, the mouse and the first
// joystick and folds them into one table of states indexed by InputCode, so a key,
// a mouse button and a joystick button are asked about the same way. It also keeps
// the cursor in the game window and edits a line of typed text for the console.
//
// `window` is the platform's handle of the game window; the input layer follows
// whatever SDL window has the focus, so only its being null or not matters.
class InputInterface : public ModuleInterface {
public:
    InputInterface();
    ~InputInterface() override;

    // Releases the devices.
    std::uint32_t release() override;

    virtual std::uint32_t init(Kernel* kernel, void* window, bool keyboard, bool mouse,
                               bool joystick);

    virtual void update_keyboard();
    virtual bool is_key_held(std::uint8_t code);
    virtual bool is_key_releasing(std::uint8_t code);
    virtual bool is_key_released(std::uint8_t code);
    virtual void get_typed_line(std::string* out);

    virtual void update_mouse();
    virtual bool is_left_button_held();
    virtual bool is_left_button_releasing();
    virtual bool is_left_button_released();
    virtual bool is_middle_button_held();
    virtual bool is_middle_button_releasing();
    virtual bool is_middle_button_released();
    virtual bool is_right_button_held();
    virtual bool is_right_button_releasing();
    virtual bool is_right_button_released();
    virtual std::int32_t get_mouse_dx();
    virtual std::int32_t get_mouse_dy();
    virtual std::int32_t get_mouse_wheel();
    virtual std::int32_t get_cursor_x();
    virtual std::int32_t get_cursor_y();

    virtual void update_joystick();
    virtual bool is_joystick_button_down(std::uint32_t button);
    virtual bool is_joystick_button_up(std::uint32_t button);
    virtual std::int32_t get_joystick_x();
    virtual std::int32_t get_joystick_y();

    virtual bool test_state(std::uint32_t code, std::uint32_t mask);

    std::uint32_t release_devices();

    // The line being typed; the Repository's "Input - Keyboard Typed String" points here.
    const std::string& get_typed_string() const { return typed_line; }

private:
    bool state_has(std::uint32_t code, std::uint32_t bit) const;
    void typed_line_step(std::uint32_t code);

    bool line_ready = false;
    std::string typed_line;
    std::string finished_line;
    std::uint32_t states[INPUT_CODE_COUNT] = {};
    void* window = nullptr;
    std::unique_ptr<input::Context> direct_input;
    std::unique_ptr<input::Keyboard> keyboard;
    std::unique_ptr<input::Mouse> mouse;
    std::unique_ptr<input::Joystick> joystick;
    input::MouseState mouse_state;
    input::JoystickState joystick_state;
    std::uint8_t raw_keys[input::KEYBOARD_KEY_COUNT] = {};
    std::int32_t cursor_x = 0;
    std::int32_t cursor_y = 0;
    std::int32_t previous_cursor_x = 0;
    std::int32_t previous_cursor_y = 0;
};
