/*
 * Runs the pump as a state machine driven by update, for the air ball only. It goes from idle to
 * pulling once the ball nears the seat, to pumping once the ball's contact point touches the
 * nozzle, and to releasing after two seconds, until the ball moves away. The shared flag
 * g_pump_charge_available is taken when a pump charges and given back on release, so each stop
 * grants the charge once.
 */
#include "game/actors/pump.h"

#include "game/looping_machine_sound.h"
#include "game/mesh_subset_tint.h"
#include "game/player.h"
#include "game/player_state.h"
#include "physic/physic_object.h"
#include "scene/object_parts.h"
#include "sound/sound_buffer_interface.h"

bool g_pump_charge_available = true;

void Pump::init(std::uint32_t phase) {
    if (phase != 1) return;
    // The nozzle's glow; set_subset_colour skips a model without material 4.
    set_subset_colour(mesh(), 2.5f, 2.5f, 10.0f, 1.0f, 0, 4);
    fetch_loop(&g_pump_loop, "PUMP_AIRSURGE");
}

void Pump::update(float dt) {
    // The loop sound is restarted whenever it has stopped.
    if (g_pump_loop.buffer != nullptr && !g_pump_loop.buffer->is_playing())
        g_pump_loop.buffer->play(true);

    Actor* ball = player_actor();
    if (ball == nullptr || parts == nullptr) return;
    const Vector3 p = part_position(0);
    const Vector3 b = position_of(ball->parts, 0);
    Player* player = player_ball();
    if (player != nullptr && vector3_length(vector3_sub(p, b)) < PUMP_TUTORIAL_DISTANCE)
        player->show_tutorial_page(TUTORIAL_PUMP);

    offer_loop(&g_pump_loop);

    if (ball->get_type(0) != ACTOR_AIR_BALL) return;
    PhysicObject* body = ball->parts != nullptr ? ball->parts->physic : nullptr;

    const Vector3 nozzle = vector3_add(p, Vector3{0.0f, PUMP_NOZZLE_HEIGHT, 0.0f});
    const Vector3 seat = vector3_add(p, Vector3{0.0f, PUMP_SEAT_HEIGHT, 0.0f});
    Vector3 contact = b;
    // The contact point is a fixed offset below the ball centre, turned with its body; without a
    // body it stays at the centre.
    if (body != nullptr) body->transform_point(&contact, &PUMP_BALL_CONTACT, 0);
    const Vector3 k = vector3_sub(nozzle, contact);
    const Vector3 l = vector3_sub(seat, b);
    const bool near = vector3_length(l) <= PUMP_NEAR;
    const bool seated = vector3_length(k) <= PUMP_SEATED;
    const bool away = vector3_length(l) >= PUMP_AWAY;

    // near and away are measured from the ball centre to the seat 0.7 above the pump, and seated
    // from the contact point to the nozzle 0.2 above it. The checks run in order, so several
    // states can pass in one frame.
    if (state == PUMP_IDLE && near) state = PUMP_PULLING;
    if (state == PUMP_PULLING) {
        if (player != nullptr) player->set_controls_enabled(true);
        if (seated) {
            state = PUMP_PUMPING;
        } else if (away) {
            // A ball that got away is let go, or it would be drawn toward the
            // nozzle from anywhere in the level.
            state = PUMP_IDLE;
        }
    }
    if (state == PUMP_PUMPING) {
        if (g_pump_charge_available) {
            if (player != nullptr) player->set_charge(ACTOR_AIR_BALL, true, 0);
            g_pump_charge_available = false;
        }
        // timer grows after this check, so the ball is released on the first frame after two
        // seconds of pumping.
        if (timer > PUMP_SECONDS) {
            state = PUMP_RELEASING;
            timer = 0.0f;
            if (player != nullptr) player->set_controls_enabled(true);
        }
    }
    if (state == PUMP_RELEASING && away) {
        state = PUMP_IDLE;
        g_pump_charge_available = true;
    }

    if (body == nullptr) {
        if (state == PUMP_PUMPING) timer += dt;
        return;
    }
    if (state == PUMP_PULLING || state == PUMP_PUMPING) {
        const Vector3 pull = vector3_mul_scalar(vector3_normalize(k), PUMP_PULL_FORCE);
        // The force is applied at the contact point rather than the centre, so it also puts a
        // torque on the ball.
        body->add_force_at_position(&pull, &contact, 0);
    }
    if (state == PUMP_PUMPING) {
        const Vector3 settle = vector3_mul_scalar(vector3_normalize(l), PUMP_SEAT_FORCE);
        body->add_force(&settle, 0);
        timer += dt;
    }
}
