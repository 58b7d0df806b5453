/*
 * Steers the ball once a frame. update reads the camera published under "Active - Camera" and
 * takes its yaw as the forward and side directions. It turns mouse and joystick counts into one
 * input pair and the arrow keys into another, and bounds and shapes each pair with shape. Each
 * pair then becomes a torque and a push force scaled by the ball kind's BallControl row; the keys
 * use the compass direction nearest the heading instead of the heading itself. Above the row's
 * max_speed the input along the travel is cut, then a single pair is applied and force_factor goes
 * back to 1.
 */
#include "game/player_controller.h"

#include <cmath>

#include "game/player.h"
#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/engine_object.h"
#include "scene/object_parts.h"

namespace {

// The game's quarter turn, a hair short of pi / 2.
constexpr float SIDE_TURN = 1.570795f;
// Joystick counts to input, the same for every kind.
constexpr float JOYSTICK_SENSITIVITY = 0.002f;

const float INV_SQRT2 = 1.0f / std::sqrt(2.0f);
// The arrow keys push along the nearest of these, the first winning a tie.
const Vector3 COMPASS[8] = {
    {0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.0f},
    {-1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, -1.0f},
    {-INV_SQRT2, 0.0f, INV_SQRT2},
    {INV_SQRT2, 0.0f, INV_SQRT2},
    {-INV_SQRT2, 0.0f, -INV_SQRT2},
    {INV_SQRT2, 0.0f, -INV_SQRT2},
};

Vector3 add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 scale(float s, const Vector3& v) { return {s * v.x, s * v.y, s * v.z}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vector3& v) { return std::sqrt(dot(v, v)); }
Vector3 normalise(const Vector3& v) {
    const float l = length(v);
    return l != 0.0f ? scale(1.0f / l, v) : Vector3(0.0f, 0.0f, 0.0f);
}

// Each component bounded by the limit, then the pair bent so that a single
// full axis keeps its value and a diagonal is shared out.
void shape(float* a, float* b, float limit) {
    *a = std::fmax(-limit, std::fmin(limit, *a));
    *b = std::fmax(-limit, std::fmin(limit, *b));
    // Worked example with limit 0.21. For (0.21, 0), m = 0.21 and a stays 0.21. For (0.21, 0.21),
    // m is about 0.297 and each becomes about 0.148, so the pair's length stays 0.21 and a
    // diagonal is no stronger than one axis.
    const float m = std::sqrt(*a * *a + *b * *b);
    if (m != 0.0f) {
        *a = *a * std::fabs(*a) / m;
        *b = *b * std::fabs(*b) / m;
    }
}

// axis and held use g_engine without a check. They are only reached after update has returned on a
// null engine.
std::int32_t axis(std::uint32_t code) {
    std::int32_t value = 0;
    g_engine->get_input_axis(code, &value, true);
    return value;
}

bool held(std::uint32_t code) { return g_engine->get_key_state(code, INPUT_STATE_HELD, true); }

}  // namespace

// The kinds are tried in the order marble, metal, air, power, as the table's notes name them. Any
// other type gets row 4, whose zero limit and force push nothing.
const BallControl& ball_control_for(std::uint32_t type_id) {
    for (std::uint32_t kind : {79u, 85u, 28u, 98u}) {
        if (kind != type_id) continue;
        for (const BallControl& row : ball_control_table)
            if (row.type_id == kind) return row;
    }
    return ball_control_table[4];
}

void PlayerController::update(float, Player* owner, bool active) {
    if (owner == nullptr || !active || g_engine == nullptr) return;
    void* address = nullptr;
    if (g_repository != nullptr) g_repository->get_pointer("Active - Camera", &address);
    auto* camera = static_cast<EngineObject*>(address);
    if (camera == nullptr) return;
    ObjectParts* parts = owner->parts;
    PhysicObject* body = parts != nullptr ? parts->physic : nullptr;

    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    camera->get_rotation(&pitch, &yaw, &roll);
    const Vector3 forward(-std::sin(yaw), 0.0f, std::cos(yaw));
    const Vector3 side(-std::sin(yaw + SIDE_TURN), 0.0f, std::cos(yaw + SIDE_TURN));

    const BallControl& row = ball_control_for(owner->get_type(0));
    const float k = row.input_limit;
    const float s = row.mouse_sensitivity;
    const float f = row.force_coefficient * owner->force_factor;

    const float mx = static_cast<float>(axis(AXIS_MOUSE_X));
    const float my = static_cast<float>(axis(AXIS_MOUSE_Y));
    const float jx = static_cast<float>(axis(AXIS_JOYSTICK_X));
    const float jy = static_cast<float>(axis(AXIS_JOYSTICK_Y));
    // Example for the marble row (s = 0.02): 10 mouse counts right with no joystick give ax =
    // -0.2, inside its 0.21 bound.
    float ax = -mx * s - JOYSTICK_SENSITIVITY * jx;
    float ay = my * s + JOYSTICK_SENSITIVITY * jy;

    float kx = 0.0f, ky = 0.0f;
    // Left and right held together cancel to 0, and so do up and down held together.
    if (held(DIK_LEFT)) kx = k;
    if (held(DIK_RIGHT)) kx -= k;
    if (held(DIK_UP)) ky = -k;
    if (held(DIK_DOWN)) ky += k;

    shape(&ax, &ay, k);
    shape(&kx, &ky, k);

    Vector3 d1 = COMPASS[0];
    float best = dot(d1, forward);
    for (const Vector3& direction : COMPASS) {
        const float d = dot(direction, forward);
        if (d > best) {
            best = d;
            d1 = direction;
        }
    }
    // d2 is d1 turned a quarter turn in the ground plane. For example, d1 = (0, 0, 1) gives d2 =
    // (-1, 0, 0), so the keys push along one of eight fixed directions.
    const Vector3 d2(-d1.z, 0.0f, d1.x);

    const auto analog_torque = [&] { return add(scale(ax, forward), scale(ay, side)); };
    // The force is laid at right angles to the torque axis for the same input, so the push and the
    // roll act in the same direction of travel.
    const auto analog_force = [&] { return scale(f, add(scale(ax, side), scale(-ay, forward))); };
    const auto key_torque = [&] { return add(scale(kx, d1), scale(ky, d2)); };
    const auto key_force = [&] { return scale(f, add(scale(kx, d2), scale(-ky, d1))); };
    Vector3 torque = analog_torque(), force = analog_force();
    Vector3 torque_k = key_torque(), force_k = key_force();

    Vector3 velocity(0.0f, 0.0f, 0.0f);
    if (body != nullptr) body->get_linear_velocity(&velocity, 0);
    // Example: the marble ball moving straight along `forward` at 3 against a max_speed of 2.2. ay
    // is scaled by 1 - 1 = 0 and ax by 1 - 0 = 1, so only sideways input is left.
    if (length(velocity) > row.max_speed) {
        // Input that would push along the travel loses the share that points
        // along it; input against the travel stays whole.
        const Vector3 heading = normalise(Vector3(velocity.x, 0.0f, velocity.z));
        if (dot(heading, normalise(force)) >= 0.0f) {
            ay *= 1.0f - std::fabs(dot(forward, heading));
            ax *= 1.0f - std::fabs(dot(side, heading));
        }
        if (dot(heading, normalise(force_k)) >= 0.0f) {
            ky *= 1.0f - std::fabs(dot(d1, heading));
            kx *= 1.0f - std::fabs(dot(d2, heading));
        }
        torque = analog_torque();
        force = analog_force();
        torque_k = key_torque();
        force_k = key_force();
    }

    if (body != nullptr) {
        // The keys push only in frames without mouse or joystick input.
        if (length(torque) == 0.0f && length(force) == 0.0f) {
            body->add_torque(&torque_k, 0);
            body->add_force(&force_k, 0);
        } else {
            body->add_torque(&torque, 0);
            body->add_force(&force, 0);
        }
    }
    // Reached only past the early returns, so a step that returns early keeps a raised factor for
    // the next step.
    owner->force_factor = 1.0f;
}
