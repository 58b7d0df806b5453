// A ball dropped onto a platform with no input must come to rest straight below where it was
// dropped. The platform and the marble ball are built the way level 5 builds them: the materials
// and tuning of its configuration, the slab from the platform table through the convex builder,
// the ball through the sphere builder, both bodies through the resource factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/physics/actor.h"
#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_resource_factory.h"
#include "scene/actor.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"
#include "tests/fixtures/null_parts.h"
#include "tests/physic/physic_fixture.h"

namespace {

constexpr float BALL_RADIUS = 0.2f;

// The render model as the builders see it: only its bounding sphere is read.
class ModelBounds : public fixtures::NullMeshPart {
public:
    explicit ModelBounds(float r) : radius(r) {}
    std::uint32_t get_bounding_sphere(Vector3* c, float* r) override {
        *c = Vector3(0, 0, 0);
        *r = radius;
        return RESULT_OK;
    }
    float radius;
};

struct Drop {
    const char* model;
    Vector3 platform;  // the platform's origin
    float top;         // height of the slab's top above that origin
    Vector3 ball;      // where the ball is let go
};

class PlatformRest : public physic_testing::PhysicFixture,
                     public ::testing::WithParamInterface<Drop> {
protected:
    std::uint32_t material(float restitution, float static_friction, float dynamic_friction,
                           std::uint32_t combine) {
        auto m = std::make_unique<PhysicMaterial>();
        m->restitution = restitution;
        m->static_friction = static_friction;
        m->dynamic_friction = dynamic_friction;
        m->friction_combine_mode = combine;
        physic.create_material(m.get());
        materials.push_back(std::move(m));
        return materials.back()->material_index;
    }

    // FLOOR_STATIC, a COLLISION_CONVEX platform as the level places it.
    void place_platform(const std::string& model, const Vector3& at) {
        slab_desc.collision_object = COLLISION_CONVEX;
        slab_desc.material_index = material(0.1f, 0.8f, 0.6f, 1);
        slab_desc.model = model;
        ModelBounds bounds(6.0f);
        physic.get_resource_factory()->build_collision_shapes(&slab_desc, &bounds, 0);
        ASSERT_TRUE(slab_desc.actor_desc) << model;
        slab_setup.type_name = "BLOCK_PLATFORM";
        slab_setup.physic = &slab_desc;
        matrix4_translation(&slab_setup.transform, at.x, at.y, at.z);
        physic.get_resource_factory()->create_physic_body(&slab_setup, &slab_body);
        ASSERT_NE(slab_body, nullptr);
        ASSERT_NE(slab_body->primary_actor, nullptr);
    }

    // ACTOR_MARBLE_BALL with MARBLE_BALL_PLAYER, as the player ball builds it.
    void place_ball(const Vector3& at) {
        ball_desc.collision_object = COLLISION_SPHERE;
        ball_desc.collision_group = 7;
        ball_desc.material_index = material(0.2f, 0.9f, 0.7f, 0);
        ball_desc.is_static = 0;
        ball_desc.density = 10.0f;
        ball_desc.max_angular_velocity = 15.0f;
        ball_desc.linear_damping = 0.3f;
        ball_desc.angular_damping = 0.5f;
        ball_desc.sleep_linear_velocity = 0.01f;
        ball_desc.sleep_angular_velocity = 0.01f;
        ball_desc.model = "data/models/marbleball";
        ModelBounds bounds(BALL_RADIUS);
        physic.get_resource_factory()->build_collision_shapes(&ball_desc, &bounds, 0);
        ASSERT_TRUE(ball_desc.actor_desc);
        ball_setup.type_name = "ACTOR_MARBLE_BALL";
        ball_setup.physic = &ball_desc;
        matrix4_translation(&ball_setup.transform, at.x, at.y, at.z);
        make_player_ball(ball_setup);
        ASSERT_NE(body(), nullptr);
        ASSERT_NE(body()->primary_actor, nullptr);
    }

    std::vector<std::unique_ptr<PhysicMaterial>> materials;
    PhysicActorDesc slab_desc;
    ObjectSetup slab_setup;
    PhysicBody* slab_body = nullptr;
    PhysicActorDesc ball_desc;
    ObjectSetup ball_setup;
};

TEST_P(PlatformRest, BallDroppedWithNoInputStaysWhereItLands) {
    const Drop& d = GetParam();
    place_platform(d.model, d.platform);
    place_ball(d.ball);
    for (int i = 0; i < 100; ++i) frame();

    Vector3 p(-99, -99, -99);
    get_part_position(ball.parts, &p, 0);
    EXPECT_NEAR(p.x, d.ball.x, 1e-3f);
    EXPECT_NEAR(p.z, d.ball.z, 1e-3f);
    // On the slab's top itself, not on the collision margin above it.
    EXPECT_NEAR(p.y, d.platform.y + d.top + BALL_RADIUS, 1e-3f);
    EXPECT_TRUE(body()->primary_actor->is_sleeping());
}

INSTANTIATE_TEST_SUITE_P(Level5, PlatformRest,
                         ::testing::Values(
                             // Level 5's first spawn point over its first platform.
                             Drop{"data/models/platform_8x8", {0, 0, 0}, 2.0f, {0, 2.4f, 2}},
                             // Over the diagonal that splits the slab's top into triangles.
                             Drop{"data/models/platform_8x8", {0, 0, 0}, 2.0f, {1.5f, 2.4f, 1.5f}},
                             // A small platform away from the origin, near its edge.
                             Drop{
                                 "data/models/platform_4x4", {0, 0, -6}, 2.0f, {0.7f, 2.4f, -7.6f}},
                             // The platform whose top lies higher.
                             Drop{"data/models/platform_6x8", {3, 0, 1}, 3.025f, {5, 3.6f, 0}}));

}  // namespace
