// The SDK behaviour our machines are tuned to, pinned with numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/physics/cooking.h"
#include "backend/physics/mass_properties.h"
#include "scene_fixture.h"

namespace physics::testing {
namespace {

// Density 0 makes the box static; its top is at y 0.5, so the ball of radius 0.25 should settle
// with its centre at 0.75 and no vertical speed.
TEST(Conformance, BallDroppedOnBoxComesToRestOnIt) {
    SceneFixture f;
    f.scene->create_actor(actor_at({0, 0, 0}, box_shape({2, 0.5f, 2}), 0));
    Actor* ball = f.scene->create_actor(actor_at({0, 3, 0}, sphere_shape(0.25f), 1.0f));
    ASSERT_NE(ball, nullptr);
    // Since 400 steps make 5 s, each step is 1/80 s; later tests rely on this.
    f.run(400);  // 5 s
    EXPECT_NEAR(ball->global_position().y, 0.75f, 0.02f);
    EXPECT_LT(std::fabs(ball->linear_velocity().y), 0.05f);
}

TEST(Conformance, MassIsDensityTimesVolumeOverAllShapes) {
    SceneFixture f;
    ActorDesc d = actor_at({0, 5, 0}, box_shape({0.5f, 0.5f, 0.5f}), 2.0f);
    ShapeDesc second = sphere_shape(0.5f);
    second.local.t = {2, 0, 0};
    d.shapes.push_back(second);
    Actor* a = f.scene->create_actor(d);
    ASSERT_NE(a, nullptr);
    // The box of half extent 0.5 has volume 1 and the sphere of radius 0.5 has volume about
    // 0.5236, so at density 2 the mass is about 3.047.
    const float expected = 2.0f * (1.0f + 4.0f / 3.0f * 3.14159265f * 0.125f);
    EXPECT_NEAR(a->mass(), expected, 1e-3f);
    // The centre of mass lies between the two, and the pose stays the actor's own.
    EXPECT_GT(a->cmass_local_position().x, 0.5f);
    // The box's 2 kg at x 0 and the sphere's 1.047 kg at x 2 put the centre of mass near x 0.687.
    EXPECT_NEAR(a->global_position().y, 5.0f, 1e-5f);
}

TEST(Conformance, UpdateMassFromShapesUsesNewDensity) {
    SceneFixture f;
    // A box of half extent 1 has volume 8, so density 1 gives mass 8.
    Actor* a = f.scene->create_actor(actor_at({0, 5, 0}, box_shape({1, 1, 1}), 1.0f));
    EXPECT_NEAR(a->mass(), 8.0f, 1e-4f);
    // Density 3 over the same volume gives 24, so the earlier density is not kept.
    a->update_mass_from_shapes(3.0f);
    EXPECT_NEAR(a->mass(), 24.0f, 1e-3f);
}

TEST(Conformance, DampingAboveOneSlowsAsTheSdkDoes) {
    SceneFixture f;
    f.scene->set_gravity({0, 0, 0});
    Actor* a = f.scene->create_actor(actor_at({0, 0, 0}, sphere_shape(0.5f), 1.0f));
    // Raising the cap keeps it from clipping the starting speed of 10.
    a->set_max_angular_velocity(100.0f);
    a->set_angular_damping(20.0f);
    a->set_angular_velocity({0, 10, 0});
    f.run(4);  // 0.05 s: exp(-20 * 0.05) = 0.368
    // Four steps at damping 20 must give exp(-1). A factor of 1 - 20/80 per step would give 10 *
    // 0.75^4 ≈ 3.16, and 1 / (1 + 0.25)^4 would give 4.10. Both lie outside the 0.05 tolerance, so
    // only exponential damping passes.
    EXPECT_NEAR(a->angular_velocity().y, 10.0f * std::exp(-1.0f), 0.05f);
}

TEST(Conformance, MaximumAngularVelocityPerBody) {
    SceneFixture f;
    f.scene->set_gravity({0, 0, 0});
    Actor* a = f.scene->create_actor(actor_at({0, 0, 0}, sphere_shape(0.5f), 1.0f));
    a->set_max_angular_velocity(2.0f);
    a->set_angular_velocity({0, 0, 50});
    f.run(1);
    // A single step clamps the set speed of 50 down to the body's own cap of 2.
    EXPECT_NEAR(a->angular_velocity().z, 2.0f, 1e-3f);
}

TEST(Conformance, ForcesLastOneStepAndTorqueTurns) {
    SceneFixture f;
    f.scene->set_gravity({0, 0, 0});
    Actor* a = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({0.5f, 0.5f, 0.5f}), 1.0f));
    a->set_linear_damping(0);
    // The box of half extent 0.5 at density 1 has mass 1.
    a->add_force({8, 0, 0});  // mass 1: 8 m/s^2 for one step
    f.run(1);
    EXPECT_NEAR(a->linear_velocity().x, 8.0f * STEP, 1e-4f);
    // Three more steps leave the speed unchanged: the force was cleared after one step and damping
    // is 0.
    f.run(3);
    EXPECT_NEAR(a->linear_velocity().x, 8.0f * STEP, 1e-4f);
    // With the force at about +0.5 in x from the centre, r x f = (0.5, 0, 0) x (0, 1, 0) = (0, 0,
    // 0.5), so z spin must be positive.
    a->add_force_at_position({0, 1, 0}, {0.5f, 0, 0});
    f.run(1);
    EXPECT_GT(a->angular_velocity().z, 0.0f);
}

TEST(Conformance, FrozenAxesHoldAgainstGravityAndSetVelocity) {
    SceneFixture f;
    Actor* a = f.scene->create_actor(actor_at({0, 5, 0}, sphere_shape(0.5f), 1.0f));
    a->raise_body_flag(BODY_FROZEN_POS_Y | BODY_FROZEN_ROT_X);
    a->set_linear_velocity({1, 3, 0});
    a->set_angular_velocity({4, 0, 0});
    // 40 steps are 0.5 s. At 1 m/s, x reaches about 0.5, while y stays put despite gravity and the
    // set speed of 3.
    f.run(40);
    EXPECT_NEAR(a->global_position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(a->global_position().x, 0.5f, 0.01f);
    // Angular speed about the frozen x axis reads 0 even though 4 was set.
    EXPECT_NEAR(a->angular_velocity().x, 0.0f, 1e-6f);
}

TEST(Conformance, ForceAtAPositionTurnsABodyWhosePositionIsFrozen) {
    SceneFixture f;
    f.scene->set_gravity({0, 0, 0});
    Actor* a = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({0.5f, 0.1f, 0.5f}), 1.0f));
    // With all three position axes frozen, the check below shows the force at an offset still adds
    // spin while the centre stays put.
    a->raise_body_flag(BODY_FROZEN_POS_X | BODY_FROZEN_POS_Y | BODY_FROZEN_POS_Z);
    a->add_force_at_position({0, 0, 4}, {0.5f, 0, 0});
    f.run(1);
    EXPECT_LT(a->angular_velocity().y, -0.1f);  // r x f = (0.5, 0, 0) x (0, 0, 4) = (0, -2, 0)
    EXPECT_NEAR(a->global_position().z, 0.0f, 1e-6f);
}

TEST(Conformance, GravityOffFloats) {
    SceneFixture f;
    Actor* a = f.scene->create_actor(actor_at({0, 5, 0}, sphere_shape(0.5f), 1.0f));
    a->raise_body_flag(BODY_DISABLE_GRAVITY);
    // 40 steps with gravity off leave the height unchanged. The next 0.5 s of falling from rest
    // must drop the sphere more than a metre.
    f.run(40);
    EXPECT_NEAR(a->global_position().y, 5.0f, 1e-5f);
    a->clear_body_flag(BODY_DISABLE_GRAVITY);
    f.run(40);
    EXPECT_LT(a->global_position().y, 4.0f);
}

TEST(Conformance, KinematicMoveCountsAtNextStepAndCarriesABodyOnTop) {
    SceneFixture f;
    // Kinematic after creation: gravity and the crate's weight must leave its y at 0, as the last
    // check shows.
    Actor* platform = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({2, 0.1f, 2}), 1.0f));
    platform->raise_body_flag(BODY_KINEMATIC);
    Actor* crate =
        f.scene->create_actor(actor_at({0, 0.35f, 0}, box_shape({0.25f, 0.25f, 0.25f}), 1.0f));
    f.run(80);  // settle
    const float start_x = crate->global_position().x;
    for (int i = 1; i <= 80; ++i) {
        // Gentle enough for friction to keep the crate in place.
        const float t = i / 80.0f;
        // The target x runs as 0.8 t², with t = i/80, so it ends at exactly 0.8 at i = 80.
        platform->move_global_position({0.8f * t * t, 0, 0});
        if (i == 1) EXPECT_NEAR(platform->global_position().x, 0.0f, 1e-6f);  // not before the step
        f.run(1);
    }
    EXPECT_NEAR(platform->global_position().x, 0.8f, 1e-5f);
    EXPECT_NEAR(crate->global_position().x - start_x, 0.8f, 0.03f);
    EXPECT_NEAR(platform->global_position().y, 0.0f, 1e-6f);
}

TEST(Conformance, SliderLimitsHoldALightBodyUnderABallsWeight) {
    SceneFixture f;
    Actor* button =
        f.scene->create_actor(actor_at({0, 1, 0}, box_shape({0.3f, 0.05f, 0.3f}), 0.5f));
    JointDesc desc;
    desc.actor1 = button;
    desc.anchor = {0, 1, 0};
    desc.axis = {0, 1, 0};
    Joint* slider = f.scene->create_joint(JointKind::cylindrical, desc);
    ASSERT_NE(slider, nullptr);
    // The button may only slide between 0 and 0.1 below its anchor, so under the ball it should
    // stop at y 0.9.
    slider->set_limits(-0.1f, 0.0f);
    // The ball's mass is about 7.8 * 0.065 ≈ 0.51, roughly 28 times the button's 0.018.
    f.scene->create_actor(actor_at({0, 1.6f, 0}, sphere_shape(0.25f), 7.8f));  // a steel ball
    f.run(200);
    EXPECT_NEAR(button->global_position().y, 0.9f, 0.001f);
    EXPECT_NEAR(button->global_position().x, 0.0f, 0.001f);
}

TEST(Conformance, SliderLeavesRotationAboutItsAxisFree) {
    SceneFixture f;
    f.scene->set_gravity({0, 0, 0});
    Actor* pole = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({0.1f, 1, 0.1f}), 1.0f));
    JointDesc desc;
    desc.actor1 = pole;
    desc.axis = {0, 1, 0};
    f.scene->create_joint(JointKind::cylindrical, desc);
    pole->set_angular_velocity({0, 1, 0});
    f.run(40);
    EXPECT_NEAR(pole->angular_velocity().y, 1.0f, 0.05f);
    // After 0.5 s at 1 rad/s about y, this entry of the rotation is ±sin 0.5 ≈ 0.48.
    EXPECT_GT(std::fabs(pole->global_pose().r[2]), 0.3f);  // it turned
}

TEST(Conformance, StaticActorIgnoresBodyOperations) {
    SceneFixture f;
    // Density 0 gives a static actor. The body flag and the force below must be refused.
    Actor* a = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({1, 1, 1}), 0));
    a->raise_body_flag(BODY_KINEMATIC);
    a->add_force({1, 0, 0});
    EXPECT_EQ(a->body_flags(), 0u);
    EXPECT_EQ(a->mass(), 0.0f);
}

TEST(Conformance, ThinBoardsKeepTheirThickness) {
    SceneFixture f;
    f.scene->create_actor(actor_at({0, 0, 0}, box_shape({1, 0.002f, 1}), 0));
    Actor* ball = f.scene->create_actor(actor_at({0, 0.5f, 0}, sphere_shape(0.1f), 1.0f));
    f.run(200);
    // The board's top is at 0.002, so a ball of radius 0.1 rests with its centre at 0.102.
    EXPECT_NEAR(ball->global_position().y, 0.102f, 0.01f);
}

// Bits 0, 1 and 2 of i pick the signs of x, y and z, so i = 0..7 gives each corner once; for
// example, 5 gives (+x, -y, +z).
ShapeDesc hull_box(Vec3 h) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    ShapeDesc s;
    s.kind = ShapeKind::convex;
    s.convex = cook_convex(corners);
    return s;
}

// Bullet grows a hull by its collision margin; a ball must still rest on the cooked surface, and
// straight below where it was dropped: on a platform slab, and on a hull thinner than two margins.
TEST(Conformance, BallRestsOnAHullsCookedSurface) {
    struct Row {
        const char* name;
        Vec3 half_extents;
    } rows[] = {{"platform slab", {4, 0.05f, 4}}, {"thin hull", {1, 0.003f, 1}}};
    for (const Row& r : rows) {
        SceneFixture f;
        ASSERT_NE(f.scene->create_actor(actor_at({0, 0, 0}, hull_box(r.half_extents), 0)), nullptr)
            << r.name;
        // The ball's radius of 0.2 sits on the hull's top face at half_extents.y.
        const float rest_y = r.half_extents.y + 0.2f;
        Actor* ball = f.scene->create_actor(
            actor_at({0.3f, rest_y + 0.2f, -0.7f}, sphere_shape(0.2f), 10.0f));
        ASSERT_NE(ball, nullptr) << r.name;
        f.run(400);
        const Vec3 p = ball->global_position();
        EXPECT_NEAR(p.y, rest_y, 1e-3f) << r.name;
        EXPECT_NEAR(p.x, 0.3f, 1e-4f) << r.name;
        EXPECT_NEAR(p.z, -0.7f, 1e-4f) << r.name;
        EXPECT_TRUE(ball->is_sleeping()) << r.name;
    }
}

// A ball that grows (the pumped air ball) collides at its new size with
// everything, not only with what overlapped it before: dropped onto two rails
// farther apart than its old width, it rests on them.
TEST(Conformance, GrownSphereRestsOnRailsItsOldSizeFellBetween) {
    SceneFixture f;
    for (float z : {-0.37f, 0.37f})
        f.scene->create_actor(actor_at({0, 0, z}, box_shape({1, 0.05f, 0.05f}), 0));
    Actor* ball = f.scene->create_actor(actor_at({0, 0.6f, 0}, sphere_shape(0.3f), 1.0f));
    ASSERT_NE(ball, nullptr);
    // The ball takes one step at its old size before it grows.
    f.run(1);
    // The ball's shape 0 grows to 0.44, past the rails' inner edges at |z| = 0.37 - 0.05 = 0.32,
    // which the old radius of 0.3 fitted between.
    ball->set_sphere_radius(0, 0.44f);
    f.run(160);  // 2 s
    // Resting on the rails' inner edges, 0.32 from its centre.
    EXPECT_NEAR(ball->global_position().y, 0.05f + std::sqrt(0.44f * 0.44f - 0.32f * 0.32f), 0.02f);
}

TEST(MassProperties, HullOfACubeMatchesTheBox) {
    std::vector<Vec3> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back({i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f});
    auto hull = cook_convex(pts);
    ASSERT_NE(hull, nullptr);
    const MassProperties mp = surface_mass_properties(hull->vertices, hull->triangles);
    const MassProperties box = box_mass_properties({1, 1, 1});
    // The cube of half extent 1 has volume 2³ = 8, and its first inertia entry must match the
    // analytic box's.
    EXPECT_NEAR(mp.volume, 8.0f, 1e-3f);
    EXPECT_NEAR(mp.inertia[0], box.inertia[0], 1e-3);
    EXPECT_NEAR(mp.inertia[1], 0.0, 1e-3);
}

TEST(Cooking, FlatOrTooFewPointsGiveNoHull) {
    std::vector<Vec3> line;
    // All eight points lie on the y axis at y 1.9 or 2.0, a line with no volume.
    for (int i = 0; i < 8; ++i) line.push_back({0, 1.9f + 0.1f * (i & 1), 0});
    EXPECT_EQ(cook_convex(line), nullptr);
    // Three points span only a flat triangle, so no hull is cooked either.
    EXPECT_EQ(cook_convex(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr);
}

}  // namespace
}  // namespace physics::testing
