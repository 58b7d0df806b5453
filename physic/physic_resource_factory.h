#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "physic/resource_factory.h"

class ObjectSetup;
class PhysicBody;
class PhysicFluidBody;
class PhysicFluidDesc;
class PhysicActorDesc;
class PhysicClothBody;
class PhysicClothDesc;
class PhysicRopeBody;
class PhysicRopeDesc;
struct Vector3;

namespace physics {
class Actor;
class Joint;
class Scene;
class Sdk;
struct Vec3;
}  // namespace physics

// The tuning every actor made from a description gets: group, dampings, angular velocity cap
// and sleep velocities. Does nothing for a null actor.
void tune_actor(physics::Actor* actor, const PhysicActorDesc& desc);
// The description's collision group as an actor takes it. The many small actors of a rope or
// a sail join their scene in it: moving an actor to another group takes it out of the scene and
// back, at a cost that grows with everything the scene holds.
std::uint16_t collision_group_of(const PhysicActorDesc& desc);

// The physics side of the resource factory: physic objects, collision shapes fitted to models,
// and bodies built from object set-ups. Owns every physic object and body it makes.
class PhysicResourceFactory : public ResourceFactory {
public:
    PhysicResourceFactory();
    ~PhysicResourceFactory() override;

    std::uint32_t init(Kernel* kernel) override;
    std::uint32_t build_collision_shapes(PhysicActorDesc* desc, MeshPart* mesh,
                                         std::uint32_t model_index) override;
    std::uint32_t create_physic_body(ObjectSetup* setup, PhysicBody** out) override;
    std::uint32_t create_physic_object(PhysicObject** out) override;
    // Takes the record's physic object out of the scenes (every actor of its bodies, with the
    // joints that hold them) and frees it with the bodies it was given.
    void release_parts(ObjectParts* parts) override;
    // What the factory holds now: the physic objects and bodies not yet given back.
    std::size_t object_count() const { return objects.size(); }
    std::size_t body_count() const { return bodies.size(); }
    // The set-up of the object part whose body the actor is; null when no physic object holds it.
    const ObjectSetup* setup_of(const physics::Actor* actor) const;

    std::uint32_t create_fluid_body(PhysicFluidDesc* desc, PhysicFluidBody* body);

    // Ropes. The segments and every joint of a rope go into the scene of its first segment; an
    // end body (null: the world) holds its end with the actor it has in that scene.
    std::uint32_t create_rope_body(PhysicRopeDesc* desc, PhysicRopeBody* rope,
                                   PhysicBody* start_body, bool attach_start, PhysicBody* end_body,
                                   bool attach_end);
    // A capsule whose axis runs along direction, placed in the scene of scene_height.
    // `group`: the collision group the segment joins the scene in.
    physics::Actor* create_rope_segment(const Vector3* position, const Vector3* direction,
                                        const float* radius, float length, float density,
                                        float scene_height, std::uint16_t group = 0);

    // Cloth: the elements, all in the scene of the first one, then their joints.
    std::uint32_t build_cloth(PhysicClothDesc* desc, PhysicClothBody* cloth);
    physics::Actor* create_cloth_body(PhysicClothDesc* desc, const Vector3* position,
                                      const Vector3* u, const Vector3* v, const Vector3* extents,
                                      float density, float scene_height);
    std::uint32_t join_cloth_elements(PhysicClothDesc* desc, PhysicClothBody* cloth);
    // Pins one element to the world at its border side along direction.
    physics::Joint* create_segment_joint(physics::Actor* actor, PhysicClothDesc* desc,
                                         const physics::Vec3* direction, bool breakable);
    // One joint between element (i, j) and its neighbour by code: 1 along v, 3 back along u,
    // 4 along u, 5 and 6 the two diagonals ahead along v.
    physics::Joint* link_cloth_elements(PhysicClothBody* cloth, PhysicClothDesc* desc,
                                        std::uint32_t i, std::uint32_t j, std::uint32_t code);
    physics::Joint* link_cloth_elements_sprung(PhysicClothBody* cloth, PhysicClothDesc* desc,
                                               std::uint32_t i, std::uint32_t j, std::uint32_t code,
                                               Vector3 offset);

    physics::Scene* scene = nullptr;
    physics::Sdk* sdk = nullptr;

private:
    void build_rigid_body(ObjectSetup* setup, PhysicBody* body);
    physics::Joint* create_rope_joint(physics::Scene* scene, physics::Actor* a, physics::Actor* b,
                                      const physics::Vec3& anchor, const physics::Vec3& axis,
                                      float swing_limit, const PhysicRopeDesc& desc);

    std::vector<std::unique_ptr<PhysicBody>> bodies;
    std::vector<std::unique_ptr<PhysicObject>> objects;
};
