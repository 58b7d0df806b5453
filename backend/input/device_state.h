#pragma once

#include <cstddef>
#include <cstdint>

namespace input {

// What a device read returns, in the shapes the input module folds into its code
// table. A set high bit (0x80) in a key or button byte means down.

constexpr std::size_t KEYBOARD_KEY_COUNT = 256;

struct MouseState {
    std::int32_t x = 0;      // motion since the last read
    std::int32_t y = 0;
    std::int32_t z = 0;      // wheel, WHEEL_DELTA (120) per notch, away from the user positive
    std::uint8_t buttons[4] = {};  // left, right, middle, first extra
};

constexpr std::size_t JOYSTICK_AXIS_COUNT = 6;
constexpr std::size_t JOYSTICK_BUTTON_COUNT = 32;

struct JoystickState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t rx = 0;
    std::int32_t ry = 0;
    std::int32_t rz = 0;
    std::uint8_t buttons[JOYSTICK_BUTTON_COUNT] = {};
};

// Results of device calls.
enum class Result {
    ok,
    not_acquired,  // the device is not acquired, or the game window lost the focus
    input_lost,    // the device went away (a joystick unplugged)
    invalid,       // a bad argument
};

}  // namespace input
