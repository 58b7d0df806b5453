/*
 * Runs the magnet: messages switch it on and off and keep its five particle effects in step with
 * that state. While it is on, each update pulls every nearby magnetic part toward the nearest of
 * five points around its head. The pull weakens with distance and is scaled by the part's type. A
 * part that comes very close is stopped there, and a metal-ball player held near the head loses
 * its controls until the hold timer runs out and the ball is reset.
 */
#include "game/actors/magnet.h"

#include "game/actors/actor_types.h"
#include "game/looping_machine_sound.h"
#include "game/player.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/query_hit.h"

// Unknown types get the full pull, including type 0, which a hit with no owner gets. The
// cannonballs and the power ball get only a share of it.
float magnet_strength_factor(std::uint32_t type_id) {
    switch (type_id) {
        case ACTOR_CANNONBALL_LARGE:
            return 0.3f;
        case ACTOR_CANNONBALL_MEDIUM:
            return 0.2f;
        case ACTOR_CANNONBALL_SMALL:
            return 0.1f;
        case ACTOR_POWER_BALL:
            return 0.1f;
        default:
            return 1.0f;
    }
}

void Magnet::init(std::uint32_t phase) {
    // The effects and the sound loop are set up only in phase 1, so update depends on that phase
    // having run.
    if (phase != 1) return;
    for (int k = 0; k < 5; ++k) effects[k].setup(parts, MAGNET_EFFECTS[k], 0.5f);
    fetch_loop(&g_magnet_loop, "MAGNET_PULL");
}

void Magnet::command_effects(std::uint32_t command) {
    for (EffectHandle& effect : effects) effect.command(command);
}

void Magnet::reset(std::uint32_t) {
    active = active_on_startup;
    // Effects emit from their creation, so they must be told to follow the
    // state whenever it is set, or an off magnet shows its field.
    command_effects(active ? EFFECT_COMMAND_START : EFFECT_COMMAND_STOP);
}

std::uint32_t Magnet::on_message(std::uint32_t message, std::uint32_t) {
    switch (message) {
        case MSG_LEVEL_START:
            read_bool("active_on_startup", &active_on_startup);
            active = active_on_startup;
            command_effects(active ? EFFECT_COMMAND_START : EFFECT_COMMAND_STOP);
            break;
        case MSG_ACTIVATE:
            command_effects(EFFECT_COMMAND_START);
            active = true;
            break;
        case MSG_DEACTIVATE:
            command_effects(EFFECT_COMMAND_STOP);
            active = false;
            break;
        default:
            break;
    }
    return RESULT_OK;
}

void Magnet::update(float dt) {
    // Effects are applied every frame, whether the magnet is on or off, so they keep following the
    // last start or stop command.
    for (EffectHandle& effect : effects) effect.apply(parts);
    if (!active) return;
    offer_loop(&g_magnet_loop);
    // No part lies within the query radius, so there is nothing to pull.
    if (look_near_part(MAGNET_QUERY_RADIUS, 0) == 0) return;

    const std::optional<std::uint32_t> head = find_part(ACTOR_MAGNET);
    // Without a head part the five points sit around the world origin.
    const Vector3 h = head ? part_position(*head) : Vector3{};
    Vector3 points[5];
    for (int k = 0; k < 5; ++k) points[k] = vector3_add(h, MAGNET_POINT_OFFSETS[k]);

    for_each_hit([&](const QueryHit& hit) {
        ObjectParts* other = hit.parts;
        if (other == nullptr) return true;
        const std::uint32_t i = hit.part_index;
        PhysicBody* body = body_of(other, i);
        EngineObject* owner = other->owner;
        const std::uint32_t type = owner != nullptr ? owner->get_type(i) : 0;
        const float strength = MAGNET_STRENGTH * magnet_strength_factor(type);
        const Vector3 r = position_of(other, i);

        Vector3 pull[5];
        // best starts far above any reach, so some point is always chosen. Only a point within
        // reach gets a scaled pull, and the chosen one is within reach whenever best passes the
        // check below. Example: at d = 2 with full strength, fall = 0.6, so the pull is 0.36 × 160
        // = 57.6; at d = 5 it drops to 0.
        float best = 1000.0f;
        int chosen = 0;
        for (int k = 0; k < 5; ++k) {
            const Vector3 v = vector3_sub(points[k], r);
            const float d = vector3_length(v);
            pull[k] = v;
            if (d <= MAGNET_REACH) {
                const float fall = 1.0f - 0.2f * d;
                pull[k] = vector3_mul_scalar(vector3_normalize(v), fall * fall * strength);
            }
            if (d < best) {
                best = d;
                chosen = k;
            }
        }
        if (!(best < MAGNET_REACH) || body == nullptr || body->is_magnetic == 0) return true;
        if (other->physic != nullptr) other->physic->add_force(&pull[chosen], i);

        auto* actor = dynamic_cast<Actor*>(owner);
        if (actor != nullptr && actor->is_player() && best < MAGNET_HOLD_DISTANCE &&
            type == ACTOR_METAL_BALL) {
            // hold_timer is not cleared when the ball moves off, so the hold time adds up over
            // separate visits.
            hold_timer += dt;
            Player* ball = dynamic_cast<Player*>(actor);
            if (ball != nullptr) ball->set_controls_enabled(false);
            if (hold_timer > MAGNET_HOLD_SECONDS) {
                hold_timer = 0.0f;
                if (ball != nullptr) ball->set_controls_enabled(true);
                // The respawn restarts the level, this magnet and the hit
                // objects included: the remaining hits are stale.
                actor->reset(0);
                return false;
            }
        }
        // Within the stop distance the part's velocity is zeroed every frame, so it stays parked
        // at the point while the force keeps pressing it there.
        if (best < MAGNET_STOP_DISTANCE && other->physic != nullptr) {
            const Vector3 zero{};
            // The body of the hit part, not the object's first body.
            other->physic->set_linear_velocity(&zero, i);
        }
        return true;
    });
}
