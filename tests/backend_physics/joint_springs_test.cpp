#include <gtest/gtest.h>

#include <cmath>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "tests/backend_physics/scene_fixture.h"

namespace physics::testing {
namespace {

class JointSpringTest : public ::testing::Test, public SceneFixture {};

Pose turned_about_y(Vec3 at, float angle) {
    Pose p;
    p.r[0] = std::cos(angle);
    p.r[2] = std::sin(angle);
    p.r[6] = -std::sin(angle);
    p.r[8] = std::cos(angle);
    p.t = at;
    return p;
}

float angle_about_y(const Pose& p) { return std::atan2(p.r[2], p.r[0]); }

// A body twisted about the joint axis turns back toward rest when the twist is sprung, and stays
// twisted when it is not; from either side of the joint.
TEST_F(JointSpringTest, TwistSpringTurnsTheBodyBackTowardRest) {
    struct Case {
        bool world_first;
        float stiffness;
    };
    for (const Case c : {Case{true, 2.0f}, Case{false, 2.0f}, Case{true, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.world_first << " " << c.stiffness);
        Sdk own;
        Scene* s = own.create_scene(SceneDesc{});
        s->set_timing(STEP, 1);
        Actor* bar = s->create_actor(actor_at({0, 0, 0}, box_shape({0.5f, 0.05f, 0.05f}), 10.0f));
        bar->raise_body_flag(BODY_DISABLE_GRAVITY);
        JointDesc d;
        (c.world_first ? d.actor1 : d.actor0) = bar;
        d.axis = {0, 1, 0};
        Joint* joint = s->create_joint(JointKind::spherical, d);
        ASSERT_NE(joint, nullptr);
        joint->set_cone_limits(0.9f, 0.6f);
        joint->set_spring(SpringAxis::twist, {c.stiffness, 0.05f, 0.0f});
        EXPECT_EQ(joint->kind(), JointKind::spherical);
        bar->set_global_pose(turned_about_y({0, 0, 0}, 0.4f));
        float smallest = 1.0f;
        for (int i = 0; i < 240; ++i) {
            s->simulate(STEP);
            const float a = angle_about_y(bar->global_pose());
            smallest = std::min(smallest, std::fabs(a));
            ASSERT_LT(std::fabs(a), 0.62f) << "step " << i;  // the twist stop holds
        }
        if (c.stiffness > 0) {
            EXPECT_LT(smallest, 0.05f);
            EXPECT_LT(std::fabs(angle_about_y(bar->global_pose())), 0.2f);
        } else {
            // Damping alone holds no angle: the bar stays where it was turned to.
            EXPECT_NEAR(angle_about_y(bar->global_pose()), 0.4f, 0.01f);
        }
        EXPECT_LT(std::hypot(bar->global_position().x, bar->global_position().z), 0.01f);
    }
}

// A swing spring turns a bar turned away from the joint axis back toward it.
TEST_F(JointSpringTest, SwingSpringTurnsTheBarBackToTheAxis) {
    Actor* bar = scene->create_actor(actor_at({0, 0, 0}, box_shape({0.05f, 0.05f, 0.5f}), 10.0f));
    bar->raise_body_flag(BODY_DISABLE_GRAVITY);
    JointDesc d;
    d.actor1 = bar;
    d.axis = {0, 0, 1};  // along the bar: turning about y swings it
    Joint* joint = scene->create_joint(JointKind::spherical, d);
    ASSERT_NE(joint, nullptr);
    joint->set_cone_limits(1.2f, 0.5f);
    joint->set_spring(SpringAxis::swing, {2.0f, 0.05f, 0.0f});
    bar->set_global_pose(turned_about_y({0, 0, 0}, 0.5f));
    float smallest = 1.0f;
    for (int i = 0; i < 240; ++i) {
        run(1);
        smallest = std::min(smallest, std::fabs(angle_about_y(bar->global_pose())));
    }
    EXPECT_LT(smallest, 0.05f);
    EXPECT_LT(std::fabs(angle_about_y(bar->global_pose())), 0.25f);
}

// A linear spring lets the anchors part under a load by the load over the stiffness; without it
// the anchors stay together.
TEST_F(JointSpringTest, LinearSpringGivesUnderALoadByItsStiffness) {
    struct Case {
        float density;  // of a 0.2 m cube
        float stiffness, damping;
    };
    // A heavy weight and a cloth-light one, each on a soft and on a stiff spring, and one
    // without a spring.
    for (const Case c :
         {Case{100.0f, 200.0f, 2.0f}, Case{100.0f, 20000.0f, 50.0f}, Case{2.5f, 5.0f, 0.1f},
          Case{2.5f, 300.0f, 0.5f}, Case{100.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.density << " " << c.stiffness);
        Sdk own;
        Scene* s = own.create_scene(SceneDesc{});
        s->set_timing(STEP, 1);
        Actor* weight =
            s->create_actor(actor_at({0, -0.2f, 0}, box_shape({0.1f, 0.1f, 0.1f}), c.density));
        JointDesc d;
        d.actor1 = weight;
        d.anchor = {0, 0, 0};
        d.axis = {0, -1, 0};
        Joint* joint = s->create_joint(JointKind::spherical, d);
        ASSERT_NE(joint, nullptr);
        joint->set_cone_limits(0.5f, 0.5f);
        joint->set_spring(SpringAxis::linear, {c.stiffness, c.damping, 0.0f});
        for (int i = 0; i < 320; ++i) s->simulate(STEP);
        const float drop = -0.2f - weight->global_position().y;
        const float load = 0.008f * c.density * 9.81f;
        const float expected = c.stiffness > 0 ? load / c.stiffness : 0.0f;
        EXPECT_NEAR(drop, expected, 0.0003f + expected * 0.15f);
        EXPECT_LT(std::hypot(weight->global_position().x, weight->global_position().z), 0.001f);
    }
}

// Springs without stiffness leave the ball joint as it was: a pendulum moves exactly as one whose
// joint never had springs, also after a spring came and went.
TEST_F(JointSpringTest, SpringOfNoStiffnessLeavesTheJointAsBefore) {
    auto swing = [](int springs) {
        Sdk own;
        Scene* s = own.create_scene(SceneDesc{});
        s->set_timing(STEP, 1);
        Actor* bob = s->create_actor(actor_at({0.6f, -0.8f, 0}, sphere_shape(0.1f), 100.0f));
        JointDesc d;
        d.actor1 = bob;
        d.axis = {0, -1, 0};
        Joint* joint = s->create_joint(JointKind::spherical, d);
        joint->set_cone_limits(1.2f, 0.3f);
        if (springs >= 1) {
            joint->set_spring(SpringAxis::twist, {0.0f, 1.0f, 0.0f});
            joint->set_spring(SpringAxis::swing, {0.0f, 0.0f, 0.3f});
            joint->set_spring(SpringAxis::linear, {0.0f, 2.0f, 0.0f});
        }
        if (springs == 2) {
            joint->set_spring(SpringAxis::swing, {4.0f, 1.0f, 0.0f});
            joint->set_spring(SpringAxis::swing, {});
        }
        bob->set_linear_velocity({0, 0, 1.5f});
        for (int i = 0; i < 120; ++i) s->simulate(STEP);
        return bob->global_position();
    };
    const Vec3 plain = swing(0);
    const Vec3 zero = swing(1);
    EXPECT_EQ(plain.x, zero.x);
    EXPECT_EQ(plain.y, zero.y);
    EXPECT_EQ(plain.z, zero.z);
    const Vec3 gone = swing(2);
    EXPECT_NEAR(plain.x, gone.x, 1e-4f);
    EXPECT_NEAR(plain.y, gone.y, 1e-4f);
    EXPECT_NEAR(plain.z, gone.z, 1e-4f);
}

// A spring given to a ball joint rebuilds its constraint. Whether or not the joint is the last one
// made, the rebuilt joint holds its body once, as a lone joint does.
TEST_F(JointSpringTest, SpringRebuildsAJointWhereverItStands) {
    auto hang = [](Scene* s, std::uint16_t group) {
        Actor* bob = s->create_actor(actor_at({0.6f, -0.8f, 0}, sphere_shape(0.1f), 100.0f, group));
        bob->set_linear_velocity({0, 0, 1.5f});
        JointDesc d;
        d.actor1 = bob;
        d.axis = {0, -1, 0};
        return s->create_joint(JointKind::spherical, d);
    };
    const JointSpring spring{3.0f, 0.5f, 0.0f};
    Sdk own;
    Scene* lone = own.create_scene(SceneDesc{});
    lone->set_timing(STEP, 1);
    hang(lone, 1)->set_spring(SpringAxis::swing, spring);
    // Two bobs on one spot that do not collide.
    scene->set_group_collision_flag(1, 2, false);
    Joint* first = hang(scene, 1);
    Joint* last = hang(scene, 2);
    first->set_spring(SpringAxis::swing, spring);
    last->set_spring(SpringAxis::swing, spring);
    ASSERT_EQ(scene->joint_count(), 2u);
    for (int i = 0; i < 120; ++i) {
        lone->simulate(STEP);
        scene->simulate(STEP);
    }
    const Vec3 expected = lone->joint(0)->actor(1)->global_position();
    EXPECT_NEAR(
        std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z),
        1.0f, 0.1f);  // held near its length, not fallen
    for (Joint* j : {first, last}) {
        const Vec3 p = j->actor(1)->global_position();
        EXPECT_NEAR(p.x, expected.x, 1e-5f);
        EXPECT_NEAR(p.y, expected.y, 1e-5f);
        EXPECT_NEAR(p.z, expected.z, 1e-5f);
    }
}

// Springs belong to ball joints; a hinge ignores them, and bad values change nothing.
TEST_F(JointSpringTest, SpringsOnlyTakeSoundValuesOnBallJoints) {
    Actor* bar = scene->create_actor(actor_at({0.5f, 0, 0}, box_shape({0.5f, 0.05f, 0.05f}), 1.0f));
    JointDesc d;
    d.actor1 = bar;
    d.axis = {0, 0, 1};
    Joint* hinge = scene->create_joint(JointKind::revolute, d);
    hinge->set_spring(SpringAxis::twist, {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(hinge->spring(SpringAxis::twist).spring, 0.0f);
    d.axis = {1, 0, 0};
    Joint* ball = scene->create_joint(JointKind::spherical, d);
    ball->set_spring(SpringAxis::swing, {2.0f, 0.5f, 0.1f});
    for (JointSpring bad : {JointSpring{-1.0f, 0, 0}, JointSpring{1.0f, NAN, 0},
                            JointSpring{INFINITY, 0, 0}, JointSpring{1.0f, 0, NAN}})
        ball->set_spring(SpringAxis::swing, bad);
    EXPECT_EQ(ball->spring(SpringAxis::swing).spring, 2.0f);
    EXPECT_EQ(ball->spring(SpringAxis::swing).damper, 0.5f);
    EXPECT_EQ(ball->spring(SpringAxis::swing).target, 0.1f);
}

}  // namespace
}  // namespace physics::testing
