/*
 * Gives fit-point actors their setup and their chain of points. collect_fitpoints puts the
 * object's own position first and then follows next_fitpoint_id links through the target
 * interface. build_parts hands the setup to the engine and starts every part at the placed
 * transform. take_from_level charges a level-wide budget and reports a refusal when the count does
 * not fit.
 */
#include "game/actors/fit_point_actor.h"

#include <algorithm>
#include <set>
#include <string>

#include "game/target_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/query_hit.h"

std::uint32_t attach_setup_deferred(Actor* actor, ObjectSetup* setup) {
    if (actor == nullptr) return 0;
    actor->setup = setup;
    // An existing query hit is kept; one is created only when the actor has none.
    if (actor->query_hit == nullptr) actor->query_hit = new QueryHit();
    return 0;
}

void follow_fitpoints(FitPointChain chain, std::uint32_t id, std::vector<FitPoint>* out) {
    if (out == nullptr) return;
    std::set<std::uint32_t> seen;
    while (id != 0) {
        // The seen set catches loops and MAX_FITPOINTS caps the length; the point where the chain
        // is cut is not added.
        if (!seen.insert(id).second || out->size() >= MAX_FITPOINTS) {
            morvel::trace::error("fit point chain loops or is too long at point %u; cut there", id);
            return;
        }
        FitPoint point;
        // Each lookup fills the point and returns the next id, and 0 ends the chain. Without a
        // target one default point is added and the chain ends.
        if (g_target != nullptr)
            id = chain == FitPointChain::ROPE ? g_target->get_rope_fitpoint(id, &point)
                                              : g_target->get_cloth_fitpoint(id, &point);
        else
            id = 0;
        // Pushed after the lookup, so the last point, whose next id is 0, is kept.
        out->push_back(point);
    }
}

std::uint32_t FitPointActor::attach_setup(ObjectSetup* setup_) {
    return attach_setup_deferred(this, setup_);
}

void FitPointActor::collect_fitpoints(FitPointChain chain) {
    FitPoint first;
    if (setup != nullptr) {
        const float* m = setup->transform.m;
        // The object's position is the translation held in elements 12 to 14 of its transform.
        first.pos = Vector3(m[12], m[13], m[14]);
    }
    std::int32_t value = 0;
    // Only rope chains record what their first point is attached to.
    if (chain == FitPointChain::ROPE && has_property("attached_to_id")) {
        read_integer("attached_to_id", &value);
        first.attached_to_id = static_cast<std::uint32_t>(value);
    }
    std::int32_t next = 0;
    const bool chained = has_property("next_fitpoint_id");
    if (chained) {
        read_integer("next_fitpoint_id", &next);
        first.next_fitpoint_id = static_cast<std::uint32_t>(next);
    }
    fitpoints.push_back(first);
    // Appends to fitpoints without clearing it, after the object's own point.
    if (chained) follow_fitpoints(chain, first.next_fitpoint_id, &fitpoints);
}

void FitPointActor::build_parts() {
    if (parts == nullptr || setup == nullptr) return;
    parts->set_owner(this);
    // The owner is set even when no engine is there to initialise the parts.
    if (g_engine == nullptr) return;
    g_engine->init_object(setup, parts);
    // The parts start where the object was placed, not at the origin: the
    // engine's fall check reads them before the first physics step has
    // written the segments' poses back.
    for (std::uint32_t i = 0; i < parts->part_count; ++i) {
        if (i < parts->initial_transforms.size())
            parts->initial_transforms[i].assign(setup->transform);
        if (i < parts->world_transforms.size()) parts->world_transforms[i].assign(setup->transform);
    }
}

void FitPointActor::refuse(const char* noun, const std::string& why) const {
    report_limit(noun, why + "; not built");
}

bool FitPointActor::take_from_level(std::uint32_t LevelBudget::*used, std::uint64_t count,
                                    std::uint32_t max, const char* noun, const char* unit) {
    LevelBudget* budget = level_budget();
    // Without a level budget every request is allowed and nothing is counted.
    if (budget == nullptr) return true;
    // The min keeps left at 0 when the used count already exceeds max, instead of wrapping. For
    // example, with max 480 and 430 used, 50 are left, so a sail of 54 is refused and one of 48
    // brings the count to 478.
    const std::uint32_t left = max - std::min(budget->*used, max);
    if (count > left) {
        refuse(noun, "needs " + std::to_string(count) + " " + unit + ", but only " +
                         std::to_string(left) + " of the level's " + std::to_string(max) +
                         " are left");
        return false;
    }
    // count is at most left, which is at most max, so the cast keeps its value.
    budget->*used += static_cast<std::uint32_t>(count);
    return true;
}
