// What a charge does while it lasts: the air ball swells, turns translucent
// and floats, then shrinks back; the power ball glows and, with a boost
// charge, shoots off when the space key is held, then fades back.

#include <algorithm>

#include "game/mesh_subset_tint.h"
#include "game/player.h"
#include "game/target_interface.h"
#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "scene/camera.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

// Grow and shrink last equally long, so inflation rises by 0.15 × 3 = 0.45 and falls by the same
// amount; from 1.0 it peaks near 1.45 before being set back to exactly 1.0.
constexpr float INFLATE_RATE = 0.15f;  // size a second
constexpr float INFLATE_GROW_SECONDS = 3.0f;
constexpr float INFLATE_HOLD_SECONDS = 1.5f;
constexpr float INFLATE_SHRINK_SECONDS = 3.0f;
constexpr float AIR_LIFT_MAX = 0.63f;  // just under the air ball's weight
constexpr float BOOST_SPEED = 8.0f;
constexpr float BOOST_SPENT = 10.0f;  // the charge timer's mark of a fired boost
constexpr float GLOW_MAX = 10.0f;
constexpr float GLOW_FADE_RATE = 1.2f;

}  // namespace

// An air charge wins when both flags are set.
void Player::update_charge_effects(float dt) {
    if (air_charged)
        update_air_charge(dt);
    else if (power_charged)
        update_power_charge(dt);
}

void Player::update_air_charge(float dt) {
    PhysicObject* body = parts != nullptr ? parts->physic : nullptr;
    MeshPart* mesh = parts != nullptr ? parts->mesh : nullptr;
    // Phases run grow, hold, shrink, idle; charge_timer restarts at 0 on each change, so each
    // phase measures its own time.
    switch (inflate_phase) {
        case INFLATE_GROW:
            inflation += INFLATE_RATE * dt;
            charge_timer += dt;
            // Damping 3 is applied on each grow frame and given back as 0.1 only when the shrink
            // ends.
            if (body != nullptr) body->set_angular_damping(3.0f, 0);
            if (charge_timer >= INFLATE_GROW_SECONDS) {
                inflate_phase = INFLATE_HOLD;
                charge_timer = 0.0f;
            }
            break;
        case INFLATE_HOLD:
            charge_timer += dt;
            if (charge_timer >= INFLATE_HOLD_SECONDS) {
                inflate_phase = INFLATE_SHRINK;
                charge_timer = 0.0f;
            }
            break;
        case INFLATE_SHRINK:
            charge_timer += dt;
            inflation -= INFLATE_RATE * dt;
            if (charge_timer >= INFLATE_SHRINK_SECONDS) {
                // The end resets inflation, colour and scale outright rather than relying on the
                // shrink to land on 1.0, and clearing air_charged stops these calls.
                inflate_phase = INFLATE_IDLE;
                charge_timer = 0.0f;
                colour_r = colour_g = colour_b = 1.0f;
                inflation = 1.0f;
                set_subset_colour(mesh, 1.0f, 1.0f, 1.0f, 1.0f, 0, 1);
                if (parts != nullptr && parts->part_count > 0 && !parts->part_scales.empty())
                    parts->part_scales[0] = 1.0f;
                if (body != nullptr) body->set_angular_damping(0.1f, 0);
                air_charged = false;
            }
            break;
        default:
            break;
    }

    // Alphas fade as the ball swells: at inflation 1.0 the skin is 0.78 and the core 1.0; at 1.45
    // the skin is 0.285 and the core about 0.57. Only the floor at 0 is clamped.
    const float skin = std::max(0.0f, 1.0f - (inflation - 0.8f) * 1.1f);
    const float core = std::max(0.0f, 1.0f - (inflation - 1.0f) * 0.95f);
    set_subset_colour(mesh, 1.0f, 1.0f, 1.0f, skin, 0, 0);
    set_subset_colour(mesh, 1.0f, 1.0f, 1.0f, core, 0, 1);

    // Outside the shrink, lift is 1.2 or more for any inflation of 1.0 or above, so it sits at the
    // 0.63 cap. In the shrink, inflation 1.45 gives 0.67, capped to 0.63, and 1.0 gives 0.4, so
    // the ball sinks as it shrinks.
    float lift = 1.0f + 0.2f * inflation;
    if (inflate_phase == INFLATE_SHRINK) lift = 0.7f - std::min(0.6f * (1.5f - inflation), 1.0f);
    if (lift < 0.0f) lift = 0.0f;
    if (lift >= AIR_LIFT_MAX) lift = AIR_LIFT_MAX;
    if (body != nullptr) {
        const Vector3 force(0.0f, lift, 0.0f);
        body->add_force(&force, 0);
    }

    if (parts != nullptr && parts->part_count > 0 && !parts->part_scales.empty())
        parts->part_scales[0] = inflation;
    // The collision sphere follows the drawn scale.
    if (body != nullptr) body->set_sphere_radius(ball_radius(ACTOR_AIR_BALL) * inflation, 0);
}

void Player::update_power_charge(float dt) {
    PhysicObject* body = parts != nullptr ? parts->physic : nullptr;
    MeshPart* mesh = parts != nullptr ? parts->mesh : nullptr;
    // boost_fired stays at 1 from the boost until the glow has faded, so holding space fires once
    // per charge.
    if (key(DIK_SPACE, INPUT_STATE_HELD) && boost_fired == 0.0f) {
        if (charge_kind == CHARGE_BOOST) {
            Vector3 velocity;
            if (body != nullptr) body->get_linear_velocity(&velocity, 0);
            Vector3 direction = vector3_normalize(velocity);
            if (vector3_length(direction) == 0.0f) {
                // At rest the ball leaves the way the camera looks, level.
                const Matrix4* view = camera != nullptr ? camera->get_view_matrix() : nullptr;
                if (view != nullptr)
                    direction = vector3_normalize(Vector3(view->m[8], 0.0f, view->m[10]));
            }
            const Vector3 boost = vector3_mul_scalar(direction, BOOST_SPEED);
            // The velocity is set, not added, so the ball leaves at BOOST_SPEED whatever its speed
            // was before.
            if (body != nullptr) body->set_linear_velocity(&boost, 0);
            boost_fired = 1.0f;
            // Moving the timer to BOOST_SPENT switches the glow below from rising to fading.
            charge_timer = BOOST_SPENT;
            show(sprites.press_to_boost, false);
            if (g_target != nullptr) g_target->sound_manager.play("POWERBALL_BOOST", parts, false);
        } else if (charge_kind == CHARGE_MAGNETIC) {
            if (setup != nullptr && setup->physic != nullptr) setup->physic->is_magnetic = 1;
        }
    }

    // The glow climbs by 1 a second up to 10. After a boost it falls at 1.2 a second, so from 10
    // it takes 7.5 s to reach 1, when the charge ends. This method moves the timer only through
    // the boost.
    if (charge_timer < BOOST_SPENT) {
        if (glow < GLOW_MAX) {
            glow += dt;
            colour_r = colour_g = colour_b = glow;
            set_subset_colour(mesh, glow, glow, glow, 1.0f, 0, 1);
        }
    } else if (glow > 1.0f) {
        glow -= GLOW_FADE_RATE * dt;
        colour_r = colour_g = colour_b = glow;
        set_subset_colour(mesh, glow, glow, glow, 1.0f, 0, 1);
    } else {
        glow = 1.0f;
        colour_r = colour_g = colour_b = 1.0f;
        boost_fired = 0.0f;
        power_charged = false;
        charge_timer = 0.0f;
    }
}
