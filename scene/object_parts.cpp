/*
 * Builds the per-part state of an object from its set-up. It sizes every per-part array together.
 * For an ordinary object it fills part 0 from the set-up and parts 1 and on from its children; a
 * rope or cloth gets one plain part per segment or element. Lookups by part index check the bounds
 * and return null or leave the output unchanged past the last part. Distance queries go to the
 * core on behalf of the owning object.
 */
#include "scene/object_parts.h"

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "physic/physic_desc.h"
#include "scene/actor.h"
#include "scene/object_setup.h"

namespace {

// Every per-part array starts zeroed, with unit scales and identity transforms,
// whatever kind of object the parts belong to.
void size_arrays(ObjectParts* parts, std::uint32_t count) {
    Matrix4 identity;
    matrix4_identity(&identity);
    parts->part_count = count;
    parts->linear_velocity.assign(count, Vector3());
    parts->angular_velocity.assign(count, Vector3());
    parts->part_flags.assign(count, 0);
    parts->part_scales.assign(count, 1.0f);
    parts->type_ids.assign(count, 0);
    parts->initial_transforms.assign(count, identity);
    parts->world_transforms.assign(count, identity);
}

}  // namespace

std::uint32_t ObjectParts::setup_parts(ObjectSetup* setup_) {
    // Without a set-up the object gets one identity part, and the `setup` field keeps whatever it
    // held before.
    if (setup_ == nullptr) {
        size_arrays(this, 1);
        return RESULT_OK;
    }
    setup = setup_;
    const PhysicActorDesc* desc = setup_->physic;
    if (desc != nullptr && desc->physic_actor_type == PHYSIC_ACTOR_ROPE) {
        const auto* rope = dynamic_cast<const PhysicRopeDesc*>(desc);
        // Rope and cloth parts get only default values and no set-up data. A description whose
        // type tag does not match its class gives zero parts.
        size_arrays(this, rope != nullptr ? rope->segment_count : 0);
        return RESULT_OK;
    }
    if (desc != nullptr && desc->physic_actor_type == PHYSIC_ACTOR_CLOTH) {
        const auto* cloth = dynamic_cast<const PhysicClothDesc*>(desc);
        // The product is taken in 32 bits; for example, a 10 by 12 cloth gives 120 parts.
        size_arrays(this, cloth != nullptr ? std::uint32_t(cloth->width) * cloth->height : 0);
        return RESULT_OK;
    }
    const auto child_count = static_cast<std::uint32_t>(setup_->children.size());
    size_arrays(this, 1 + child_count);
    type_ids[0] = setup_->type_id;
    initial_transforms[0].assign(setup_->transform);
    world_transforms[0].assign(setup_->transform);
    for (std::uint32_t i = 1; i <= child_count; ++i) {
        ObjectSetup* child = setup_->children[i - 1];
        // A null child keeps type id 0 and identity transforms in its slot, so the part numbers
        // still line up with the child order.
        if (child == nullptr) continue;
        type_ids[i] = child->type_id;
        // A child's transform is stored relative to its parent; from here on the
        // set-up holds the absolute one.
        matrix4_multiply(&child->transform, &child->transform, &setup_->transform);
        initial_transforms[i].assign(child->transform);
        world_transforms[i].assign(child->transform);
    }
    return RESULT_OK;
}

ObjectSetup* ObjectParts::get_setup(std::uint32_t part) const {
    if (part == 0) return setup;
    // Rope and cloth parts outside the child list also give null. For example, part 3 of an
    // eight-segment rope with no children is null.
    if (part >= part_count || setup == nullptr || part - 1 >= setup->children.size())
        return nullptr;
    return setup->children[part - 1];
}

std::uint16_t ObjectParts::find_objects_near_point(const Vector3* point, float radius,
                                                   bool skip_static) {
    // With no core or no point there are zero hits.
    if (g_core == nullptr || point == nullptr) return 0;
    return g_core->find_objects_near_point(owner, point, radius, skip_static);
}

std::uint16_t ObjectParts::find_objects_near_part(float radius, std::uint32_t part,
                                                  bool skip_static) {
    if (g_core == nullptr) return 0;
    return g_core->find_objects_near_part(owner, radius, part, skip_static);
}

// Both positions start at the origin and stay there when a lookup fails. An object at (3, 4, 0)
// with no player found therefore gives 5.
float ObjectParts::distance_to_player() const {
    Vector3 mine, theirs;
    get_part_position(this, &mine, 0);
    EngineObject* player = find_player();
    if (player != nullptr) get_part_position(player->parts, &theirs, 0);
    return vector3_length(vector3_sub(mine, theirs));
}

void ObjectParts::enable_create_actor() {
    // Without a set-up or a physic description this does nothing.
    if (setup != nullptr && setup->physic != nullptr) setup->physic->create_actor = 1;
}

void ObjectParts::get_forward_axis(Vector3* out, std::uint32_t part) const {
    if (out == nullptr || part >= part_count || part >= world_transforms.size()) return;
    *out = matrix4_row2(&world_transforms[part]);
}

void get_part_position(const ObjectParts* parts, Vector3* out, std::uint32_t part) {
    // Both bounds are checked because part_count is a public field that can change apart from the
    // arrays.
    if (parts == nullptr || out == nullptr || part >= parts->part_count ||
        part >= parts->world_transforms.size())
        return;
    *out = matrix4_translation_of(&parts->world_transforms[part]);
}
