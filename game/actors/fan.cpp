/*
 * Runs the wall fan. init hinges the propeller and sets up two effects and the shared fan loop,
 * and messages switch the fan on and off. Each update reads the propeller's spin. While the fan is
 * active it drives the propeller and pushes bodies in a cone in front of the housing, with a force
 * that grows with that spin. The effects then follow the switch and the spin, and the loop is
 * offered only above FAN_SOUND_SPIN.
 */
#include "game/actors/fan.h"

#include "game/actors/actor_types.h"
#include "game/looping_machine_sound.h"
#include "physic/physic_object.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/query_hit.h"

// The local hinge turns about the part's own axis. With world_y the x and z rotations are frozen
// too, so the propeller can turn only about world up; both kinds have every translation frozen.
void setup_propeller(PhysicObject* physic, std::uint32_t part, bool world_y) {
    if (physic == nullptr) return;
    if (world_y)
        physic->create_hinge_world_y(part);
    else
        physic->create_hinge_local(part);
    physic->set_frozen_position_x(part, true);
    physic->set_frozen_position_y(part, true);
    physic->set_frozen_position_z(part, true);
    if (world_y) {
        physic->set_frozen_rotation_x(part, true);
        physic->set_frozen_rotation_z(part, true);
    }
    physic->set_angular_damping(PROPELLER_DAMPING, part);
    physic->update_mass(PROPELLER_DENSITY, part);
    physic->set_max_angular_velocity(PROPELLER_MAX_SPIN, part);
}

void Fan::init(std::uint32_t phase) {
    if (phase != 1) return;
    // Without a propeller part nothing is hinged, and spin returns 0.
    if (const auto prop = find_part(ACTOR_FAN_PROP)) setup_propeller(physic(), *prop, false);
    blow_effect.setup(parts, "fan effect");
    dust_effect.setup(parts, "fan_dust");
    fetch_loop(&g_fan_loop, "FAN_PROPELLER", LOOP_SOUND_RAISE);
}

std::uint32_t Fan::on_message(std::uint32_t message, std::uint32_t) {
    switch (message) {
        case MSG_LEVEL_START:
            // Level data may start the fan off; then effects_running, still true, makes the first
            // update send the stop.
            read_bool("active_on_startup", &active);
            break;
        case MSG_ACTIVATE:
            // Cancels a stop that has not been applied yet.
            blow_effect.command(EFFECT_COMMAND_NONE);
            dust_effect.command(EFFECT_COMMAND_NONE);
            active = true;
            break;
        case MSG_DEACTIVATE:
            blow_effect.command(EFFECT_COMMAND_STOP);
            dust_effect.command(EFFECT_COMMAND_STOP);
            active = false;
            break;
        default:
            break;
    }
    return RESULT_OK;
}

// Only the magnitude of the angular velocity counts, so either direction of turn gives the same
// spin.
float Fan::spin() {
    const auto prop = find_part(ACTOR_FAN_PROP);
    if (!prop || physic() == nullptr) return 0.0f;
    Vector3 w;
    physic()->get_angular_velocity(&w, *prop);
    return vector3_length(w);
}

void Fan::update(float) {
    const float turn = spin();
    if (turn > FAN_SOUND_SPIN) offer_loop(&g_fan_loop);
    // The effect's world acceleration is cleared every update; only the local acceleration set
    // below moves its particles.
    if (blow_effect.params != nullptr) blow_effect.params->acceleration = Vector3{};

    if (active) {
        const auto housing = find_part(ACTOR_FAN);
        const Vector3 h = housing ? part_position(*housing) : Vector3{};
        const Vector3 z = housing ? part_axis(*housing, 2) : Vector3{};
        const Vector3 a = vector3_negate(z);
        // The cone's apex q sits half a unit along the housing's z, and the fan blows along a =
        // -z.
        const Vector3 q = vector3_add(h, vector3_mul_scalar(z, 0.5f));
        if (const auto prop = find_part(ACTOR_FAN_PROP); prop && physic() != nullptr) {
            const Vector3 drive = vector3_mul_scalar(z, FAN_DRIVE_TORQUE);
            physic()->add_torque(&drive, *prop);
        }
        // The query only gathers candidates; each is checked again against FAN_REACH measured from
        // the housing's centre.
        if (look_near_part(FAN_REACH, 0) > 0) {
            for_each_hit([&](const QueryHit& hit) {
                ObjectParts* other = hit.parts;
                if (other == nullptr || other->physic == nullptr) return true;
                const Vector3 r = position_of(other, hit.part_index);
                const float dist = vector3_length(vector3_sub(r, h));
                if (dist >= FAN_REACH) return true;
                const Vector3 n = vector3_normalize(vector3_sub(r, q));
                const float c = vector3_dot(n, a);
                if (c <= FAN_CONE_COS) return true;
                // The first factor falls to 0 at the reach and the second to 0 at the cone's edge;
                // FAN_CONE_SCALE brings the second to 1 on the axis. For example, dist 1.5, c 0.93
                // and spin 10 give 0.5 × 0.5 × 10 = 2.5, a push of 0.625 along n.
                const float s =
                    (1.0f - dist / FAN_REACH) * (c - FAN_CONE_COS) * FAN_CONE_SCALE * turn;
                const Vector3 push = vector3_mul_scalar(n, s * FAN_PUSH);
                other->physic->add_force(&push, hit.part_index);
                return true;
            });
        }
    }

    // effects_running records the last switch command, so start and stop are sent only when active
    // changes.
    if (!effects_running && active) {
        effects_running = true;
        blow_effect.command(EFFECT_COMMAND_START);
        dust_effect.command(EFFECT_COMMAND_START);
    } else if (effects_running && !active) {
        effects_running = false;
        blow_effect.command(EFFECT_COMMAND_STOP);
        dust_effect.command(EFFECT_COMMAND_STOP);
    }
    // Between 0.1 and 0.15 neither command is sent, so the dust keeps its last one.
    if (turn < 0.1f)
        dust_effect.command(EFFECT_COMMAND_STOP);
    else if (turn > 0.15f)
        dust_effect.command(EFFECT_COMMAND_START);

    for (EffectHandle* effect : {&blow_effect, &dust_effect}) {
        if (effect->params == nullptr) continue;
        // Particles accelerate along local -z, the blowing direction, harder the faster the
        // propeller turns.
        effect->params->local_acceleration = Vector3{0.0f, 0.0f, -0.75f * turn};
        effect->params->emit_radius = 0.2f;
    }
    blow_effect.apply(parts);
    dust_effect.apply(parts);
}
