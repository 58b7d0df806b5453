#pragma once
// The list of live objects of the running level and the questions the engine,
// physics, the renderers and the machines ask of it every frame. The core
// holds one and forwards its list operations here.

#include <cstdint>
#include <map>
#include <unordered_map>

#include "scene/vector3.h"

class EngineObject;
class ObjectList;
class ObjectParts;

// Hits an asker keeps of one nearby-object query; the count goes on past
// them. A pile of thousands of objects in reach would otherwise give every
// machine beside it a copy of each, every frame.
constexpr std::uint32_t QUERY_HITS_KEPT = 256;

class LiveObjects {
public:
    void add_object(EngineObject* object);
    // Takes the level's list and tags its player (the last flagged object);
    // RESULT_OK. The core then has its frame timer count the next frame short.
    std::uint32_t set_object_list(ObjectList* list);
    ObjectList* get_object_list() const { return objects; }

    // Iteration: begin, then next until null. Nested iterations leave the outer
    // one where it was, as long as each is run to its end or ended.
    void begin_iteration();
    EngineObject* next_object();
    // Ends an iteration that stops early, restoring the enclosing one.
    void end_iteration();

    EngineObject* find_tagged_object(std::uint16_t tag) const;
    // The last listed object with that id.
    EngineObject* find_object_by_id(std::uint16_t object_id);
    void find_nearest_of_type(EngineObject* from, std::uint32_t type_id, EngineObject** out,
                              float* distance);
    std::uint16_t find_objects_near_point(EngineObject* asker, const Vector3* point, float radius,
                                          bool skip_static);
    std::uint16_t find_objects_near_part(EngineObject* asker, float radius, std::uint32_t part,
                                         bool skip_static);
    void reset_objects(std::uint32_t arg);

private:
    std::uint16_t find_objects_near(EngineObject* asker, const Vector3& centre, float radius,
                                    bool skip_static);

    ObjectList* objects = nullptr;  // not owned
    std::map<std::uint16_t, EngineObject*> tags;
    // The last listed object of each id, made again when the list is replaced
    // or grows: at a level's start every switch and rope end looks up the
    // object it names, and a scan of the list for each made that start grow
    // with the square of the level's size.
    std::unordered_map<std::uint16_t, EngineObject*> ids;
    const ObjectList* indexed_list = nullptr;
    std::uint32_t indexed_count = 0;
};

// Whether part i of the object rests on a static simple body.
bool is_static_part(EngineObject* object, std::uint32_t part);
