// Console lines, engine messages, tasks and the input queries.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "game/target_interface.h"
#include "input/input_code.h"
#include "input/input_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/game_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "physic/physic_interface.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "scene/console_command.h"
#include "scene/engine_interface.h"
#include "scene/hud_task.h"
#include "scene/physic_material.h"

namespace {

// Reads a level number as atoi does (leading blanks and a sign, 0 without
// digits), but clamps out-of-range values instead of overflowing.
std::int32_t read_number(const std::string& text) {
    // strtol saturates at LONG_MIN or LONG_MAX on overflow; the clamps then bring a wider long
    // into int range, so "99999999999" gives INT_MAX.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Maps each debug command to the Repository variable it switches; every other id has none.
const char* debug_variable(std::uint32_t id) {
    switch (id) {
        case COMMAND_DEBUG_PHYSIC:
            return "Debug - Physic";
        case COMMAND_DEBUG_RENDER:
            return "Debug - Render";
        case COMMAND_PAUSE_PHYSIC:
            return "Debug - Pause Physic";
        default:
            return nullptr;
    }
}

}  // namespace

std::uint32_t EngineInterface::execute_command(const std::string& line) {
    if (line.empty()) return RESULT_FAIL;
    // Rows are tried in table order and the first match wins, so a line naming two commands runs
    // only the earlier row.
    for (const ConsoleCommand& row : console_command_table) {
        const std::string alias = row.alias;
        const std::string name = row.name;
        std::size_t at = std::string::npos;
        std::size_t length = 0;
        // Found anywhere in the line, the alias first.
        if (!alias.empty()) {
            at = line.find(alias);
            length = alias.size();
        }
        if (at == std::string::npos && !name.empty()) {
            at = line.find(name);
            length = name.size();
        }
        if (at == std::string::npos) continue;
        // The argument is the whole rest of the line, blanks included: "ll 3" gives "3", while "dp
        // on " fails the exact on/off test below.
        const std::string argument = line.substr(at + length);
        switch (row.id) {
            case COMMAND_FULLSCREEN:
            case COMMAND_WINDOWED:
                post_message(static_cast<int>(row.id));
                break;
            case COMMAND_LOAD_LEVEL:
                // The signed number goes through the cast and back: "ll -1" posts 0xFFFFFFFF,
                // which post_message turns into -1 again, and "ll x" loads level 0.
                post_message(static_cast<int>(row.id),
                             static_cast<std::uint32_t>(read_number(argument)));
                break;
            case COMMAND_DEBUG_PHYSIC:
            case COMMAND_DEBUG_RENDER:
            case COMMAND_PAUSE_PHYSIC:
                // Any argument other than on or off is ignored, yet the line still counts as
                // handled.
                if (repository != nullptr && (argument == "on" || argument == "off"))
                    repository->set_bool(debug_variable(row.id), argument == "on");
                break;
            default:
                break;
        }
        // A matched row answers OK even when its message fails or its argument was rejected.
        return RESULT_OK;
    }
    return RESULT_FAIL;
}

std::uint32_t EngineInterface::post_message(int id, std::uint32_t arg) {
    switch (id) {
        case COMMAND_CREATE_MATERIAL: {
            auto it = id_to_record.find(arg);
            auto* material =
                it != id_to_record.end() ? dynamic_cast<PhysicMaterial*>(it->second) : nullptr;
            // A material is created only when it is registered under that id and its index is
            // still 0.
            if (material == nullptr || material->material_index != 0 || g_physic == nullptr)
                return RESULT_FAIL;
            g_physic->create_material(material);
            return RESULT_OK;
        }
        case COMMAND_FULLSCREEN:
            // Asks for full screen only when the platform reports windowed, so repeating the
            // command does nothing.
            if (g_platform != nullptr && g_render != nullptr && !g_platform->is_fullscreen())
                g_render->set_screen_mode(1, true);
            break;
        case COMMAND_WINDOWED:
            if (g_platform != nullptr && g_render != nullptr && g_platform->is_fullscreen())
                g_render->set_screen_mode(2, true);
            break;
        case COMMAND_TOGGLE_CONSOLE:
            if (hud != nullptr) hud->set_active(!hud->is_active());
            break;
        case COMMAND_LOAD_LEVEL:
            if (g_target != nullptr) g_target->load_level(static_cast<std::int32_t>(arg));
            break;
        default:
            break;
    }
    // Every case except material creation answers RESULT_FAIL, even after it has acted.
    return RESULT_FAIL;
}

GuiPanel* EngineInterface::get_text_panel() { return gui_panel.get(); }

std::uint32_t EngineInterface::activate_task(std::uint32_t type_id) {
    return g_game != nullptr ? g_game->activate_task(type_id) : RESULT_FAIL;
}

bool EngineInterface::get_key_state(std::uint32_t key, std::uint32_t mask, bool enabled) {
    // With input switched off, every key reads as not held.
    if (!enabled || g_input == nullptr) return false;
    return g_input->test_state(key, mask);
}

bool EngineInterface::get_input_axis(std::uint32_t code, std::int32_t* out, bool enabled) {
    // Switched-off input reports a zero axis and false; switched-on input answers true even when
    // out stays unchanged, as for an unknown code or a missing input system.
    if (!enabled) {
        if (out != nullptr) *out = 0;
        return false;
    }
    if (out == nullptr || g_input == nullptr) return true;
    switch (code) {
        case AXIS_MOUSE_X:
            *out = g_input->get_mouse_dx();
            break;
        case AXIS_MOUSE_Y:
            *out = g_input->get_mouse_dy();
            break;
        case AXIS_MOUSE_WHEEL:
            *out = g_input->get_mouse_wheel();
            break;
        case AXIS_JOYSTICK_X:
            *out = g_input->get_joystick_x();
            break;
        case AXIS_JOYSTICK_Y:
            *out = g_input->get_joystick_y();
            break;
        default:
            break;
    }
    return true;
}
