/*
 * Picks the collision sphere a part is culled with, read from either the object's own physic
 * description or one of its child setups.
 */
#include "render/part_bounds.h"

#include "physic/physic_desc.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

void part_bounding_sphere(const ObjectParts& parts, Vector3* centre_offset, float* radius,
                          std::uint32_t part) {
    const ObjectSetup* setup = parts.setup;
    if (setup == nullptr || setup->physic == nullptr) return;
    const PhysicActorDesc* physic = setup->physic;
    if (part == 0 || physic->physic_actor_type == PHYSIC_ACTOR_ROPE) {
        *radius = physic->radius;
        *centre_offset = physic->centre;
        return;
    }
    // Part n of a simple body reads child n-1, and only while n is below the part count: part 2
    // needs at least three parts and two children.
    if (part < parts.part_count && physic->physic_actor_type == PHYSIC_ACTOR_SIMPLE &&
        part - 1 < setup->children.size()) {
        const ObjectSetup* child = setup->children[part - 1];
        if (child == nullptr || child->physic == nullptr) return;
        *radius = child->physic->radius;
        *centre_offset = child->physic->centre;
    }
}
