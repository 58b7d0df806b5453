/*
 * Runs the floor fan each frame while it is on: a fixed torque spins the propeller, and each
 * object found near part 0 inside an upright cone over the base is pushed away from the cone's
 * apex, harder near the axis, nearer the base and the faster the propeller turns.
 */
#include "game/actors/floor_fan.h"

#include "game/actors/actor_types.h"
#include "game/actors/fan.h"
#include "game/player.h"
#include "physic/physic_object.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/query_hit.h"

void FloorFan::init(std::uint32_t phase) {
    if (phase != 1) return;
    if (const auto prop = find_part(ACTOR_FLOORFAN_PROP)) setup_propeller(physic(), *prop, true);
}

std::uint32_t FloorFan::on_message(std::uint32_t message, std::uint32_t) {
    switch (message) {
        case MSG_LEVEL_START:
            // A missing key leaves `active` as it was.
            read_bool("active_on_startup", &active);
            break;
        case MSG_ACTIVATE:
            active = true;
            break;
        case MSG_DEACTIVATE:
            active = false;
            break;
        default:
            break;
    }
    return RESULT_OK;
}

void FloorFan::update(float) {
    if (!active) return;
    const auto base = find_part(ACTOR_FLOORFAN);
    const Vector3 h = base ? part_position(*base) : Vector3{};
    // With the apex 3 below the base, an object level with the base passes the 0.99 cosine test
    // only within about 0.42 of the axis.
    const Vector3 apex{h.x, h.y - FLOORFAN_APEX_DEPTH, h.z};
    const auto prop = find_part(ACTOR_FLOORFAN_PROP);
    if (!prop || physic() == nullptr) return;
    const Vector3 drive{0.0f, FLOORFAN_DRIVE_TORQUE, 0.0f};
    physic()->add_torque(&drive, *prop);
    // The torque is applied first, so the propeller keeps turning when nothing is near or the fan
    // has no place among the level's lookers.
    if (look_near_part(FLOORFAN_REACH, 0) == 0) return;

    Vector3 w;
    physic()->get_angular_velocity(&w, *prop);
    const float spin = vector3_length(w);
    const Vector3 up{0.0f, 1.0f, 0.0f};
    for_each_hit([&](const QueryHit& hit) {
        ObjectParts* other = hit.parts;
        if (other == nullptr || other->physic == nullptr) return true;
        const Vector3 r = position_of(other, hit.part_index);
        const float dist = vector3_length(vector3_sub(r, h));
        if (dist >= FLOORFAN_REACH) return true;
        const Vector3 n = vector3_normalize(vector3_sub(r, apex));
        const float c = vector3_dot(n, up);
        if (c <= FLOORFAN_CONE_COS) return true;
        // Example: c = 0.995, dist = 1.5 and spin = 10 give 0.005 · 100 · 0.5 · 10 = 2.5, a force
        // of 2.0 along n; the push fades to 0 at the cone's edge and at the reach.
        const float s =
            (c - FLOORFAN_CONE_COS) * FLOORFAN_CONE_SCALE * (1.0f - dist / FLOORFAN_REACH) * spin;
        const Vector3 lift = vector3_mul_scalar(n, s * FLOORFAN_LIFT);
        other->physic->add_force(&lift, hit.part_index);
        // Only a ball that is itself in the stream steers harder; a crate
        // resting over the fan must not strengthen the ball everywhere.
        Player* ball = player_ball();
        if (ball != nullptr && other == ball->parts && is_ball_kind(ball->get_type(0)))
            ball->force_factor = FLOORFAN_BALL_FORCE_FACTOR;
        return true;
    });
}
