/*
 * Runs a floor switch. Init phase 1 puts the button on a vertical slider, and MSG_LEVEL_START
 * reads the mode, the start state and the target. Each update pushes the button up, judges it
 * pressed from its height over the base, and reports changes to the targets. reset restores the
 * start state and asks for one silent report.
 */
#include "game/actors/switch_actor.h"

#include <cmath>
#include <string>

#include "game/actors/actor_types.h"
#include "game/mesh_subset_tint.h"
#include "game/player.h"
#include "game/player_state.h"
#include "kernel/interfaces.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"
#include "scene/object_parts.h"

void Switch::init(std::uint32_t phase) {
    if (phase != 1) return;
    if (const auto button = find_part(ACTOR_SWITCH_BUTTON); button && physic() != nullptr) {
        const Vector3 up{0.0f, 1.0f, 0.0f};
        // The button slides on world y with travel and 0 as its limits; the freezes that follow
        // leave that slide as its only motion.
        physic()->create_slider(&up, travel, 0.0f, *button, 0, false);
        physic()->set_frozen_position_x(*button, true);
        physic()->set_frozen_position_z(*button, true);
        physic()->set_frozen_rotation_x(*button, true);
        physic()->set_frozen_rotation_y(*button, true);
        physic()->set_frozen_rotation_z(*button, true);
    }
    tint(SWITCH_OFF_TINT);
}

void Switch::tint(const float colour[4]) {
    // set_subset_colour checks that model 0 has a material 0.
    set_subset_colour(mesh(), colour[0], colour[1], colour[2], colour[3], 0, 0);
}

void Switch::reset(std::uint32_t) {
    // last_state is left alone, so when the restored state differs from it the next update counts
    // a change, with sound and tint, instead of a silent resend.
    state = start_state;
    resend = true;
}

std::uint32_t Switch::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START) return RESULT_OK;
    if (has_property("active_on_startup")) {
        read_bool("active_on_startup", &start_state);
        state = start_state;
    }
    std::string command;
    read_string("command", &command);
    if (command == "toggle") toggle = true;
    std::int32_t id = 0;
    read_integer("object_to_activate", &id);
    // An id of 0 or less means no target, and the switch never adds itself.
    if (id > 0 && g_engine != nullptr) {
        if (EngineObject* target = g_engine->find_object(static_cast<std::uint16_t>(id));
            target != nullptr && target != this)
            targets.push_back(target);
    }
    return RESULT_OK;
}

void Switch::tell_targets(bool on) {
    for (EngineObject* target : targets) target->on_message(on ? MSG_ACTIVATE : MSG_DEACTIVATE, 0);
}

void Switch::update(float) {
    if (Actor* ball = player_actor(); ball != nullptr && parts != nullptr) {
        const float d = vector3_length(vector3_sub(part_position(0), position_of(ball->parts, 0)));
        Player* player = dynamic_cast<Player*>(ball);
        if (d < SWITCH_TUTORIAL_DISTANCE && player != nullptr)
            player->show_tutorial_page(TUTORIAL_SWITCH);
    }
    const auto button = find_part(ACTOR_SWITCH_BUTTON);
    if (button && physic() != nullptr) {
        const Vector3 lift{0.0f, spring, 0.0f};
        physic()->add_force(&lift, *button);
    }
    // The height is judged only while something is within SWITCH_NEAR of part 0; otherwise the
    // state holds as it was.
    if (look_near_part(SWITCH_NEAR, 0) > 0) {
        rewind_query_results();
        const auto base = find_part(ACTOR_SWITCH);
        const float button_y = button ? part_position(*button).y : 0.0f;
        const float base_y = base ? part_position(*base).y : 0.0f;
        // Momentary: a gap of 0.001 is on and 0.003 is off. Toggle: a gap under 0.002 flips the
        // state once and disarms; only a gap of 0.0025 or more arms it again, so 0.0022 changes
        // nothing. armed starts false, so the first press counts only after the button has been
        // seen up.
        const float d = std::fabs(button_y - base_y);
        if (!toggle) {
            state = d < SWITCH_PRESSED;
        } else if (d < SWITCH_PRESSED && armed) {
            state = !state;
            armed = false;
        } else if (d >= SWITCH_RELEASED) {
            armed = true;
        }
    }
    if (state != last_state) {
        play_sound(state ? "SWITCH_ON" : "SWITCH_OFF", false);
        tell_targets(state);
        tint(state ? SWITCH_ON_TINT : SWITCH_OFF_TINT);
    } else if (resend) {
        tell_targets(state);
    }
    resend = false;
    last_state = state;
}
