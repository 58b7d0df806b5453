/*
 * Reads the keyboard, mouse and joystick through a backend input context and writes each into one
 * states table, indexed by the input_code.h codes, where callers test state bits. init must run
 * before the updates because it creates the context and the devices. release_devices and the
 * destructor give them up. The keyboard pass also builds a typed line from released keys. When a
 * device read fails, the device is reacquired and its state for that update is zeroed.
 */
#include "input/input_interface.h"

#include <cstring>

#include "backend/input/devices.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/results.h"

namespace {

// The high bit of a raw key or button byte means down.
constexpr std::uint8_t DOWN = 0x80;
constexpr std::uint32_t KEY_CODE_COUNT = 0x100;
constexpr std::uint32_t KEY_RETURN = 0x1C;
constexpr std::uint32_t KEY_BACK = 0x0E;
constexpr std::uint32_t KEY_LEFT_CONTROL = 0x1D;
// The dead zone goes to axes 0 and 1 only; the range goes to every axis.
constexpr std::int32_t JOYSTICK_DEAD_ZONE = 1500;
constexpr std::int32_t JOYSTICK_RANGE = 1000;

// The digit row, the three letter rows and the space bar type characters.
bool is_typing_key(std::uint32_t code) {
    // These ranges are DIK_1–DIK_0, Q–P, A–L, Z–M and SPACE.
    return (code >= 0x02 && code <= 0x0B) || (code >= 0x10 && code <= 0x19) ||
           (code >= 0x1E && code <= 0x26) || (code >= 0x2C && code <= 0x32) || code == 0x39;
}

}  // namespace

InputInterface::InputInterface() = default;

// The devices go first, then the context that created them.
InputInterface::~InputInterface() {
    release_devices();
    direct_input.reset();
}

std::uint32_t InputInterface::release() { return release_devices(); }

// Each device is unacquired before it is dropped. The null checks make repeat calls, and calls
// before init, do nothing.
std::uint32_t InputInterface::release_devices() {
    if (keyboard) {
        keyboard->unacquire();
        keyboard.reset();
    }
    if (mouse) {
        mouse->unacquire();
        mouse.reset();
    }
    if (joystick) {
        joystick->unacquire();
        joystick.reset();
    }
    return RESULT_OK;
}

std::uint32_t InputInterface::init(Kernel* kernel, void* game_window, bool want_keyboard,
                                   bool want_mouse, bool want_joystick) {
    if (kernel != nullptr) {
        bind_interfaces(kernel);
    }
    window = game_window;
    if (g_repository != nullptr) {
        // The repository holds a pointer to the partial line as it is being typed; finished lines
        // come through get_typed_line.
        g_repository->set_pointer("Input - Keyboard Typed String", &typed_line);
    }

    // Clearing the old devices first lets a second init replace them.
    release_devices();
    direct_input = input::Context::create();
    if (!direct_input) {
        throw morvel::trace::error("%s", "FAILD to create Direct Input");
    }

    if (want_keyboard) {
        keyboard = direct_input->create_keyboard();
        keyboard->acquire();
    }
    if (want_mouse) {
        mouse = direct_input->create_mouse();
        mouse->acquire();
    }
    if (want_joystick) {
        joystick = direct_input->create_first_joystick();
        if (joystick) {
            joystick->set_dead_zone(0, JOYSTICK_DEAD_ZONE);
            joystick->set_dead_zone(1, JOYSTICK_DEAD_ZONE);
            // The range is set axis by axis, and the first axis that refuses stops the loop for
            // the rest.
            for (std::uint32_t axis = 0; axis < joystick->axis_count(); ++axis) {
                if (joystick->set_range(axis, -JOYSTICK_RANGE, JOYSTICK_RANGE) != input::Result::ok) {
                    break;
                }
            }
        }
    }
    return RESULT_OK;
}

void InputInterface::update_keyboard() {
    if (!keyboard) {
        return;
    }
    if (keyboard->get_state(raw_keys) != input::Result::ok) {
        keyboard->acquire();
        // A read that fails (the window lost the focus) counts every key as up,
        // so nothing held at that moment stays held.
        std::memset(raw_keys, 0, sizeof(raw_keys));
    }
    // A line finished on the last update still reads "\n"; clearing it now means "\n" lasts
    // exactly one update.
    if (line_ready) {
        line_ready = false;
        typed_line.clear();
    }
    // A key that goes up moves HELD to RELEASING to RELEASED in this same pass. On the next update
    // it goes from RELEASED to 0 and is typed. So RELEASED lasts one update, and typing lags the
    // release by one update.
    for (std::uint32_t code = 0; code < KEY_CODE_COUNT; ++code) {
        bool down = (raw_keys[code] & DOWN) != 0;
        std::uint32_t& state = states[code];
        if (down) {
            state = INPUT_STATE_HELD;
        }
        if (state == INPUT_STATE_HELD && !down) {
            state = INPUT_STATE_RELEASING;
        }
        if (state == INPUT_STATE_RELEASING) {
            state = INPUT_STATE_RELEASED;
        } else if (state == INPUT_STATE_RELEASED) {
            state = 0;
            if (states[KEY_LEFT_CONTROL] == 0) {
                typed_line_step(code);
            }
        }
    }
}

void InputInterface::typed_line_step(std::uint32_t code) {
    if (code == KEY_RETURN) {
        finished_line = typed_line;
        line_ready = true;
        // The console takes a line that reads "\n" as the sign that one was finished.
        typed_line = "\n";
    } else if (is_typing_key(code)) {
        // The backend gets the whole raw key array along with the code; a result of 0 means there
        // is nothing to type.
        std::uint8_t character =
            direct_input ? direct_input->layout_char(static_cast<std::uint8_t>(code), raw_keys) : 0;
        if (character != 0) {
            typed_line.push_back(static_cast<char>(character));
        }
    } else if (code == KEY_BACK && !typed_line.empty()) {
        typed_line.pop_back();
    }
}

bool InputInterface::state_has(std::uint32_t code, std::uint32_t bit) const {
    // Codes of 512 or more answer false instead of reading past the table.
    return code < INPUT_CODE_COUNT && (states[code] & bit) != 0;
}

bool InputInterface::is_key_held(std::uint8_t code) { return state_has(code, INPUT_STATE_HELD); }
bool InputInterface::is_key_releasing(std::uint8_t code) {
    return state_has(code, INPUT_STATE_RELEASING);
}
bool InputInterface::is_key_released(std::uint8_t code) {
    return state_has(code, INPUT_STATE_RELEASED);
}

void InputInterface::get_typed_line(std::string* out) {
    if (out != nullptr) {
        *out = finished_line;
    }
}

void InputInterface::update_mouse() {
    if (mouse) {
        if (mouse->get_state(mouse_state) != input::Result::ok) {
            mouse->acquire();
            // A failed read moves nothing and holds no button, rather than
            // repeating the last motion every frame.
            mouse_state = input::MouseState{};
        }
        // Device buttons 0, 1 and 2 are left, right and middle.
        static constexpr std::uint32_t BUTTON_CODES[3] = {INPUT_MOUSE_LEFT, INPUT_MOUSE_RIGHT,
                                                          INPUT_MOUSE_MIDDLE};
        // Unlike keys, a mouse button steps through one state per update after it is let go:
        // RELEASING, then RELEASED, then 0.
        for (int button = 0; button < 3; ++button) {
            std::uint32_t& state = states[BUTTON_CODES[button]];
            if ((mouse_state.buttons[button] & DOWN) != 0) {
                state = INPUT_STATE_HELD;
            } else if (state == INPUT_STATE_HELD) {
                state = INPUT_STATE_RELEASING;
            } else if (state == INPUT_STATE_RELEASING) {
                state = INPUT_STATE_RELEASED;
            } else {
                state = 0;
            }
        }
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
    // With no cursor reading, the cursor and the moved states keep their last values.
    if (!direct_input || !direct_input->get_cursor(x, y)) {
        return;
    }
    cursor_x = x;
    cursor_y = y;
    states[INPUT_MOUSE_MOVED] = 0;
    states[INPUT_MOUSE_MOVED_X] = 0;
    states[INPUT_MOUSE_MOVED_Y] = 0;
    // For example, moving from (100,50) to (104,50) sets MOVED and MOVED_X, and then to (105,52)
    // sets MOVED only.
    bool moved_x = cursor_x != previous_cursor_x;
    bool moved_y = cursor_y != previous_cursor_y;
    if (moved_x || moved_y) {
        states[INPUT_MOUSE_MOVED] = INPUT_STATE_MOVED;
        if (moved_x && !moved_y) {
            states[INPUT_MOUSE_MOVED_X] = INPUT_STATE_MOVED;
        } else if (moved_y && !moved_x) {
            states[INPUT_MOUSE_MOVED_Y] = INPUT_STATE_MOVED;
        }
    }
    previous_cursor_x = cursor_x;
    previous_cursor_y = cursor_y;
}

bool InputInterface::is_left_button_held() { return state_has(INPUT_MOUSE_LEFT, INPUT_STATE_HELD); }
bool InputInterface::is_left_button_releasing() {
    return state_has(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASING);
}
bool InputInterface::is_left_button_released() {
    return state_has(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASED);
}
bool InputInterface::is_middle_button_held() {
    return state_has(INPUT_MOUSE_MIDDLE, INPUT_STATE_HELD);
}
bool InputInterface::is_middle_button_releasing() {
    return state_has(INPUT_MOUSE_MIDDLE, INPUT_STATE_RELEASING);
}
bool InputInterface::is_middle_button_released() {
    return state_has(INPUT_MOUSE_MIDDLE, INPUT_STATE_RELEASED);
}
bool InputInterface::is_right_button_held() {
    return state_has(INPUT_MOUSE_RIGHT, INPUT_STATE_HELD);
}
bool InputInterface::is_right_button_releasing() {
    return state_has(INPUT_MOUSE_RIGHT, INPUT_STATE_RELEASING);
}
bool InputInterface::is_right_button_released() {
    return state_has(INPUT_MOUSE_RIGHT, INPUT_STATE_RELEASED);
}

// These give the motion from the last mouse read; they are zero after a failed read.
std::int32_t InputInterface::get_mouse_dx() { return mouse_state.x; }
std::int32_t InputInterface::get_mouse_dy() { return mouse_state.y; }
std::int32_t InputInterface::get_mouse_wheel() { return mouse_state.z; }
std::int32_t InputInterface::get_cursor_x() { return cursor_x; }
std::int32_t InputInterface::get_cursor_y() { return cursor_y; }

void InputInterface::update_joystick() {
    if (!joystick) {
        return;
    }
    if (joystick->poll() != input::Result::ok) {
        joystick->acquire();
    }
    // Clearing first means a failed read leaves zeroed axes and no buttons.
    joystick_state = input::JoystickState{};
    if (joystick->get_state(joystick_state) != input::Result::ok) {
        joystick->acquire();
    }
    // Every update writes HELD or RELEASING, so a RELEASED test on a joystick code is never true.
    for (std::uint32_t button = 0; button < INPUT_JOYSTICK_BUTTON_COUNT; ++button) {
        states[INPUT_JOYSTICK_BUTTON_0 + button] =
            joystick_state.buttons[button] != 0 ? INPUT_STATE_HELD : INPUT_STATE_RELEASING;
    }
}

bool InputInterface::is_joystick_button_down(std::uint32_t button) {
    // This reads the raw high bit, not the states table, and is bounded by the backend's own
    // button count.
    return button < input::JOYSTICK_BUTTON_COUNT && (joystick_state.buttons[button] & DOWN) != 0;
}

bool InputInterface::is_joystick_button_up(std::uint32_t button) {
    return !is_joystick_button_down(button);
}

std::int32_t InputInterface::get_joystick_x() { return joystick_state.x; }
std::int32_t InputInterface::get_joystick_y() { return joystick_state.y; }

bool InputInterface::test_state(std::uint32_t code, std::uint32_t mask) {
    // Same bound as state_has, but the mask may combine bits.
    return code < INPUT_CODE_COUNT && (states[code] & mask) != 0;
}
