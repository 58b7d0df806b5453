#include <gtest/gtest.h>

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "tests/backend_physics/scene_fixture.h"

namespace physics::testing {
namespace {

class JointProjectionTest : public ::testing::Test, public SceneFixture {
protected:
    // A bar held by the world at the origin, its centre at (0.5, 0, 0), gravity off.
    Joint* held_bar(JointKind kind, bool world_first, JointProjection projection) {
        bar = scene->create_actor(actor_at({0.5f, 0, 0}, box_shape({0.5f, 0.05f, 0.05f}), 1.0f));
        bar->raise_body_flag(BODY_DISABLE_GRAVITY);
        JointDesc d;
        (world_first ? d.actor1 : d.actor0) = bar;
        d.axis = {0, 0, 1};
        d.projection = projection;
        return scene->create_joint(kind, d);
    }
    Actor* bar = nullptr;
};

constexpr JointProjection PROJECTED{PROJECTION_POINT_MIN_DISTANCE, 0.001f,
                                    DEFAULT_PROJECTION_ANGLE};

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The velocity of the actor's point at p (world space).
Vec3 point_velocity(const Actor& a, Vec3 p) {
    const Vec3 c = a.global_position(), v = a.linear_velocity();
    const Vec3 w = cross(a.angular_velocity(), {p.x - c.x, p.y - c.y, p.z - c.z});
    return {v.x + w.x, v.y + w.y, v.z + w.z};
}

// A body torn away from its joint, and still moving away, is put back within the projection
// distance after the next step, and its anchor no longer moves away; without projection the solver
// only pulls it back part of the way.
TEST_F(JointProjectionTest, DriftedBodyIsPutBackWithinTheDistance) {
    struct Case {
        JointKind kind;
        bool world_first;
        bool projected;
    };
    const Case cases[] = {{JointKind::revolute, true, true},  {JointKind::revolute, false, true},
                          {JointKind::spherical, true, true}, {JointKind::spherical, false, true},
                          {JointKind::revolute, true, false}, {JointKind::spherical, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " world first "
                                          << c.world_first << " projected " << c.projected);
        Joint* joint = held_bar(c.kind, c.world_first, c.projected ? PROJECTED : JointProjection{});
        ASSERT_NE(joint, nullptr);
        EXPECT_NEAR(joint->anchor_gap(), 0.0f, 1e-6f);
        const Vec3 drift{0.0f, -0.3f, 0.2f};
        bar->set_global_position({0.5f + drift.x, drift.y, drift.z});
        bar->set_linear_velocity({0.0f, -3.0f, 2.0f});
        EXPECT_NEAR(joint->anchor_gap(), std::sqrt(dot(drift, drift)), 1e-5f);
        run(1);
        if (c.projected) {
            EXPECT_LE(joint->anchor_gap(), 0.001f + 1e-5f);
            EXPECT_LE(dot(point_velocity(*bar, joint->global_anchor()), drift), 1e-3f);
        } else {
            EXPECT_GT(joint->anchor_gap(), 0.1f);
        }
        scene->release_actor(bar);
    }
}

// A hinge whose body was turned off its axis is turned back within the projection angle.
TEST_F(JointProjectionTest, HingeIsTurnedBackWithinTheAngle) {
    for (bool projected : {true, false}) {
        SCOPED_TRACE(projected);
        Joint* hinge =
            held_bar(JointKind::revolute, true, projected ? PROJECTED : JointProjection{});
        ASSERT_NE(hinge, nullptr);
        // Turned by 0.6 about the bar's own length (x), through the anchor's line.
        Pose pose = bar->global_pose();
        const float c = std::cos(0.6f), s = std::sin(0.6f);
        const float r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
        for (int i = 0; i < 9; ++i) pose.r[i] = r[i];
        bar->set_global_pose(pose);
        EXPECT_NEAR(hinge->axis_gap(), 0.6f, 1e-4f);
        run(1);
        if (projected) {
            EXPECT_LE(hinge->axis_gap(), DEFAULT_PROJECTION_ANGLE + 1e-4f);
            EXPECT_LE(hinge->anchor_gap(), 0.001f + 1e-5f);
        } else {
            EXPECT_GT(hinge->axis_gap(), 0.2f);
        }
        scene->release_actor(bar);
    }
}

// Two bodies that nothing holds: the heavy one holds the group, and the light one is put back
// onto it, whichever of them drifted.
TEST_F(JointProjectionTest, LightBodyFollowsTheHeavyOneWhenNothingHoldsThem) {
    for (bool heavy_drifts : {false, true}) {
        SCOPED_TRACE(heavy_drifts);
        Actor* heavy = scene->create_actor(actor_at({0, 0, 0}, sphere_shape(0.2f), 50.0f));
        Actor* light = scene->create_actor(actor_at({1, 0, 0}, sphere_shape(0.2f), 1.0f));
        for (Actor* a : {heavy, light}) a->raise_body_flag(BODY_DISABLE_GRAVITY);
        JointDesc d;
        d.actor0 = light;
        d.actor1 = heavy;
        d.anchor = {0.5f, 0, 0};
        d.projection = PROJECTED;
        Joint* joint = scene->create_joint(JointKind::spherical, d);
        ASSERT_NE(joint, nullptr);
        Actor* drifter = heavy_drifts ? heavy : light;
        const Vec3 at = drifter->global_position();
        drifter->set_global_position({at.x, at.y + 0.4f, at.z});
        const Vec3 heavy_before = heavy->global_position();
        run(1);
        EXPECT_LE(joint->anchor_gap(), 0.001f + 1e-5f);
        const Vec3 heavy_after = heavy->global_position();
        // Only the solver's own pull moves the heavy body, a fiftieth of the light one's.
        EXPECT_NEAR(heavy_after.y, heavy_before.y, 0.01f);
        scene->release_actor(heavy);
        scene->release_actor(light);
    }
}

TEST_F(JointProjectionTest, SlidersAreNeverProjected) {
    Joint* slider = held_bar(JointKind::cylindrical, true, PROJECTED);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->projection().mode, PROJECTION_NONE);
    Joint* hinge = held_bar(JointKind::revolute, true, PROJECTED);
    EXPECT_EQ(hinge->projection().mode, PROJECTION_POINT_MIN_DISTANCE);
}

}  // namespace
}  // namespace physics::testing
