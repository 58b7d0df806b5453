#pragma once
// The controllers' view of the input: held keys and axes through the engine's
// queries, nothing when there is no engine.

#include <cstdint>

#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "scene/engine_interface.h"

inline bool key_held(std::uint32_t code, bool enabled) {
    return g_engine != nullptr && g_engine->get_key_state(code, INPUT_STATE_HELD, enabled);
}

inline bool any_held(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool enabled) {
    return key_held(a, enabled) || key_held(b, enabled) || key_held(c, enabled);
}

inline std::int32_t axis_value(std::uint32_t code, bool enabled) {
    std::int32_t value = 0;
    if (g_engine != nullptr) g_engine->get_input_axis(code, &value, enabled);
    return value;
}

inline constexpr std::uint32_t joystick_button(std::uint32_t n) {
    return INPUT_JOYSTICK_BUTTON_0 + n;
}
