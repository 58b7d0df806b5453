#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "physic/resource_factory.h"

class ObjectSetup;
class PhysicBody;
class PhysicFluidBody;
class PhysicFluidDesc;

namespace physics {
class Scene;
class Sdk;
}  // namespace physics

// The physics side of the resource factory: physic objects, collision shapes fitted to models,
// and bodies built from object set-ups. Owns every body it makes; the physic objects it makes
// belong to their callers.
class PhysicResourceFactory : public ResourceFactory {
public:
    PhysicResourceFactory();
    ~PhysicResourceFactory() override;

    std::uint32_t init(Kernel* kernel) override;
    std::uint32_t build_collision_shapes(PhysicActorDesc* desc, MeshPart* mesh,
                                         std::uint32_t model_index) override;
    std::uint32_t create_physic_body(ObjectSetup* setup, PhysicBody** out) override;
    std::uint32_t create_physic_object(PhysicObject** out) override;

    std::uint32_t create_fluid_body(PhysicFluidDesc* desc, PhysicFluidBody* body);

    physics::Scene* scene = nullptr;
    physics::Sdk* sdk = nullptr;

private:
    void build_rigid_body(ObjectSetup* setup, PhysicBody* body);

    std::vector<std::unique_ptr<PhysicBody>> bodies;
};
