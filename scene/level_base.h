#pragma once
// The abstract level the game derives its level from.

#include <cstdint>
#include <string>

#include "scene/vector3.h"

class EngineObject;
class ObjectList;

class LevelBase {
public:
    LevelBase() = default;
    LevelBase(const LevelBase&) = delete;
    LevelBase& operator=(const LevelBase&) = delete;
    // Virtual, so a game level deleted through this base is torn down whole.
    virtual ~LevelBase();

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void update(float dt) = 0;
    virtual void load(const std::string& path) = 0;
    virtual void set_finish_point(float x, float y, float z) = 0;
    virtual void get_finish_point(Vector3* out) = 0;
    virtual void add_waypoint(std::uint32_t, std::uint32_t, float, float, float) {}
    virtual std::uint32_t get_waypoint(std::uint32_t, void*) { return 0; }
    virtual void add_rope_fitpoint(std::uint32_t, std::uint32_t, std::uint32_t, float, float,
                                   float) {}
    virtual std::uint32_t get_rope_fitpoint(std::uint32_t, void*) { return 0; }
    virtual void add_cloth_fitpoint(std::uint32_t, std::uint32_t, std::uint32_t, float, float,
                                    float) {}
    virtual std::uint32_t get_cloth_fitpoint(std::uint32_t, void*) { return 0; }
    virtual void add_spawn_point(void*) {}
    virtual bool get_spawn_points(void*) { return false; }

    void add_object(EngineObject* object);
    // The first listed object with that id; null when none or no list.
    EngineObject* find_object(std::uint16_t object_id) const;
    ObjectList* get_object_list() const { return objects; }

    ObjectList* objects = nullptr;  // owned (not the objects)
};
