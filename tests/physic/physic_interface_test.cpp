/*
 * Checks the physics module as the game drives it. It covers which of the two scenes an actor is
 * placed in by height, and how the player ball keeps an actor in each scene and is handed between
 * them with hysteresis. It also covers forces applied every substep but copied into the parts only
 * at substep 0, friction combine modes passed on to the SDK's materials, releasing both of the
 * ball's actors, and no stepping while the core reports no player. Every ball is built by
 * make_ball through the fixture's make_player_ball, which also makes it the player.
 */
#include "physic/physic_interface.h"

#include <gtest/gtest.h>

#include "backend/physics/actor.h"
#include "backend/physics/scene.h"
#include "backend/physics/sdk.h"
#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"
#include "physic/physic_resource_factory.h"
#include "scene/actor.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"
#include "tests/physic/physic_fixture.h"

namespace {

using physic_testing::STEP;

class PhysicTest : public physic_testing::PhysicFixture {
protected:
    // A marble ball at height y, built as the engine builds it.
    void make_ball(float y) {
        // setup and desc are fixture members because setup.physic points at desc and the ball's
        // parts keep a pointer to setup, so both must outlive make_ball.
        auto shapes = std::make_shared<physics::ActorDesc>();
        physics::ShapeDesc sphere;
        sphere.kind = physics::ShapeKind::sphere;
        sphere.radius = 0.25f;
        shapes->shapes.push_back(sphere);
        shapes->body = physics::BodyDesc{};
        shapes->density = 1.0f;
        desc.actor_desc = shapes;
        desc.collision_group = 7;
        setup.type_name = "ACTOR_MARBLE_BALL";
        setup.physic = &desc;
        matrix4_translation(&setup.transform, 0, y, 0);
        make_player_ball(setup);
    }

    ObjectSetup setup;
    PhysicActorDesc desc;
};

TEST_F(PhysicTest, ActorsArePlacedInTheSceneOfTheirHeight) {
    physics::ActorDesc d;
    physics::ShapeDesc box;
    box.kind = physics::ShapeKind::box;
    box.half_extents = {1, 1, 1};
    d.shapes.push_back(box);
    // -9.3 stays in the upper scene while -9.4 already goes to the lower one, so the height
    // boundary lies between those two rows.
    struct Row {
        float y;
        bool lower;
    } rows[] = {{-9.3f, false}, {-9.4f, true}, {-9.45f, true}, {-9.6f, true}, {5.0f, false}};
    for (const Row& r : rows) {
        physics::Scene* scene = nullptr;
        physics::Actor* a = physic.create_actor(nullptr, &scene, &d, r.y, false);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(scene, r.lower ? physic.lower_scene : physic.upper_scene) << r.y;
        EXPECT_EQ(a->scene(), scene);
    }
}

TEST_F(PhysicTest, PlayerBallLivesInBothScenes) {
    make_ball(5.0f);
    ASSERT_NE(body()->primary_actor, nullptr);
    ASSERT_NE(body()->secondary_actor, nullptr);
    EXPECT_EQ(body()->primary_actor->scene(), physic.upper_scene);
    EXPECT_EQ(body()->secondary_actor->scene(), physic.lower_scene);
    EXPECT_EQ(body()->primary_actor->group(), 7);
    EXPECT_FLOAT_EQ(body()->last_contact_height, 5.0f);
}

TEST_F(PhysicTest, BallChangesSceneBelowTheSplitAndBackWithHysteresis) {
    make_ball(0.0f);
    // The frame count caps the wait at 200 frames, so a ball that never leaves the upper scene
    // fails the ASSERT below instead of looping forever.
    int frames = 0;
    while (physic.upper_active && frames++ < 200) frame();
    ASSERT_FALSE(physic.upper_active);
    EXPECT_TRUE(ball.in_lower_scene);
    physics::Actor* lower = body()->secondary_actor;
    EXPECT_LE(lower->global_position().y, PHYSIC_SCENE_SPLIT_HIGH);
    EXPECT_LT(lower->linear_velocity().y, -5.0f);  // the fall goes on in the lower scene

    // Resting inside the band: it stays where it is.
    PhysicObject* object = ball.parts->physic;
    // Gravity is turned off both through the object and on the lower actor's own flag, and the
    // velocity is zeroed, so the ball holds still at -9.35, inside the band, for all five frames.
    object->set_gravity_enabled(false, 0);
    lower->raise_body_flag(physics::BODY_DISABLE_GRAVITY);
    const Vector3 still(0, 0, 0);
    object->set_linear_velocity(&still, 0);
    lower->set_global_position({0, -9.35f, 0});
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_FALSE(physic.upper_active);
    }
    // Risen above the return height: back to the upper scene.
    lower->set_global_position({0, -9.2f, 0});
    // frame(1) runs substep 0 alone, so a single substep at -9.2 is enough to switch back, and the
    // primary actor then stands at the lower actor's height.
    frame(1);
    EXPECT_TRUE(physic.upper_active);
    EXPECT_FALSE(ball.in_lower_scene);
    EXPECT_NEAR(body()->primary_actor->global_position().y, -9.2f, 1e-4f);
}

TEST_F(PhysicTest, ForcesAreScaledCopiesAppliedEverySubstepAndWrittenBackOnce) {
    make_ball(5.0f);
    PhysicObject* object = ball.parts->physic;
    object->set_gravity_enabled(false, 0);
    object->set_linear_damping(0.0f, 0);
    const float mass = object->get_mass(0);
    ASSERT_GT(mass, 0.0f);
    Vector3 f(mass, 0, 0);  // 1 m/s^2
    object->add_force(&f, 0);
    EXPECT_FLOAT_EQ(f.x, mass);  // the caller's vector is left alone
    // A force equal to the mass for two substeps of 0.0125 s gives 2 × 0.0125 = 0.025 m/s. After
    // substep 1 the parts still read 0, because results are copied back only at substep 0.
    physic.update(STEP, false, 1);
    EXPECT_FLOAT_EQ(ball.parts->linear_velocity[0].x, 0.0f);  // not yet written back
    physic.update(STEP, false, 0);
    EXPECT_NEAR(ball.parts->linear_velocity[0].x, 2 * STEP, 1e-4f);
    EXPECT_NEAR(ball.parts->world_transforms[0].m[13], 5.0f, 1e-3f);
}

TEST_F(PhysicTest, MaterialsMapTheCombineModes) {
    struct Row {
        std::uint32_t mode;
        physics::Combine combine;
    } rows[] = {{1, physics::Combine::average},
                {2, physics::Combine::min},
                {3, physics::Combine::max},
                {4, physics::Combine::multiply},
                {7, physics::Combine::average}};
    // Modes 1 to 4 map to average, min, max and multiply, and the unknown mode 7 falls back to
    // average. The material keeps the mode it was given and receives a non-zero index.
    for (const Row& r : rows) {
        PhysicMaterial m;
        m.friction_combine_mode = r.mode;
        physic.create_material(&m);
        EXPECT_NE(m.material_index, 0u);
        EXPECT_EQ(m.friction_combine_mode, r.mode);
        // The SDK material is looked up by the index create_material stored, narrowed to 16 bits.
        EXPECT_EQ(
            physic.sdk->material(static_cast<std::uint16_t>(m.material_index)).friction_combine,
            r.combine);
    }
}

TEST_F(PhysicTest, ReleaseBodyRemovesBothActorsOfTheBall) {
    make_ball(5.0f);
    // body() still returns the body after release, with both actor pointers cleared, and the frame
    // after it must step with neither actor present.
    EXPECT_EQ(ball.parts->physic->release_body(0), RESULT_OK);
    EXPECT_EQ(body()->primary_actor, nullptr);
    EXPECT_EQ(body()->secondary_actor, nullptr);
    EXPECT_EQ(physic.upper_scene->actor_count(), 0u);
    EXPECT_EQ(physic.lower_scene->actor_count(), 0u);
    frame();
}

TEST_F(PhysicTest, NoPlayerNoStep) {
    make_ball(5.0f);
    // With no player the update steps nothing, so the ball stays at its spawn height of 5 even
    // with gravity on.
    core.player = nullptr;
    frame();
    EXPECT_FLOAT_EQ(body()->primary_actor->global_position().y, 5.0f);
}

}  // namespace
