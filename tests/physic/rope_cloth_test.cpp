#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/joint.h"
#include "backend/physics/scene.h"
#include "physic/physic_desc.h"
#include "physic/physic_resource_factory.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "tests/backend_physics/scene_fixture.h"
#include "tests/fixtures/null_parts.h"
#include "tests/physic/physic_fixture.h"
#include "tests/physic/rope_sail_descs.h"

namespace {

using physic_testing::fill_rope;
using physic_testing::fill_sail;
using physic_testing::STEP;
using physics::Vec3;
using physics::testing::actor_at;
using physics::testing::sphere_shape;

bool near(Vec3 a, Vec3 b, float eps) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}
float distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

class RopeClothTest : public physic_testing::PhysicFixture {
protected:
    void run(physics::Scene* scene, int substeps) {
        for (int i = 0; i < substeps; ++i) scene->simulate(STEP);
    }
};

TEST_F(RopeClothTest, RopeSegmentsAndJointsLieWhereTheRopeRuns) {
    PhysicRopeDesc rope;
    rope.start_point = Vector3(0, 0, 0);
    rope.end_point = Vector3(10, 0, 0);
    rope.segment_count = 20;
    rope.segment_length = 0.4f;
    rope.segment_gap = 0.1f;
    rope.start_gap = 0.1f;
    rope.density = 50.0f;
    PhysicBody* body = build(rope);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->segment_count(), 20u);
    EXPECT_EQ(body->segment(20), nullptr);
    EXPECT_TRUE(rope.attach_start && rope.attach_end);
    EXPECT_EQ(rope.first_segment, body->segment(0));
    EXPECT_EQ(rope.last_segment, body->segment(19));
    physics::Actor* s0 = body->segment(0)->primary_actor;
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(body->segment(0)->actor_type, PHYSIC_ACTOR_ROPE);
    EXPECT_TRUE(near(s0->global_position(), {0.3f, 0, 0}, 1e-5f));
    EXPECT_TRUE(near(body->segment(1)->primary_actor->global_position(), {0.8f, 0, 0}, 1e-5f));
    // The capsule's axis runs along the rope.
    EXPECT_NEAR(s0->global_pose().axis(1).x, 1.0f, 1e-5f);
    EXPECT_EQ(s0->shape_kind(0), physics::ShapeKind::capsule);

    // The segments of a rope above the split and all its joints live in the upper scene.
    physics::Scene* scene = physic.upper_scene;
    EXPECT_EQ(static_cast<PhysicRopeBody*>(body)->scene, scene);
    EXPECT_EQ(s0->scene(), scene);
    ASSERT_EQ(scene->joint_count(), 21u);
    EXPECT_EQ(physic.lower_scene->joint_count(), 0u);
    physics::Joint* inner = scene->joint(0);
    EXPECT_EQ(inner->kind(), physics::JointKind::spherical);
    EXPECT_EQ(inner->actor(0), s0);
    EXPECT_TRUE(near(inner->global_anchor(), {0.55f, 0, 0}, 1e-5f));
    physics::Joint* start = scene->joint(19);
    EXPECT_EQ(start->actor(0), nullptr);  // the world
    EXPECT_EQ(start->actor(1), s0);
    EXPECT_TRUE(near(start->global_anchor(), {0.05f, 0, 0}, 1e-5f));
    EXPECT_EQ(scene->joint(20)->actor(0), body->segment(19)->primary_actor);
    EXPECT_EQ(scene->joint(20)->actor(1), nullptr);
    EXPECT_FALSE(inner->breakable());
}

TEST_F(RopeClothTest, RopeBelowTheSplitLivesInTheLowerScene) {
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, -20, 0), Vector3(2, -20, 0), 4);
    PhysicBody* body = build(rope);
    ASSERT_EQ(body->segment_count(), 4u);
    EXPECT_EQ(body->segment(0)->primary_actor->scene(), physic.lower_scene);
    EXPECT_EQ(physic.lower_scene->joint_count(), 5u);
    EXPECT_EQ(physic.upper_scene->joint_count(), 0u);
}

// Fixed at both ends, a rope sags a little but keeps its length: every segment stays one
// segment length from the next and the ends stay at their points.
TEST_F(RopeClothTest, RopeHangsBetweenItsEnds) {
    for (std::uint16_t count : {1, 4}) {
        SCOPED_TRACE(count);
        PhysicRopeDesc rope;
        fill_rope(rope, Vector3(0, 0, 3.0f * count), Vector3(2, 0, 3.0f * count), count);
        PhysicBody* body = build(rope);
        ASSERT_EQ(body->segment_count(), count);
        run(physic.upper_scene, 160);
        const float half = rope.segment_length * 0.5f;
        for (std::uint32_t k = 0; k < count; ++k) {
            const physics::Pose p = body->segment(k)->primary_actor->global_pose();
            const Vec3 a = p.apply({0, -half, 0}), b = p.apply({0, half, 0});
            if (k == 0) EXPECT_LT(distance(a, {0, 0, 3.0f * count}), 0.03f);
            if (k + 1 == count) EXPECT_LT(distance(b, {2, 0, 3.0f * count}), 0.03f);
            if (k + 1 < count) {
                const physics::Pose q = body->segment(k + 1)->primary_actor->global_pose();
                EXPECT_LT(distance(b, q.apply({0, -half, 0})), 0.03f);
            }
            EXPECT_GT(p.t.y, -0.2f);
        }
    }
}

// The rope's joints are sprung: a segment twisted about the rope turns back toward rest, where a
// bare ball joint would leave it twisted.
TEST_F(RopeClothTest, TwistedRopeSegmentSpringsBackTowardRest) {
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 2, 0), Vector3(0, 0, 0), 4);
    rope.angular_damping = 0.0f;
    PhysicBody* body = build(rope);
    ASSERT_EQ(body->segment_count(), 4u);
    physics::Actor* segment = body->segment(1)->primary_actor;
    const physics::Pose rest = segment->global_pose();
    // Turned about the rope (world y) by less than the joints' twist stop.
    const float turn = 0.12f;
    physics::Pose turned = rest;
    for (int col = 0; col < 3; ++col) {
        const float x = rest.r[col], z = rest.r[6 + col];
        turned.r[col] = std::cos(turn) * x + std::sin(turn) * z;
        turned.r[6 + col] = -std::sin(turn) * x + std::cos(turn) * z;
    }
    segment->set_global_pose(turned);
    // The turn about y of the segment from its rest pose: row 0 of now x rest^T.
    auto twist = [&] {
        const physics::Pose p = segment->global_pose();
        float c = 0, s = 0;
        for (int k = 0; k < 3; ++k) {
            c += p.r[k] * rest.r[k];
            s += p.r[k] * rest.r[6 + k];
        }
        return std::atan2(s, c);
    };
    EXPECT_NEAR(twist(), turn, 1e-4f);
    float smallest = turn;
    for (int i = 0; i < 240; ++i) {
        run(segment->scene(), 1);
        smallest = std::min(smallest, std::fabs(twist()));
    }
    EXPECT_LT(smallest, turn * 0.25f);
    EXPECT_LT(std::fabs(twist()), turn * 0.5f);
}

// A weight on the lower end of a vertical rope hangs at the rope's length below the start.
TEST_F(RopeClothTest, RopeHoldsAWeightAtItsLength) {
    physics::ActorDesc ball = actor_at({0, -2.1f, 0}, sphere_shape(0.1f), 50.0f);
    // A weight that keeps a body's usual spin damping settles under the rope.
    ball.body->angular_damping = physics::BodyDesc{}.angular_damping;
    PhysicBody weight;
    weight.primary_actor = physic.upper_scene->create_actor(ball);
    ASSERT_NE(weight.primary_actor, nullptr);

    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 0, 0), Vector3(0, -2, 0), 4);
    rope.end_body = &weight;
    PhysicBody* body = build(rope);
    ASSERT_EQ(body->segment_count(), 4u);
    EXPECT_EQ(physic.upper_scene->joint(4)->actor(1), weight.primary_actor);
    run(physic.upper_scene, 160);
    EXPECT_NEAR(weight.primary_actor->global_position().y, -2.1f, 0.05f);
    EXPECT_NEAR(weight.primary_actor->global_position().x, 0.0f, 0.05f);
}

// An end body holds the rope with its actor in the rope's scene; a body only in the other
// scene cannot hold it, and that end stays free.
TEST_F(RopeClothTest, RopeEndsHoldOnlyInTheRopesScene) {
    const physics::ActorDesc ball = actor_at({2.1f, 0, 0}, sphere_shape(0.1f), 1.0f);
    PhysicBody lower_only;
    lower_only.primary_actor = physic.lower_scene->create_actor(ball);
    PhysicBody both;  // like the player ball
    both.primary_actor = physic.lower_scene->create_actor(ball);
    both.secondary_actor = physic.upper_scene->create_actor(ball);

    PhysicRopeDesc free_end;
    fill_rope(free_end, Vector3(0, 0, 0), Vector3(2, 0, 0), 4);
    free_end.end_body = &lower_only;
    build(free_end);
    EXPECT_EQ(physic.upper_scene->joint_count(), 4u);  // three inner joints and the start
    EXPECT_EQ(physic.lower_scene->joint_count(), 0u);

    PhysicRopeDesc held;
    fill_rope(held, Vector3(0, 0, 0), Vector3(2, 0, 0), 4);
    held.end_body = &both;
    build(held);
    ASSERT_EQ(physic.upper_scene->joint_count(), 9u);
    EXPECT_EQ(physic.upper_scene->joint(8)->actor(1), both.secondary_actor);
}

TEST_F(RopeClothTest, BreakableRopeTearsUnderALoadAboveItsLimit) {
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 0, 0), Vector3(2, 0, 0), 4);
    rope.breakable = 1;
    rope.break_force = 0.5f;
    PhysicBody* body = build(rope);
    physics::Scene* scene = physic.upper_scene;
    ASSERT_EQ(scene->joint_count(), 5u);
    EXPECT_TRUE(scene->joint(0)->breakable());
    run(scene, 80);
    int broken = 0;
    for (std::uint32_t i = 0; i < scene->joint_count(); ++i) broken += scene->joint(i)->broken();
    EXPECT_GT(broken, 0);
    EXPECT_LT(body->segment(1)->primary_actor->global_position().y, -1.0f);
}

TEST_F(RopeClothTest, RopeWithoutActorsOrLengthHasNoSegments) {
    PhysicRopeDesc no_actor;
    fill_rope(no_actor, Vector3(0, 0, 0), Vector3(2, 0, 0), 4);
    no_actor.create_actor = 0;
    EXPECT_EQ(build(no_actor)->segment_count(), 0u);
    PhysicRopeDesc zero;
    fill_rope(zero, Vector3(1, 1, 1), Vector3(2, 1, 1), 4);
    zero.end_point = zero.start_point;
    EXPECT_EQ(build(zero)->segment_count(), 0u);
    PhysicRopeDesc none;
    fill_rope(none, Vector3(0, 0, 0), Vector3(2, 0, 0), 1);
    none.segment_count = 0;
    EXPECT_EQ(build(none)->segment_count(), 0u);
    EXPECT_EQ(physic.upper_scene->joint_count(), 0u);
}

TEST_F(RopeClothTest, ClothJointsFollowThePlaceOfEachElement) {
    PhysicClothDesc cloth;
    fill_sail(cloth, 2, 2);
    cloth.pins_breakable = 1;
    auto* body = static_cast<PhysicClothBody*>(build(cloth));
    ASSERT_EQ(body->element_count, 4u);
    ASSERT_EQ(body->elements.size(), 4u);
    std::map<const physics::Actor*, int> element;
    for (int e = 0; e < 4; ++e) element[body->elements[e]->primary_actor] = e;
    // (element, element or -1 for the world, breakable), as a set.
    using Link = std::tuple<int, int, bool>;
    std::vector<Link> made;
    physics::Scene* scene = physic.upper_scene;
    for (std::uint32_t i = 0; i < scene->joint_count(); ++i) {
        physics::Joint* j = scene->joint(i);
        EXPECT_EQ(j->kind(), physics::JointKind::spherical);
        const int a = element.at(j->actor(0));
        const int b = j->actor(1) ? element.at(j->actor(1)) : -1;
        made.emplace_back(std::min(a, b < 0 ? a : b), b < 0 ? -1 : std::max(a, b), j->breakable());
    }
    // Elements by index w * j + i: (0,0) 0, (1,0) 1, (0,1) 2, (1,1) 3.
    std::vector<Link> expected = {
        {0, -1, false}, {1, -1, false}, {2, -1, true}, {3, -1, true},   // diagonal pins
        {0, 2, false},  {0, 3, false},  {1, 3, false}, {1, 2, false},   // along v and diagonal
        {0, 1, false},  {0, 2, false},  {1, 3, false}, {2, 3, false}};  // the second joints
    std::sort(made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(made, expected);
    // Pins sit on the diagonal outwards from each corner element.
    const Vec3 c00 = body->elements[0]->primary_actor->global_position();
    EXPECT_LT(scene->joint(0)->global_anchor().x, c00.x);
    EXPECT_LT(scene->joint(0)->global_anchor().z, c00.z);
}

TEST_F(RopeClothTest, ClothElementsLieInTheSailsPlane) {
    PhysicClothDesc cloth;
    fill_sail(cloth, 3, 2);
    auto* flat = static_cast<PhysicClothBody*>(build(cloth));
    ASSERT_EQ(flat->elements.size(), 6u);
    physics::Actor* first = flat->elements[0]->primary_actor;
    // S = a + u (hx + margin) + v (margin + hz); spacing 2 hz + gap along u, 2 hx + gap along v.
    EXPECT_TRUE(near(first->global_position(), {0.3f, 0, 0.3f}, 1e-5f));
    EXPECT_TRUE(near(flat->elements[1]->primary_actor->global_position(), {0.3f, 0, 0.75f}, 1e-5f));
    EXPECT_TRUE(near(flat->elements[3]->primary_actor->global_position(), {0.75f, 0, 0.3f}, 1e-5f));
    EXPECT_NEAR(std::fabs(first->global_pose().axis(1).y), 1.0f, 1e-5f);  // thin side up
    EXPECT_NEAR(first->global_pose().axis(0).x, 1.0f, 1e-5f);             // x along v

    // A standing sail: its elements' thin sides face across it, not edgewise.
    PhysicClothDesc standing;
    fill_sail(standing, 2, 2);
    standing.corner_a = Vector3(0, 0, 0);
    standing.corner_b = Vector3(0, -1, 0);
    standing.corner_c = Vector3(1, -1, 0);
    auto* upright = static_cast<PhysicClothBody*>(build(standing));
    EXPECT_NEAR(std::fabs(upright->elements[0]->primary_actor->global_pose().axis(1).z), 1.0f,
                1e-5f);
}

// The plain links carry their own firm joint spring; the second links and the pins carry the
// springs the sail asks for, and only those whose flag is set.
TEST_F(RopeClothTest, ClothJointsCarryTheirSprings) {
    PhysicClothDesc cloth;
    fill_sail(cloth, 2, 2);
    cloth.joint_spring = {1, 50.0f, 0.2f, 0.0f};
    cloth.twist_spring = {1, 0.3f, 0.1f, 0.0f};
    cloth.swing_spring = {0, 9.0f, 9.0f, 9.0f};
    build(cloth);
    physics::Scene* scene = physic.upper_scene;
    ASSERT_EQ(scene->joint_count(), 12u);
    int plain = 0, asked = 0;
    for (std::uint32_t k = 0; k < scene->joint_count(); ++k) {
        const physics::Joint* joint = scene->joint(k);
        const physics::JointSpring linear = joint->spring(physics::SpringAxis::linear);
        const physics::JointSpring twist = joint->spring(physics::SpringAxis::twist);
        EXPECT_EQ(joint->spring(physics::SpringAxis::swing).spring, 0.0f);
        if (linear.spring == 200.0f && linear.damper == 0.5f && twist.spring == 0.0f) {
            EXPECT_NE(joint->actor(1), nullptr);
            ++plain;
        } else if (linear.spring == 50.0f && twist.spring == 0.3f && twist.damper == 0.1f) {
            ++asked;
        }
    }
    EXPECT_EQ(plain, 4);
    EXPECT_EQ(asked, 8);  // four second links and four pins
}

// Pinned only at its corners, a sail sags in the middle and stays in one piece.
TEST_F(RopeClothTest, ClothPinnedAtCornersSagsUnderGravity) {
    PhysicClothDesc cloth;
    fill_sail(cloth, 4, 4);
    cloth.link_along_u = 1;
    auto* body = static_cast<PhysicClothBody*>(build(cloth));
    ASSERT_EQ(body->elements.size(), 16u);
    std::vector<Vec3> start;
    for (auto& e : body->elements) start.push_back(e->primary_actor->global_position());
    run(physic.upper_scene, 160);
    auto at = [&](int i, int j) {
        return body->elements[4 * j + i]->primary_actor->global_position();
    };
    for (auto [i, j] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}})
        EXPECT_LT(distance(at(i, j), start[4 * j + i]), 0.15f);
    const float middle = (at(1, 1).y + at(2, 1).y + at(1, 2).y + at(2, 2).y) / 4.0f;
    EXPECT_LT(middle, -0.02f);
    EXPECT_LT(middle, at(0, 0).y);
    EXPECT_GT(middle, -1.0f);
    // Neighbours stay neighbours.
    for (int i = 0; i + 1 < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_LT(distance(at(i, j), at(i + 1, j)), 0.7f);
}

// A rope hung between two posts, whose joints' projection puts it back a little after every step,
// and a sail pinned at its corners come to rest and sleep; asleep, they stay where they came to
// rest. A ball dropped onto the sleeping rope wakes it.
TEST_F(RopeClothTest, RopeAndSailAtRestFallAsleepAndStayPut) {
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 0, 0), Vector3(3, 0, 0), 6);
    PhysicBody* hung = build(rope);
    PhysicClothDesc cloth;
    fill_sail(cloth, 4, 4);
    cloth.corner_a = Vector3(0, 0, 5);
    cloth.corner_b = Vector3(0, 0, 6.8f);
    cloth.corner_c = Vector3(1.8f, 0, 6.8f);
    auto* sail = static_cast<PhysicClothBody*>(build(cloth));
    ASSERT_EQ(hung->segment_count(), 6u);
    ASSERT_EQ(sail->elements.size(), 16u);
    std::vector<physics::Actor*> pieces;
    for (std::uint32_t k = 0; k < hung->segment_count(); ++k)
        pieces.push_back(hung->segment(k)->primary_actor);
    for (auto& e : sail->elements) pieces.push_back(e->primary_actor);

    physics::Scene* scene = physic.upper_scene;
    run(scene, 1600);  // 20 s
    std::vector<Vec3> rest;
    for (physics::Actor* a : pieces) {
        EXPECT_TRUE(a->is_sleeping());
        rest.push_back(a->global_position());
    }
    run(scene, 80);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_TRUE(pieces[i]->is_sleeping());
        EXPECT_TRUE(near(pieces[i]->global_position(), rest[i], 1e-6f));
    }

    // Group 7 meets every group.
    physics::Actor* ball =
        scene->create_actor(actor_at({1.5f, 0.6f, 0.0f}, sphere_shape(0.1f), 10.0f, 7));
    run(scene, 40);
    EXPECT_FALSE(hung->segment(3)->primary_actor->is_sleeping());
    EXPECT_LT(ball->global_position().y, 0.4f);
}

// A heavy ball on the end of a long rope, and a ball as heavy as a whole sail dropped onto it:
// the joints' projection keeps every joint within its projection distance after every substep,
// where the solver alone lets the light pieces part (the rope by metres, the sail by twice its
// distance).
class HeavyBallTest : public RopeClothTest {
protected:
    physics::Actor* heavy_ball(Vec3 at, float density) {
        physics::ActorDesc ball =
            actor_at(at, sphere_shape(0.3f), density, 7);  // meets every group
        // The usual spin damping: the projection must hold against the swing a body has in play.
        ball.body->angular_damping = physics::BodyDesc{}.angular_damping;
        return physic.upper_scene->create_actor(ball);
    }
    // The largest anchor gap of the scene's joints over every substep of the run.
    float widest_gap(int substeps) {
        physics::Scene* scene = physic.upper_scene;
        float widest = 0.0f;
        for (int i = 0; i < substeps; ++i) {
            scene->simulate(STEP);
            for (std::uint32_t k = 0; k < scene->joint_count(); ++k)
                widest = std::max(widest, scene->joint(k)->anchor_gap());
        }
        return widest;
    }
};

TEST_F(HeavyBallTest, LongRopeStaysInOnePiece) {
    physics::Actor* ball = heavy_ball({0.0f, -5.3f, 0.0f}, 500.0f);  // some 670 rope segments
    PhysicBody weight;
    weight.primary_actor = ball;
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 0, 0), Vector3(0, -5, 0), 20);
    rope.end_body = &weight;
    PhysicBody* body = build(rope);
    ASSERT_EQ(body->segment_count(), 20u);
    physics::Scene* scene = physic.upper_scene;
    ASSERT_EQ(scene->joint_count(), 21u);
    EXPECT_EQ(scene->joint(0)->projection().mode, physics::PROJECTION_POINT_MIN_DISTANCE);
    EXPECT_FLOAT_EQ(scene->joint(0)->projection().distance, 0.001f);
    ball->set_linear_velocity({3.0f, 0.0f, 1.0f});  // swings it
    EXPECT_LE(widest_gap(240), 0.001f + 1e-5f);
    const Vec3 p = ball->global_position();
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 5.3f, 0.03f);
    // The projection takes away the speed that carried the ball off the rope: it swings no
    // faster than it was pushed.
    const Vec3 v = ball->linear_velocity();
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 3.3f);
}

TEST_F(HeavyBallTest, SailStaysInOnePiece) {
    PhysicClothDesc cloth;
    fill_sail(cloth, 6, 6);
    cloth.link_along_u = 1;
    cloth.projection = 1;
    cloth.projection_distance = 0.05f;
    auto* body = static_cast<PhysicClothBody*>(build(cloth));
    ASSERT_EQ(body->elements.size(), 36u);
    physics::Actor* ball = heavy_ball({1.35f, 0.45f, 1.35f}, 5.0f);  // the whole sail's mass
    EXPECT_LE(widest_gap(240), 0.05f + 1e-4f);
    EXPECT_GT(ball->global_position().y, -1.0f);
}

TEST_F(RopeClothTest, ClothWithoutActorsOrAreaHasNoElements) {
    PhysicClothDesc none;
    fill_sail(none, 2, 2);
    none.create_actor = 0;
    EXPECT_TRUE(static_cast<PhysicClothBody*>(build(none))->elements.empty());
    PhysicClothDesc flat;
    fill_sail(flat, 2, 2);
    flat.corner_b = flat.corner_a;
    EXPECT_TRUE(static_cast<PhysicClothBody*>(build(flat))->elements.empty());
    PhysicClothDesc strip;  // one element wide: no neighbour wraps round to the next row
    fill_sail(strip, 1, 3);
    strip.pin_border = 0;
    strip.link_along_u = 1;
    auto* body = static_cast<PhysicClothBody*>(build(strip));
    ASSERT_EQ(body->elements.size(), 3u);
    for (std::uint32_t i = 0; i < physic.upper_scene->joint_count(); ++i) {
        physics::Joint* j = physic.upper_scene->joint(i);
        const Vec3 a = j->actor(0)->global_position(), b = j->actor(1)->global_position();
        EXPECT_LT(distance(a, b), 0.5f);
    }
}

// A rope and a sail given back, as a replaced level's objects are: every actor and joint of
// theirs leaves the scenes, and the physic objects and bodies are freed.
TEST_F(RopeClothTest, ReleasedPartsLeaveTheScenesAndAreFreed) {
    auto* factory = static_cast<PhysicResourceFactory*>(physic.get_resource_factory());
    const auto actors = [&] {
        return physic.upper_scene->actor_count() + physic.lower_scene->actor_count();
    };
    const auto joints = [&] {
        return physic.upper_scene->joint_count() + physic.lower_scene->joint_count();
    };
    PhysicRopeDesc rope;
    fill_rope(rope, Vector3(0, 5, 0), Vector3(4, 5, 0), 4);
    PhysicClothDesc cloth;
    fill_sail(cloth, 2, 2);
    PhysicActorDesc* descs[] = {&rope, &cloth};
    for (PhysicActorDesc* desc : descs) {
        SCOPED_TRACE(desc == &rope ? "rope" : "sail");
        const std::uint32_t actors_before = actors(), joints_before = joints();
        const std::size_t bodies_before = factory->body_count();
        PhysicBody* body = build(*desc);
        // The engine gives a rope's segments the parts after the first, a sail only part 0.
        ObjectParts parts;
        parts.part_count = desc == &rope ? 4 : 1;
        factory->create_physic_object(&parts.physic);
        ASSERT_NE(parts.physic, nullptr);
        parts.physic->init(&parts);
        parts.physic->set_body(body, 0);
        for (std::uint32_t i = 1; i < parts.part_count; ++i)
            parts.physic->set_body(body->segment(i), i);
        ASSERT_GT(actors(), actors_before);
        ASSERT_GT(joints(), joints_before);

        factory->release_parts(&parts);
        EXPECT_EQ(parts.physic, nullptr);
        EXPECT_EQ(actors(), actors_before);
        EXPECT_EQ(joints(), joints_before);
        EXPECT_EQ(factory->body_count(), bodies_before);
        EXPECT_EQ(factory->object_count(), 0u);
    }
    // A physic object this factory did not make is not its to free.
    fixtures::NullPhysicObject other;
    ObjectParts parts;
    parts.physic = &other;
    factory->release_parts(&parts);
    EXPECT_EQ(parts.physic, &other);
}

}  // namespace
