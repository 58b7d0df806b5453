#include <gtest/gtest.h>

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "tests/backend_physics/scene_fixture.h"

namespace physics::testing {
namespace {

class JointTest : public ::testing::Test, public SceneFixture {};

// A bar hanging from the world at its left end swings down under gravity and stops at the
// hinge's limit, from whichever side the limits are measured.
TEST_F(JointTest, HingeSwingsWithinItsLimits) {
    Actor* bar = scene->create_actor(actor_at({0.5f, 0, 0}, box_shape({0.5f, 0.05f, 0.05f}), 1.0f));
    ASSERT_NE(bar, nullptr);
    for (bool world_first : {true, false}) {
        bar->set_global_pose(Pose{});
        bar->set_global_position({0.5f, 0, 0});
        bar->set_linear_velocity({});
        bar->set_angular_velocity({});
        JointDesc d;
        (world_first ? d.actor1 : d.actor0) = bar;
        d.axis = {0, 0, 1};
        Joint* hinge = scene->create_joint(JointKind::revolute, d);
        ASSERT_NE(hinge, nullptr);
        hinge->set_limits(-0.5f, 0.5f);
        float lowest = 0.0f;
        for (int i = 0; i < 160; ++i) {
            run(1);
            const Vec3 p = bar->global_position();
            const float angle = std::atan2(p.y, p.x);
            lowest = std::min(lowest, angle);
            ASSERT_LT(std::fabs(angle), 0.56f) << "step " << i;
            ASSERT_NEAR(std::hypot(p.x, p.y), 0.5f, 0.02f);
        }
        EXPECT_LT(lowest, -0.45f);  // it did reach the stop
        scene->release_joint(hinge);
    }
}

// The motor turns the second actor relative to the first at the velocity asked for.
TEST_F(JointTest, HingeMotorTurnsTheBodyAtItsVelocity) {
    for (bool world_first : {true, false}) {
        Actor* wheel =
            scene->create_actor(actor_at({0, 0, 0}, box_shape({0.3f, 0.1f, 0.3f}), 1.0f));
        wheel->raise_body_flag(BODY_DISABLE_GRAVITY);
        JointDesc d;
        (world_first ? d.actor1 : d.actor0) = wheel;
        d.axis = {0, 1, 0};
        Joint* hinge = scene->create_joint(JointKind::revolute, d);
        ASSERT_NE(hinge, nullptr);
        hinge->set_motor(2.0f, 50.0f);
        run(80);
        const float expected = world_first ? 2.0f : -2.0f;
        EXPECT_NEAR(wheel->angular_velocity().y, expected, 0.05f);
        EXPECT_NEAR(wheel->angular_velocity().x, 0.0f, 0.01f);
        // Off again: the wheel keeps turning freely, no longer driven.
        hinge->set_motor(0.0f, 0.0f);
        wheel->set_angular_velocity({0, 0.5f, 0});
        run(8);
        EXPECT_NEAR(wheel->angular_velocity().y, 0.5f, 0.05f);
        scene->release_actor(wheel);
    }
}

// A weight on a ball joint tears it when its load exceeds the break force, and falls; below
// the limit the joint holds it.
TEST_F(JointTest, BreakableJointTearsAboveItsLimit) {
    struct Case {
        float break_force;
        bool breaks;
    };
    for (const Case& c : {Case{5.0f, true}, Case{50000.0f, false}}) {
        // 1000 kg: a load of about 9810 N on the joint.
        Actor* weight =
            scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({0.5f, 0.5f, 0.5f}), 1000.0f));
        JointDesc d;
        d.actor0 = weight;
        d.axis = {0, 1, 0};
        Joint* joint = scene->create_joint(JointKind::spherical, d);
        ASSERT_NE(joint, nullptr);
        joint->set_breakable(c.break_force, 50.0f);
        EXPECT_TRUE(joint->breakable());
        run(80);
        EXPECT_EQ(joint->broken(), c.breaks);
        if (c.breaks)
            EXPECT_LT(weight->global_position().y, -2.0f);
        else
            EXPECT_NEAR(weight->global_position().y, -0.5f, 0.05f);
        scene->release_actor(weight);
    }
}

TEST_F(JointTest, JointsAreListedInTheOrderMade) {
    Actor* a = scene->create_actor(actor_at({0, 0, 0}, sphere_shape(0.1f), 1.0f));
    Actor* b = scene->create_actor(actor_at({1, 0, 0}, sphere_shape(0.1f), 1.0f));
    JointDesc d;
    d.actor0 = a;
    d.actor1 = b;
    d.anchor = {0.5f, 0, 0};
    Joint* first = scene->create_joint(JointKind::spherical, d);
    d.actor1 = nullptr;
    Joint* second = scene->create_joint(JointKind::revolute, d);
    EXPECT_EQ(scene->joint(0), first);
    EXPECT_EQ(scene->joint(1), second);
    EXPECT_EQ(scene->joint(2), nullptr);
    EXPECT_EQ(first->actor(0), a);
    EXPECT_EQ(first->actor(1), b);
    EXPECT_EQ(second->actor(1), nullptr);
    EXPECT_NEAR(first->global_anchor().x, 0.5f, 1e-5f);
    EXPECT_FALSE(first->breakable());
}

TEST(NormalToTangents, GivesAnOrthonormalBasis) {
    for (Vec3 n : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{0.6f, 0, -0.8f},
                   Vec3{0.48f, 0.6f, 0.64f}}) {
        Vec3 t1, t2;
        normal_to_tangents(n, t1, t2);
        auto dot = [](Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        EXPECT_NEAR(dot(t1, t1), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(t2, t2), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(t1, n), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(t2, n), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(t1, t2), 0.0f, 1e-5f);
    }
    Vec3 t1, t2;
    normal_to_tangents({}, t1, t2);
    EXPECT_EQ(t1.x, 1.0f);
    EXPECT_EQ(t2.z, 1.0f);
}

}  // namespace
}  // namespace physics::testing
