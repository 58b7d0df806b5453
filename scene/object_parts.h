#pragma once
// Everything built for one object from its set-up: the physic object, the
// mesh and particle parts, and per-part arrays. Part 0 is the object's own
// set-up, parts 1, 2, ... its children in order (or a rope's segments, a
// cloth's elements).

#include <cstdint>
#include <vector>

#include "scene/matrix4.h"

class EngineObject;
class MeshPart;
class ObjectSetup;
class ParticlePart;
class PhysicObject;

class ObjectParts {
public:
    ObjectParts() = default;
    ObjectParts(const ObjectParts&) = delete;
    ObjectParts& operator=(const ObjectParts&) = delete;

    // Sizes and fills the per-part arrays from the set-up (one identity part
    // without one); makes the children's set-up transforms absolute.
    std::uint32_t setup_parts(ObjectSetup* setup);
    // Part 0: the set-up; part i: child set-up i - 1; null beyond the parts.
    ObjectSetup* get_setup(std::uint32_t part) const;
    // Live-object queries around a point or around one of this object's parts;
    // the hits go to the owning actor's query results.
    std::uint16_t find_objects_near_point(const Vector3* point, float radius, bool skip_static);
    std::uint16_t find_objects_near_part(float radius, std::uint32_t part, bool skip_static);
    // Distance from part 0 to the player's part 0; a missing one counts as the origin.
    float distance_to_player() const;
    void enable_create_actor();
    // Row 2 of the part's world transform; out unchanged beyond the parts.
    void get_forward_axis(Vector3* out, std::uint32_t part) const;
    void set_owner(EngineObject* object) { owner = object; }

    PhysicObject* physic = nullptr;
    MeshPart* mesh = nullptr;
    ParticlePart* particles = nullptr;
    EngineObject* owner = nullptr;
    ObjectSetup* setup = nullptr;
    std::vector<Vector3> linear_velocity;
    std::vector<Vector3> angular_velocity;
    std::vector<std::uint8_t> part_flags;
    std::vector<float> part_scales;
    std::uint32_t part_count = 0;
    std::vector<std::uint32_t> type_ids;
    std::vector<Matrix4> initial_transforms;
    std::vector<Matrix4> world_transforms;
};

// The translation of the part's world transform; out unchanged beyond the parts.
void get_part_position(const ObjectParts* parts, Vector3* out, std::uint32_t part);
