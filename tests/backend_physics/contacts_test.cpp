/*
 * These tests check how material values combine, how friction combine modes change a slide,
 * start-of-touch reports filtered by actor group pairs, turning off collision between groups, and
 * releasing actors. Each test builds its own SceneFixture, so there is no state shared across
 * tests. Reports flow from the scene into Recorder through the ContactSink it derives from. The
 * Pair fixture installs that recorder and flags groups 7 and 0 before any actor exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene_fixture.h"

namespace physics::testing {
namespace {

// Pairs are stored in arrival order; the tests accept either actor in either slot.
struct Recorder : ContactSink {
    void on_contact_start(Actor* a, Actor* b) override { starts.push_back({a, b}); }
    std::vector<std::pair<Actor*, Actor*>> starts;
};

TEST(Materials, CombineRuleTable) {
    struct Row {
        Combine a, b;
        float expected;
    } rows[] = {
        {Combine::average, Combine::average, 0.5f},   {Combine::min, Combine::average, 0.2f},
        {Combine::average, Combine::multiply, 0.16f}, {Combine::multiply, Combine::max, 0.8f},
        {Combine::min, Combine::max, 0.8f},
    };
    // combine_values(0.2, mode, 0.8, mode) gives: average 0.5, min 0.2, multiply 0.16, max 0.8.
    // When the modes differ, min beats average, multiply beats average, and max beats both
    // multiply and min.
    for (const Row& r : rows) EXPECT_NEAR(combine_values(0.2f, r.a, 0.8f, r.b), r.expected, 1e-6f);
}

// A box pushed along a floor slides farther the lower the combined friction.
float slide_distance(Combine floor_mode, Combine box_mode) {
    SceneFixture f;
    // Only the friction combine modes differ between calls. The floor's 0.8 and the box's 0.2 feed
    // the rule table above.
    MaterialDesc floor_mat{0.8f, 0.8f, 0.0f, floor_mode, Combine::average};
    MaterialDesc box_mat{0.2f, 0.2f, 0.0f, box_mode, Combine::average};
    const std::uint16_t floor_id = f.sdk.create_material(floor_mat);
    const std::uint16_t box_id = f.sdk.create_material(box_mat);
    f.scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({50, 0.5f, 50}, floor_id), 0));
    Actor* box = f.scene->create_actor(
        actor_at({0, 0.25f, 0}, box_shape({0.25f, 0.25f, 0.25f}, box_id), 1.0f));
    box->set_linear_damping(0);
    // Eight steps let the box settle on the floor before the push.
    f.run(8);
    box->set_linear_velocity({4, 0, 0});
    f.run(400);
    return box->global_position().x;
}

TEST(Materials, FrictionCombineModesChangeHowFarABoxSlides) {
    const float min_mode = slide_distance(Combine::average, Combine::min);       // 0.2
    const float multiply = slide_distance(Combine::multiply, Combine::average);  // 0.16
    const float average = slide_distance(Combine::average, Combine::average);    // 0.5
    const float max_mode = slide_distance(Combine::max, Combine::average);       // 0.8
    // v^2 / (2 mu g): 4.08, 5.10, 1.63, 1.02
    EXPECT_NEAR(min_mode, 16.0f / (2 * 0.2f * 9.81f), 0.25f);
    // Multiply's 0.16 is below min's 0.2, so that box slides farther.
    EXPECT_GT(multiply, min_mode);
    EXPECT_LT(average, min_mode);
    EXPECT_LT(max_mode, average);
}

struct Pair : SceneFixture {
    Pair() {
        scene->set_contact_report(&recorder);
        // Only contacts between groups 7 and 0 are reported; other pairs stay silent.
        scene->set_actor_group_pair_flags(7, 0, NOTIFY_ON_START_TOUCH);
    }
    Recorder recorder;
};

TEST(Contacts, StartOfTouchIsReportedOncePerTouch) {
    Pair p;
    // The floor is in group 0 and the ball in group 7, matching the flagged pair.
    Actor* floor = p.scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0, 0));
    // Dropped from low enough not to bounce.
    Actor* ball = p.scene->create_actor(actor_at({0, 0.4f, 0}, sphere_shape(0.25f), 1.0f, 7));
    p.run(200);
    // Staying in contact while resting must add no further start reports.
    ASSERT_EQ(p.recorder.starts.size(), 1u);
    EXPECT_EQ(p.recorder.starts[0].first == ball || p.recorder.starts[0].second == ball, true);
    EXPECT_EQ(p.recorder.starts[0].first == floor || p.recorder.starts[0].second == floor, true);
    // Lifted clear and dropped again: a second touch.
    ball->set_global_position({0, 0.4f, 0});
    ball->set_linear_velocity({0, 0, 0});
    p.run(200);
    EXPECT_EQ(p.recorder.starts.size(), 2u);
}

TEST(Contacts, OnlyFlaggedGroupPairsAreReported) {
    Pair p;
    p.scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0, 1));
    p.scene->create_actor(
        actor_at({0, 1, 0}, sphere_shape(0.25f), 1.0f, 7));  // 7 against 1: silent
    p.run(200);
    EXPECT_TRUE(p.recorder.starts.empty());
}

TEST(Contacts, DisabledGroupPairsPassThroughEachOther) {
    SceneFixture f;
    // Only the pair 8-9 is turned off; 8 against 8 still collides.
    f.scene->set_group_collision_flag(8, 9, false);
    f.scene->create_actor(actor_at({0, -0.5f, 0}, box_shape({5, 0.5f, 5}), 0, 8));
    Actor* through = f.scene->create_actor(actor_at({0, 1, 0}, sphere_shape(0.25f), 1.0f, 9));
    Actor* stays = f.scene->create_actor(actor_at({2, 1, 0}, sphere_shape(0.25f), 1.0f, 8));
    f.run(120);
    // After 1.5 s the group 9 ball is well below the group 8 floor.
    EXPECT_LT(through->global_position().y, -1.0f);
    EXPECT_NEAR(stays->global_position().y, 0.25f, 0.02f);
}

TEST(Contacts, ReleasedActorLeavesTheScene) {
    SceneFixture f;
    Actor* a = f.scene->create_actor(actor_at({0, 1, 0}, sphere_shape(0.25f), 1.0f));
    ASSERT_TRUE(f.scene->contains(a));
    f.scene->release_actor(a);
    EXPECT_FALSE(f.scene->contains(a));
    EXPECT_EQ(f.scene->actor_count(), 0u);
    // The scene must still step after the actor has been removed.
    f.run(2);
}

}  // namespace
}  // namespace physics::testing
