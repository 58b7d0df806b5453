#include "backend/physics/actor.h"
#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "scene/engine_object.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

bool holds(PhysicBody* body, const physics::Actor* actor) {
    return body && (body->primary_actor == actor || body->secondary_actor == actor);
}

// The level object whose body the actor is, as its set-up names it; "a released body" when no
// listed object holds it.
std::string describe(const physics::Actor* actor) {
    ObjectList* list = g_core ? g_core->get_object_list() : nullptr;
    if (!actor || !list) return "a released body";
    for (std::uint32_t i = 0; i < list->count && i < list->objects.size(); ++i) {
        EngineObject* object = list->objects[i];
        ObjectParts* parts = object ? object->parts : nullptr;
        if (!parts || !parts->physic) continue;
        for (std::uint32_t part = 0; part < parts->part_count; ++part) {
            if (!holds(parts->physic->get_body(part), actor)) continue;
            const ObjectSetup* setup = parts->get_setup(part);
            const physics::Vec3 p = actor->global_position();
            return format_text(
                "%s \"%s\" (id %u) at (%.1f, %.1f, %.1f)", setup ? setup->type_name.c_str() : "?",
                setup ? setup->mesh_file.c_str() : "?",
                setup ? static_cast<unsigned>(setup->object_id) : 0u, static_cast<double>(p.x),
                static_cast<double>(p.y), static_cast<double>(p.z));
        }
    }
    return "a body of no level object";
}

}  // namespace

void BudgetReport::on_budget_reached(physics::Budget budget, std::uint32_t limit, physics::Actor* a,
                                     physics::Actor* b) {
    const bool pairs = budget == physics::Budget::pairs;
    morvel::trace::error(
        "physics: %u %s in one scene, the most it keeps; %s, first %s and %s",
        static_cast<unsigned>(limit), pairs ? "overlapping pairs" : "contact manifolds",
        pairs ? "bodies that come to overlap beyond it are not paired and pass through each other"
              : "shapes that come to touch beyond it make no contact",
        describe(a).c_str(), describe(b).c_str());
}
