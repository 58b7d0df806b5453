/*
 * Adds objects to the level's owned list and finds one by id, checking only the actors among the
 * list's first count entries.
 */
#include "scene/level_base.h"

#include "scene/actor.h"
#include "scene/object_list.h"

LevelBase::~LevelBase() { delete objects; }

void LevelBase::add_object(EngineObject* object) {
    if (objects != nullptr) objects->add(object);
}

EngineObject* LevelBase::find_object(std::uint16_t object_id) const {
    if (objects == nullptr) return nullptr;
    // Bounded by both count and the vector's size, so a count above the stored objects never reads
    // past the vector.
    for (std::uint32_t i = 0; i < objects->count && i < objects->objects.size(); ++i) {
        auto* actor = dynamic_cast<Actor*>(objects->objects[i]);
        if (actor != nullptr && actor->get_object_id() == object_id) return objects->objects[i];
    }
    return nullptr;
}
