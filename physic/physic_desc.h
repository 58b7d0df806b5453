#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/vector3.h"

namespace physics {
class Actor;
class ActorDesc;
class Fluid;
class Scene;
}  // namespace physics

// Kinds of physic body.
constexpr std::uint32_t PHYSIC_ACTOR_SIMPLE = 1;
constexpr std::uint32_t PHYSIC_ACTOR_ROPE = 2;
constexpr std::uint32_t PHYSIC_ACTOR_CLOTH = 3;
constexpr std::uint32_t PHYSIC_ACTOR_FLUID = 4;

// How collision shapes are fitted to an object's model.
constexpr std::uint32_t COLLISION_NONE = 1;
constexpr std::uint32_t COLLISION_SPHERE = 2;
constexpr std::uint32_t COLLISION_BOX = 3;
constexpr std::uint32_t COLLISION_MESH = 4;
constexpr std::uint32_t COLLISION_PMAP = 5;
constexpr std::uint32_t COLLISION_CONVEX = 6;
constexpr std::uint32_t COLLISION_CUSTOM = 7;
constexpr std::uint32_t COLLISION_PMAP_CUSTOM = 8;

class PhysicBody;

// The physic part of an object set-up. The larger kinds (rope, cloth, fluid) derive from it;
// clone() copies the dynamic kind, sharing the built shapes.
class PhysicActorDesc {
public:
    PhysicActorDesc() = default;
    PhysicActorDesc(const PhysicActorDesc&) = default;
    PhysicActorDesc& operator=(const PhysicActorDesc&) = default;
    virtual ~PhysicActorDesc() = default;
    virtual PhysicActorDesc* clone() const { return new PhysicActorDesc(*this); }

    std::uint8_t flag = 0;
    std::uint32_t build_count = 0;
    std::uint32_t kind = 14;  // the engine's category of physic actor descriptions
    std::string model;        // model path without extension, e.g. "data/models/platform_4x4"
    std::uint32_t physic_actor_type = PHYSIC_ACTOR_SIMPLE;
    std::uint32_t collision_object = 0;
    std::uint32_t collision_group = 0;
    std::uint8_t create_actor = 1;
    std::uint8_t is_static = 1;
    std::uint8_t is_magnetic = 0;
    float density = 0.0f;  // 0: static actors
    float sleep_linear_velocity = 0.123f;
    float sleep_angular_velocity = 0.123f;
    float max_angular_velocity = 2.0f;
    float linear_damping = 0.5f;
    float angular_damping = 0.5f;
    std::uint32_t material_index = 0;
    float radius = 0.2f;  // fitted bounding sphere
    float extent[3] = {0.0f, 0.0f, 0.0f};
    Vector3 centre;
    // The built actor description with its shapes; shared by every copy of this description.
    std::shared_ptr<physics::ActorDesc> actor_desc;
};

class PhysicRopeDesc : public PhysicActorDesc {
public:
    PhysicRopeDesc() { physic_actor_type = PHYSIC_ACTOR_ROPE; }
    PhysicActorDesc* clone() const override { return new PhysicRopeDesc(*this); }

    std::uint32_t joint_kind = 2;
    Vector3 start_point{0.0f, 0.0f, 0.0f};
    Vector3 end_point{10.0f, 0.0f, 0.0f};
    PhysicBody* start_body = nullptr;  // null: the world
    PhysicBody* end_body = nullptr;
    std::uint8_t attach_start = 0;
    std::uint8_t attach_end = 0;
    PhysicBody* first_segment = nullptr;
    PhysicBody* last_segment = nullptr;
    std::uint8_t breakable = 0;
    float break_force = 200.0f;
    float break_torque = 50.0f;
    std::uint16_t segment_count = 20;
    float segment_radius = 0.05f;
    float segment_length = 0.1f;  // caps included
    float segment_gap = 0.0f;
    float start_gap = 0.0f;
    float end_gap = 0.0f;
};

class PhysicClothDesc : public PhysicActorDesc {
public:
    PhysicClothDesc() { physic_actor_type = PHYSIC_ACTOR_CLOTH; }
    PhysicActorDesc* clone() const override { return new PhysicClothDesc(*this); }

    std::uint32_t joint_kind = 2;  // 1 revolute, 2 spherical, other: no joints
    Vector3 corner_a;
    Vector3 corner_b;
    Vector3 corner_c;
    Vector3 corner_d;  // filled by the sail; the grid is spanned by the first three
    std::uint8_t breakable = 0;
    std::uint8_t pins_breakable = 0;
    float break_force = 200.0f;
    float break_torque = 50.0f;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    Vector3 element_extents;
    float element_gap = 0.0f;
    float border_margin = 0.0f;
    float projection_distance = 0.0f;
    float projection_angle = 0.0f;
    float limit = 0.5f;
    float twist_limit = 0.5f;
    std::uint8_t collide_elements = 0;
    std::uint8_t pin_border = 0;
    std::uint8_t pin_corners_only = 0;
    std::uint8_t link_along_u = 0;
    std::uint8_t link_along_v = 0;
    std::uint8_t link_diagonal = 0;
    std::uint8_t projection = 0;
    struct Spring {
        std::uint8_t enabled = 0;
        float spring = 0.0f;
        float damper = 0.0f;
        float target = 0.0f;
    };
    Spring joint_spring;
    Spring swing_spring;
    Spring twist_spring;
};

class PhysicFluidDesc : public PhysicActorDesc {
public:
    PhysicFluidDesc() { physic_actor_type = PHYSIC_ACTOR_FLUID; }
    PhysicActorDesc* clone() const override { return new PhysicFluidDesc(*this); }

    std::uint16_t value = 0;
    Vector3 vector;
};

// The body of one part of a physic object. Rigid bodies use the actor fields; ropes and cloth
// keep rigid bodies of their own per segment or element.
class PhysicBody {
public:
    PhysicBody() = default;
    PhysicBody(const PhysicBody&) = delete;
    PhysicBody& operator=(const PhysicBody&) = delete;
    virtual ~PhysicBody() = default;

    virtual std::uint32_t segment_count() { return 0; }
    virtual PhysicBody* segment(std::uint32_t /*i*/) { return nullptr; }

    std::uint8_t is_static = 1;
    std::uint8_t is_magnetic = 0;
    Vector3 force;  // accumulated by game code over one frame
    Vector3 torque;
    float last_contact_height = 0.0f;
    std::uint8_t flag = 0;
    std::uint32_t actor_type = PHYSIC_ACTOR_SIMPLE;
    physics::Actor* primary_actor = nullptr;
    physics::Scene* primary_scene = nullptr;
    physics::Scene* secondary_scene = nullptr;  // the lower scene, for a two-scene body
    physics::Actor* secondary_actor = nullptr;
};

class PhysicRopeBody : public PhysicBody {
public:
    PhysicRopeBody() { actor_type = PHYSIC_ACTOR_ROPE; }
    std::uint32_t segment_count() override { return static_cast<std::uint32_t>(segments.size()); }
    PhysicBody* segment(std::uint32_t i) override {
        return i < segments.size() ? segments[i].get() : nullptr;
    }

    std::vector<std::unique_ptr<PhysicBody>> segments;
    physics::Scene* scene = nullptr;
};

class PhysicClothBody : public PhysicBody {
public:
    PhysicClothBody() { actor_type = PHYSIC_ACTOR_CLOTH; }

    // Element (i, j) sits at index width * j + i.
    std::vector<std::unique_ptr<PhysicBody>> elements;
    physics::Scene* scene = nullptr;
    std::uint32_t element_count = 0;
};

class PhysicFluidBody : public PhysicBody {
public:
    PhysicFluidBody() { actor_type = PHYSIC_ACTOR_FLUID; }

    physics::Fluid* fluid = nullptr;
    physics::Scene* scene = nullptr;
};
