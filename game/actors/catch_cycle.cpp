/*
 * Runs the catch cycle as a timed state machine driven by the player ball's distance from the
 * catch point. init builds two side sliders and a lift slider on the actor's own physics object.
 * Each update moves the state on from IDLE through PULL, RAISE, EASE and LOWER to HOLD and
 * RELEASED, against one timer that counts from leaving IDLE. apply_forces then pushes the sides
 * and lift, or pulls the ball, for the state reached. The three virtual hooks let a derived actor
 * add to the cycle at fixed points.
 */
#include "game/actors/catch_cycle.h"

#include "game/mesh_subset_tint.h"
#include "game/player.h"
#include "physic/physic_object.h"
#include "scene/object_parts.h"

namespace {

// Body indices on the actor's own physics object, passed as the part argument to its slider,
// freeze and force calls; body 0 is the base.
constexpr std::uint32_t LIFT = 3;
constexpr std::uint32_t SIDE_A = 1;
constexpr std::uint32_t SIDE_B = 2;

}  // namespace

void CatchCycle::init(std::uint32_t phase) {
    if (phase != 1) return;
    if (PhysicObject* own = physic()) {
        // The sides slide in opposite senses along the base's z axis crossed with world up, a
        // horizontal direction across the base.
        const Vector3 across = vector3_cross(part_axis(0, 2), Vector3{0.0f, 1.0f, 0.0f});
        const Vector3 back = vector3_negate(across);
        const Vector3 up{0.0f, 1.0f, 0.0f};
        own->create_slider(&back, CATCH_SIDE_TRAVEL, 0.0f, SIDE_A, 0, false);
        own->create_slider(&across, CATCH_SIDE_TRAVEL, 0.0f, SIDE_B, 0, false);
        own->create_slider(&up, CATCH_LIFT_TRAVEL, 0.0f, LIFT, 0, false);
        // The lift keeps only its vertical travel; its y is frozen as well only while a ball is
        // held, and freed again on release or escape.
        own->set_frozen_position_x(LIFT, true);
        own->set_frozen_position_z(LIFT, true);
        own->set_frozen_rotation_x(LIFT, true);
        own->set_frozen_rotation_y(LIFT, true);
        own->set_frozen_rotation_z(LIFT, true);
    }
    // Colours subset 3 of model 0 with the configured tint.
    set_subset_colour(mesh(), config_.tint[0], config_.tint[1], config_.tint[2], config_.tint[3], 0,
                      3);
}

// Teleports the ball by making its body 0 kinematic for one move and dynamic again; a ball without
// a physics body is skipped.
void CatchCycle::snap(PhysicObject* ball, const Vector3& point) {
    if (ball == nullptr) return;
    ball->set_kinematic(0);
    ball->move_position(&point, 0);
    ball->clear_kinematic(0);
}

// Locks or unlocks only the translation of the ball's body 0; its rotation stays free.
void CatchCycle::freeze_ball(PhysicObject* ball, bool frozen) {
    if (ball == nullptr) return;
    ball->set_frozen_position_x(0, frozen);
    ball->set_frozen_position_y(0, frozen);
    ball->set_frozen_position_z(0, frozen);
}

void CatchCycle::push(std::uint32_t body, Vector3 force) {
    if (PhysicObject* own = physic()) own->add_force(&force, body);
}

void CatchCycle::update(float dt) {
    Actor* ball = player_actor();
    // Without a player ball or own parts nothing runs, not even on_near_base.
    if (ball == nullptr || parts == nullptr) return;
    Player* player = player_ball();
    const Vector3 s = part_position(0);
    // The hook receives the distance from the base itself, not from the catch point, and sees any
    // player ball before the power-ball check below.
    const Vector3 p = position_of(ball->parts, 0);
    on_near_base(player, vector3_length(vector3_sub(s, p)));

    if (ball->get_type(0) != ACTOR_POWER_BALL) return;
    PhysicObject* body = ball->parts != nullptr ? ball->parts->physic : nullptr;

    // The catch point sits 0.38 above the base. A ball is caught inside 0.4 and lost past 0.6, so
    // a released ball at 0.5 stays RELEASED and can only be caught again after leaving past 0.6
    // and coming back within 0.4.
    const Vector3 c = vector3_add(s, CATCH_POINT_OFFSET);
    const float d = vector3_length(vector3_sub(c, p));
    const bool inside = d <= CATCH_INSIDE;
    // In RELEASED only the state is reset, because controls and freezes were already given back.
    if (d > CATCH_OUTSIDE && state != CATCH_IDLE) {
        // A ball that got away mid-cycle is given back whole: its controls,
        // and the axes and lift frozen by the hold, or it would stay stuck
        // in the air, wherever a restart put it.
        if (state != CATCH_RELEASED) {
            if (player != nullptr) player->set_controls_enabled(true);
            if (PhysicObject* own = physic()) own->set_frozen_position_y(LIFT, false);
            if (state == CATCH_HOLD) freeze_ball(body, false);
        }
        state = CATCH_IDLE;
    }

    // One timer for all states, counted from leaving IDLE: every threshold below is time since the
    // pull began, so RAISE ends at 1.5 s after the pull started, not after the raise started.
    if (state == CATCH_IDLE)
        timer = 0.0f;
    else
        timer += dt;

    // A caught ball loses its player controls until RELEASED or until it gets away.
    if (state == CATCH_IDLE && inside &&
        !(config_.needs_uncharged_ball && player != nullptr && player->has_power_charge())) {
        state = CATCH_PULL;
        if (player != nullptr) player->set_controls_enabled(false);
    }
    // A ball pushed out past 0.4 during the pull is let go.
    if (state == CATCH_PULL && !inside) {
        state = CATCH_RELEASED;
        if (player != nullptr) player->set_controls_enabled(true);
    }
    // The raise waits for both: the ball within 0.1 of the point and more than one second gone.
    if (state == CATCH_PULL && d < CATCH_SETTLED && timer > CATCH_PULL_SECONDS) state = CATCH_RAISE;
    if (config_.raise_ends_when_centred) {
        if (state == CATCH_RAISE && timer > CATCH_RAISE_SECONDS && d < CATCH_CENTRED)
            state = CATCH_EASE;
        if (state == CATCH_RAISE && timer > CATCH_EASE_SECONDS) {
            snap(body, c);
            state = CATCH_EASE;
        }
    } else if (state == CATCH_RAISE && timer > CATCH_RAISE_SECONDS) {
        state = CATCH_EASE;
    }
    if (state == CATCH_EASE && timer > CATCH_EASE_SECONDS) state = CATCH_LOWER;
    // At 2 s the ball is snapped onto the point and frozen, and the lift's height is frozen with
    // it, before on_hold runs.
    if (state == CATCH_LOWER && timer > CATCH_LOWER_SECONDS) {
        snap(body, c);
        freeze_ball(body, true);
        if (PhysicObject* own = physic()) own->set_frozen_position_y(LIFT, true);
        on_hold();
        state = CATCH_HOLD;
    }
    if (state == CATCH_HOLD && timer >= CATCH_HOLD_SECONDS) {
        state = CATCH_RELEASED;
        if (player != nullptr) player->set_controls_enabled(true);
        if (PhysicObject* own = physic()) own->set_frozen_position_y(LIFT, false);
        freeze_ball(body, false);
        on_release(player);
    }

    // The pull toward the point has magnitude 2. It is built every update but used only in PULL.
    apply_forces(body, vector3_mul_scalar(vector3_normalize(vector3_sub(c, p)), CATCH_BALL_PULL));
}

void CatchCycle::apply_forces(PhysicObject* ball, const Vector3& pull) {
    // SIDE_A's slider runs along -w and SIDE_B's along +w. IDLE, RELEASED and RAISE push SIDE_A
    // along +w and SIDE_B along -w; EASE, LOWER and HOLD push the reverse.
    const Vector3 w = vector3_normalize(vector3_cross(part_axis(0, 2), Vector3{0.0f, 1.0f, 0.0f}));
    const Vector3 lift_up{0.0f, 3.5f, 0.0f};
    const Vector3 lift_down{0.0f, -1.0f, 0.0f};
    switch (state) {
        case CATCH_IDLE:
        case CATCH_RELEASED:
            push(LIFT, lift_down);
            push(SIDE_A, vector3_mul_scalar(w, 2.0f));
            push(SIDE_B, vector3_mul_scalar(w, -2.0f));
            break;
        case CATCH_PULL:
            // During the pull only the ball is pushed; the sides and lift get no force.
            if (ball != nullptr) ball->add_force(&pull, 0);
            break;
        case CATCH_RAISE:
            push(LIFT, lift_up);
            push(SIDE_A, w);
            push(SIDE_B, vector3_negate(w));
            break;
        case CATCH_EASE:
            push(LIFT, lift_up);
            push(SIDE_A, vector3_mul_scalar(w, -0.05f));
            push(SIDE_B, vector3_mul_scalar(w, 0.05f));
            break;
        case CATCH_LOWER:
            push(LIFT, lift_down);
            push(SIDE_A, vector3_negate(w));
            push(SIDE_B, w);
            break;
        // The lift gets no force here because its height is frozen for the whole hold.
        case CATCH_HOLD: {
            push(SIDE_A, vector3_negate(w));
            push(SIDE_B, w);
            const Vector3 twist = vector3_mul_scalar(w, 0.05f);
            if (PhysicObject* own = physic()) {
                own->add_torque(&twist, SIDE_A);
                own->add_torque(&twist, SIDE_B);
            }
            break;
        }
        default:
            break;
    }
}
