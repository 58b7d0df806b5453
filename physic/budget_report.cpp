/*
 * Turns a physics budget overflow into one error log line that names the limit, what the overflow
 * does to later bodies, and the two bodies that met it. describe renders each body through the
 * resource factory's set-up lookup plus its global position, and on_budget_reached picks the
 * wording by budget kind.
 */
#include "backend/physics/actor.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "physic/physic_interface.h"
#include "physic/physic_resource_factory.h"
#include "scene/object_setup.h"

namespace {

// The level object whose body the actor is, as its set-up names it, and where the body is.
std::string describe(const physics::Actor* actor) {
    // A null actor is reported as released rather than read.
    if (!actor) return "a released body";
    const ObjectSetup* setup = g_physic && g_physic->resource_factory
                                   ? g_physic->resource_factory->setup_of(actor)
                                   : nullptr;
    const physics::Vec3 p = actor->global_position();
    const std::string where = format_text("at (%.1f, %.1f, %.1f)", static_cast<double>(p.x),
                                          static_cast<double>(p.y), static_cast<double>(p.z));
    // Without a set-up only the position is given, e.g. "a body at (1.0, 2.0, 3.0)".
    if (!setup) return "a body " + where;
    return format_text("%s \"%s\" (id %u) ", setup->type_name.c_str(), setup->mesh_file.c_str(),
                       static_cast<unsigned>(setup->object_id)) +
           where;
}

}  // namespace

void BudgetReport::on_budget_reached(physics::Budget budget, std::uint32_t limit, physics::Actor* a,
                                     physics::Actor* b) {
    // Any budget other than pairs is worded as contact manifolds.
    const bool pairs = budget == physics::Budget::pairs;
    morvel::trace::error(
        "physics: %u %s in one scene, the most it keeps; %s, first %s and %s",
        static_cast<unsigned>(limit), pairs ? "overlapping pairs" : "contact manifolds",
        pairs ? "bodies that come to overlap beyond it are not paired and pass through each other"
              : "shapes that come to touch beyond it make no contact",
        describe(a).c_str(), describe(b).c_str());
}
