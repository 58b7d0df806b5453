#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/fluid.h"
#include "backend/physics/scene.h"
#include "physic/physic_desc.h"
#include "physic/physic_object.h"
#include "physic/physic_resource_factory.h"
#include "physic/resource_factory.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "tests/backend_physics/scene_fixture.h"
#include "tests/physic/physic_fixture.h"

namespace {

class FluidBodyTest : public physic_testing::PhysicFixture {
protected:
    PhysicFluidBody* build_fluid(PhysicFluidDesc& desc) {
        return dynamic_cast<PhysicFluidBody*>(build(desc));
    }
};

// A fluid body holds its 27 particles 10.1 to 10.3 above the ground whatever its description
// says, and the scene it lives in moves them: they fall onto the floor and lie on it.
TEST_F(FluidBodyTest, ParticlesFallFromTenMetresOntoTheFloor) {
    using physics::testing::actor_at;
    using physics::testing::box_shape;
    physic.upper_scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({10, 0.5f, 10}), 0.0f));

    PhysicFluidDesc desc;
    desc.model = "data/models/anything";
    PhysicFluidBody* body = build_fluid(desc);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->actor_type, PHYSIC_ACTOR_FLUID);
    EXPECT_EQ(body->scene, physic.upper_scene);
    ASSERT_NE(body->fluid, nullptr);
    const std::vector<physics::Vec3>& particles = body->fluid->particles();
    ASSERT_EQ(particles.size(), 27u);
    for (const physics::Vec3& p : particles) {
        EXPECT_GE(p.y, 10.1f - 1e-5f);
        EXPECT_LE(p.y, 10.3f + 1e-5f);
    }
    for (int i = 0; i < 240; ++i) physic.upper_scene->simulate(physic_testing::STEP);
    ASSERT_EQ(particles.size(), 27u);
    for (const physics::Vec3& p : particles) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LT(p.y, 0.3f);
    }

    PhysicFluidDesc off;
    off.create_actor = 0;
    EXPECT_EQ(build_fluid(off)->fluid, nullptr);
}

// A fluid body given back, as a replaced level's objects are: its fluid leaves the scene, which
// steps it no more.
TEST_F(FluidBodyTest, ReleasedFluidLeavesItsScene) {
    auto* factory = static_cast<PhysicResourceFactory*>(physic.get_resource_factory());
    const std::uint32_t before = physic.upper_scene->fluid_count();
    PhysicFluidDesc desc;
    PhysicFluidBody* body = build_fluid(desc);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->fluid, nullptr);
    EXPECT_EQ(physic.upper_scene->fluid_count(), before + 1);
    ObjectParts parts;
    parts.part_count = 1;
    factory->create_physic_object(&parts.physic);
    ASSERT_NE(parts.physic, nullptr);
    parts.physic->init(&parts);
    parts.physic->set_body(body, 0);

    factory->release_parts(&parts);
    EXPECT_EQ(physic.upper_scene->fluid_count(), before);
    // The scene steps on without the freed fluid.
    for (int i = 0; i < 8; ++i) physic.upper_scene->simulate(physic_testing::STEP);
}

}  // namespace
