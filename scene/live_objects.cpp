/*
 * Answers the engine's questions about a borrowed ObjectList, through a shared cursor held in the
 * list itself. begin_iteration saves a nonzero outer cursor on saved_cursors, next_object walks to
 * the end, and end_iteration restores the saved cursor. This lets a scanning query run inside
 * another iteration. find_tagged_object reads the tag map, and find_object_by_id reads an id index
 * that is rebuilt only when needed. Nearest and radius queries walk every part of every object
 * except the asker, and reset_objects returns non-player actors and their non-static simple-body
 * parts to their initial transforms.
 */
#include "scene/live_objects.h"

#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"

namespace {

// The whole object is judged by the setup of part 0: true only when it has physics of the simple
// actor type.
bool has_simple_body(const ObjectParts* parts) {
    const ObjectSetup* setup = parts != nullptr ? parts->get_setup(0) : nullptr;
    return setup != nullptr && setup->physic != nullptr &&
           setup->physic->physic_actor_type == PHYSIC_ACTOR_SIMPLE;
}

Vector3 part_position(const ObjectParts* parts, std::uint32_t part) {
    Vector3 p;
    get_part_position(parts, &p, part);
    return p;
}

}  // namespace

// False unless the object has parts, a physics object and a simple body; then the part's own body
// decides, and a missing body counts as not static.
bool is_static_part(EngineObject* object, std::uint32_t part) {
    if (object == nullptr || object->parts == nullptr || object->parts->physic == nullptr)
        return false;
    if (!has_simple_body(object->parts)) return false;
    PhysicBody* body = object->parts->physic->get_body(part);
    return body != nullptr && body->is_static != 0;
}

void LiveObjects::add_object(EngineObject* object) {
    if (objects != nullptr) objects->add(object);
}

// Each player found overwrites tags[1], so the last player in list order wins; with no player,
// tags[1] is left as it was.
std::uint32_t LiveObjects::set_object_list(ObjectList* list) {
    objects = list;
    begin_iteration();
    while (EngineObject* object = next_object()) {
        auto* actor = dynamic_cast<Actor*>(object);
        if (actor != nullptr && actor->is_player()) tags[1] = object;
    }
    return RESULT_OK;
}

void LiveObjects::begin_iteration() {
    if (objects == nullptr) return;
    // A cursor of 0 is not pushed; with nothing saved, end_iteration resets to 0, which is the
    // same place.
    if (objects->cursor != 0) objects->saved_cursors.push_back(objects->cursor);
    objects->cursor = 0;
}

EngineObject* LiveObjects::next_object() {
    if (objects == nullptr) return nullptr;
    // Stops at the smaller of count and the vector's size; reaching the end ends the iteration
    // itself, so a loop run to null needs no end_iteration.
    if (objects->cursor < objects->count && objects->cursor < objects->objects.size())
        return objects->objects[objects->cursor++];
    end_iteration();
    return nullptr;
}

void LiveObjects::end_iteration() {
    if (objects == nullptr) return;
    if (!objects->saved_cursors.empty()) {
        objects->cursor = objects->saved_cursors.back();
        objects->saved_cursors.pop_back();
    } else {
        objects->cursor = 0;
    }
}

EngineObject* LiveObjects::find_tagged_object(std::uint16_t tag) const {
    auto it = tags.find(tag);
    return it != tags.end() ? it->second : nullptr;
}

EngineObject* LiveObjects::find_object_by_id(std::uint16_t object_id) {
    if (objects == nullptr) return nullptr;
    // Only a different list or a changed count triggers a rebuild; otherwise lookups reuse the map
    // built last time.
    if (objects != indexed_list || objects->count != indexed_count) {
        ids.clear();
        for (std::uint32_t i = 0; i < objects->count && i < objects->objects.size(); ++i) {
            auto* actor = dynamic_cast<Actor*>(objects->objects[i]);
            // Later entries overwrite earlier ones, so a duplicated id maps to the last listed
            // actor; non-actors are never indexed.
            if (actor != nullptr) ids[actor->get_object_id()] = actor;
        }
        indexed_list = objects;
        indexed_count = objects->count;
    }
    auto it = ids.find(object_id);
    return it != ids.end() ? it->second : nullptr;
}

void LiveObjects::find_nearest_of_type(EngineObject* from, std::uint32_t type_id,
                                       EngineObject** out, float* distance) {
    Vector3 origin;
    if (from != nullptr) get_part_position(from->parts, &origin, 0);
    EngineObject* best = nullptr;
    // With no match, out gets null and distance gets 0.
    float best_distance = 0.0f;
    begin_iteration();
    while (EngineObject* object = next_object()) {
        if (object == from || object->parts == nullptr) continue;
        for (std::uint32_t i = 0; i < object->parts->part_count; ++i) {
            // The type is asked per part, so one object can match through any of its non-static
            // parts.
            if (is_static_part(object, i) || object->get_type(i) != type_id) continue;
            const float d = vector3_length(vector3_sub(part_position(object->parts, i), origin));
            // Strict less-than keeps the first of equal distances in list order.
            if (best == nullptr || d < best_distance) {
                best = object;
                best_distance = d;
            }
        }
    }
    if (out != nullptr) *out = best;
    if (distance != nullptr) *distance = best_distance;
}

std::uint16_t LiveObjects::find_objects_near_point(EngineObject* asker, const Vector3* point,
                                                   float radius, bool skip_static) {
    // A null point finds nothing and returns 0.
    if (point == nullptr) return 0;
    return find_objects_near(asker, *point, radius, skip_static);
}

std::uint16_t LiveObjects::find_objects_near_part(EngineObject* asker, float radius,
                                                  std::uint32_t part, bool skip_static) {
    // A missing asker, missing parts or an out-of-range part returns 0 without scanning.
    if (asker == nullptr || asker->parts == nullptr || part >= asker->parts->part_count) return 0;
    return find_objects_near(asker, part_position(asker->parts, part), radius, skip_static);
}

std::uint16_t LiveObjects::find_objects_near(EngineObject* asker, const Vector3& centre,
                                             float radius, bool skip_static) {
    // A non-actor asker still gets a count, but no results are stored for it.
    auto* asking_actor = dynamic_cast<Actor*>(asker);
    std::uint16_t count = 0;
    std::uint32_t kept = 0;
    // The first kept hit clears the asker's earlier results, so a query that finds nothing leaves
    // the previous results in place.
    bool clear_first = true;
    begin_iteration();
    while (EngineObject* object = next_object()) {
        if (object == asker || object->parts == nullptr) continue;
        Actor* actor = nullptr;
        for (std::uint32_t i = 0; i < object->parts->part_count; ++i) {
            // The distance first: it rules out nearly every part, and the
            // other tests cost more.
            const float d = vector3_length(vector3_sub(part_position(object->parts, i), centre));
            // The negated test also skips NaN distances.
            if (!(d <= radius)) continue;
            if (skip_static && is_static_part(object, i)) continue;
            // The cast is done at most once per object, and only after one of its parts is in
            // range.
            if (actor == nullptr) actor = dynamic_cast<Actor*>(object);
            QueryHit* record = actor != nullptr ? actor->get_query_hit() : nullptr;
            // Objects that are not actors, or that have no hit record, are neither kept nor
            // counted.
            if (record == nullptr) continue;
            record->parts = object->parts;
            record->part_index = i;
            record->distance = d;
            // The asker keeps its own copy of each hit, so an object found with two
            // parts yields two distinct results rather than two views of its last part.
            if (asking_actor != nullptr && kept < QUERY_HITS_KEPT) {
                asking_actor->add_query_result(record, clear_first);
                ++kept;
                clear_first = false;
            }
            // The count saturates at 65535 and runs past QUERY_HITS_KEPT: 300 hits return 300 with
            // 256 kept.
            if (count < UINT16_MAX) ++count;
        }
    }
    return count;
}

void LiveObjects::reset_objects(std::uint32_t arg) {
    begin_iteration();
    while (EngineObject* object = next_object()) {
        auto* actor = dynamic_cast<Actor*>(object);
        const bool is_player = actor != nullptr && actor->is_player();
        // Players are skipped here and, through the owner test below, their parts are too.
        if (actor != nullptr && !is_player) actor->reset(arg);
        ObjectParts* parts = object->parts;
        if (parts == nullptr || !has_simple_body(parts)) continue;
        auto* owner = dynamic_cast<Actor*>(parts->owner);
        if (owner != nullptr && owner->is_player()) continue;
        // The loop also stops at the size of world_transforms.
        for (std::uint32_t i = 0; i < parts->part_count && i < parts->world_transforms.size();
             ++i) {
            if (is_static_part(object, i)) continue;
            // Restoring a non-static part 0 makes the actor visible again.
            if (i == 0 && actor != nullptr) actor->set_visible(true);
            parts->world_transforms[i].assign(parts->initial_transforms[i]);
            // The physics body is reset to the same initial transform, so the body and the drawn
            // part start from one pose.
            if (parts->physic != nullptr)
                parts->physic->reset_body(&parts->initial_transforms[i], i);
        }
    }
}
