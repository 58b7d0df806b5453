/*
 * Implements the machine helpers: null-checked access to the object's parts, properties and
 * sounds, particle effects kept by EffectHandle, and the level-wide limits. Nearby-object queries
 * go through may_look, which claims a place in the level's count of looking machines on the first
 * query and keeps that answer for the actor's life. report_limit writes each refusal or cut as an
 * error the first time its noun appears in a level and as a plain log line afterwards.
 */
#include "game/actors/machine_actor.h"

#include "game/level/level.h"
#include "game/level/property_map.h"
#include "game/looping_machine_sound.h"
#include "game/player.h"
#include "game/target_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_object.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/particle_part.h"
#include "scene/query_hit.h"
#include "sound/sound_buffer_interface.h"

bool EffectHandle::setup(ObjectParts* parts, const char* template_name, float emit_radius,
                         std::uint32_t command_value) {
    if (parts == nullptr || parts->particles == nullptr) return false;
    ParticlePart* particles = parts->particles;
    id = particles->create_effect(template_name, false);
    // A refused effect is reported, through the owner's report_limit when the owner is a machine,
    // and is set up anyway.
    if (particles->effect_refused(id, false)) {
        const std::string what = std::string("has its effect \"") + template_name +
                                 "\" made empty: the effects hold too many particles";
        if (auto* machine = dynamic_cast<const MachineActor*>(parts->owner))
            machine->report_limit("object", what);
        else
            morvel::trace::error("object %s", what.c_str());
    }
    params = particles->get_effect_params(id, false);
    if (params == nullptr) return false;
    // The block is aimed at part 0 and applied right away, so the command given here takes effect
    // before the first update.
    get_part_position(parts, &params->position, 0);
    if (parts->part_count > 0) params->transform.assign(parts->world_transforms[0]);
    // A negative radius, as with the default -1, keeps the template's value.
    if (emit_radius >= 0.0f) params->emit_radius = emit_radius;
    params->command = command_value;
    particles->apply_effect_params(id, false, params);
    return true;
}

void EffectHandle::apply(ObjectParts* parts) {
    if (parts == nullptr || parts->particles == nullptr || params == nullptr) return;
    parts->particles->apply_effect_params(id, false, params);
}

std::optional<std::uint32_t> MachineActor::find_part(std::uint32_t type_id) {
    if (parts == nullptr) return std::nullopt;
    // The engine answers RESULT_FAIL for a missing type, which must never be
    // taken for a part index.
    const std::uint32_t index = find_type(type_id);
    // An index past part_count is refused as well.
    if (index == RESULT_FAIL || index >= parts->part_count) return std::nullopt;
    return index;
}

Vector3 MachineActor::part_position(std::uint32_t part) const { return position_of(parts, part); }

Vector3 MachineActor::part_axis(std::uint32_t part, std::uint32_t axis) const {
    // Rows are read from the 4x4 world matrix with a stride of 4, so axis 2 is m[8], m[9], m[10];
    // an out-of-range part or axis gives Vector3{}.
    if (parts == nullptr || part >= parts->part_count || part >= parts->world_transforms.size() ||
        axis > 2)
        return {};
    const float* m = parts->world_transforms[part].m;
    return {m[axis * 4], m[axis * 4 + 1], m[axis * 4 + 2]};
}

PhysicObject* MachineActor::physic() const { return parts != nullptr ? parts->physic : nullptr; }
ParticlePart* MachineActor::particles() const {
    return parts != nullptr ? parts->particles : nullptr;
}
MeshPart* MachineActor::mesh() const { return parts != nullptr ? parts->mesh : nullptr; }
PropertyMap* MachineActor::properties() const {
    return setup != nullptr ? setup->properties : nullptr;
}

// With no property map the output is left untouched, just as for a missing key.
void MachineActor::read_bool(const char* name, bool* out) const {
    if (PropertyMap* map = properties()) map->get_bool(name, out);
}
void MachineActor::read_string(const char* name, std::string* out) const {
    if (PropertyMap* map = properties()) map->get_string(name, out);
}
void MachineActor::read_integer(const char* name, std::int32_t* out) const {
    if (PropertyMap* map = properties()) map->get_integer(name, out);
}
bool MachineActor::has_property(const char* name) const {
    PropertyMap* map = properties();
    // Presence alone counts, whatever the key's type.
    return map != nullptr && map->find(name) != nullptr;
}

void MachineActor::fetch_loop(LoopingMachineSound* loop, const char* alias, float raise) {
    // A loop already holding a buffer is left alone, so only the first machine of the kind fetches
    // and places it.
    if (loop == nullptr || loop->buffer != nullptr) return;
    loop->buffer = play_sound(alias, true);
    // A negative raise, the default, leaves the buffer where play_sound put it.
    if (loop->buffer != nullptr && raise >= 0.0f) {
        Vector3 at = part_position(0);
        at.y += raise;
        loop->buffer->set_position(&at);
    }
}

void MachineActor::offer_loop(LoopingMachineSound* loop) {
    if (loop != nullptr && parts != nullptr) loop->offer(parts);
}

SoundBufferInterface* MachineActor::play_sound(const char* alias, bool hold) {
    if (g_target == nullptr) return nullptr;
    return g_target->sound_manager.play(alias, parts, hold);
}

// Null when there is no player object or it is not of that type.
Actor* MachineActor::player_actor() { return dynamic_cast<Actor*>(find_player()); }
Player* MachineActor::player_ball() { return dynamic_cast<Player*>(find_player()); }

PhysicBody* body_of(ObjectParts* parts, std::uint32_t part) {
    if (parts == nullptr || parts->physic == nullptr) return nullptr;
    return parts->physic->get_body(part);
}

Vector3 position_of(const ObjectParts* parts, std::uint32_t part) {
    Vector3 p;
    if (parts != nullptr && part < parts->part_count && part < parts->world_transforms.size())
        get_part_position(parts, &p, part);
    return p;
}

LevelBudget* level_budget() {
    return g_target != nullptr && g_target->level != nullptr ? &g_target->level->budget : nullptr;
}

bool MachineActor::may_look() {
    // Decided once per actor; later queries reuse the answer without touching the tally again.
    if (looking) return *looking;
    LevelBudget* budget = level_budget();
    // Places go out in the order of first queries: once the tally reaches 256, the next machine is
    // refused. Without a level every machine may look.
    looking = budget == nullptr || budget->looking_machines < LEVEL_LOOKING_MACHINE_MAX;
    // Reported only once, since the cached false skips this code on later queries.
    if (!*looking)
        report_limit("machine", "looks around for nothing: the level has more than " +
                                    std::to_string(LEVEL_LOOKING_MACHINE_MAX) +
                                    " machines that look around them");
    else if (budget != nullptr)
        ++budget->looking_machines;
    return *looking;
}

std::uint16_t MachineActor::look_near_part(float radius, std::uint32_t part) {
    if (parts == nullptr || !may_look()) return 0;
    return parts->find_objects_near_part(radius, part, true);
}

std::uint16_t MachineActor::look_near_point(const Vector3& point, float radius) {
    if (parts == nullptr || !may_look()) return 0;
    return parts->find_objects_near_point(&point, radius, true);
}

void MachineActor::report_limit(const char* noun, const std::string& what) const {
    LevelBudget* budget = level_budget();
    const std::string file = budget != nullptr && !budget->file.empty() ? budget->file : "level";
    const char* kind =
        setup != nullptr && !setup->type_name.empty() ? setup->type_name.c_str() : "no type";
    const unsigned id = get_object_id();
    // With no budget nothing is recorded, so every report is an error and carries no note about
    // later ones.
    if (budget != nullptr && !budget->reported.insert(noun).second) {
        log_message("%s: %s %u (%s) %s", file.c_str(), noun, id, kind, what.c_str());
        return;
    }
    morvel::trace::error(
        "%s: %s %u (%s) %s%s", file.c_str(), noun, id, kind, what.c_str(),
        budget != nullptr ? " (later ones like it in this level are not shown)" : "");
}
