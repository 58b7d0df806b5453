// The hover platforms and the cannon on the real physics module, stepped as
// the game steps it: a frame clears the forces, updates the objects and runs
// four substeps of 0.0125 s. The hovers have the level's own shapes and the
// cannon's parts the poses the level gives them, so these tests also hold the
// tuning of the content.

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/actors/cannon.h"
#include "game/actors/hover.h"
#include "game/level/level.h"
#include "game/player.h"
#include "real_physics_rig.h"
#include "scene/messages.h"
#include "tests/fixtures/scripted_input.h"

namespace actors_test {
namespace {

constexpr int FRAMES_PER_SECOND = 20;
// The damping the level gives its hover platforms.
// Without it the lift, which only ever pushes up, lets them bob for ever.
constexpr float HOVER_DAMPING = 2.0f;

class CannonHoverPhysicsTest : public RealPhysicsRig {
protected:
    void SetUp() override {
        RealPhysicsRig::SetUp();
        g_input = &input_;
        level_ = new Level();
        g_target->level = level_;  // the module frees it
    }
    void TearDown() override {
        g_input = nullptr;
        RealPhysicsRig::TearDown();
    }

    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * FRAMES_PER_SECOND); ++i) frame();
    }

    // The player's marble ball as the level makes it (r 0.2, density 10), in
    // both scenes as the real one is.
    Player* marble(Vector3 at) {
        const BodySpec body{.type = ACTOR_MARBLE_BALL,
                            .at = at,
                            .half = v3(0.2f, 0, 0),
                            .density = 10.0f,
                            .sphere = true,
                            .group = 7,
                            .type_name = "ACTOR_MARBLE_BALL",
                            .damping = 0.3f};
        Player* ball = make(new Player(), {body});
        ball->page_showing = false;
        return ball;
    }
    Hover* hover(std::uint32_t type, Vector3 at, const std::string& behaviour,
                 std::int32_t first = 0) {
        const char* name = type == ACTOR_HOVER_LARGE ? "ACTOR_HOVER_LARGE" : "ACTOR_HOVER_SMALL";
        const BodySpec body{.type = type,
                            .at = at,
                            .half = v3(0, 0, 0),
                            .density = 5.0f,
                            .type_name = name,
                            .custom = true,
                            .damping = HOVER_DAMPING};
        Hover* h = make(new Hover(), {body});
        h->init(1);
        set_property(h, "behaviour", "string", behaviour);
        if (first != 0) set_property(h, "first_waypoint", "integer", std::to_string(first));
        h->on_message(MSG_LEVEL_START, 0);
        return h;
    }

    fixtures::ScriptedInput input_;
    Level* level_ = nullptr;
};

// ---- Hover platforms, in the lower scene with the ball ----

TEST_F(CannonHoverPhysicsTest, ALargeStationaryHoverHoldsItsHeight) {
    make(new Actor(), {{1, v3(30, -14.5f, 30), v3(2, 0.5f, 2), 0.0f}});
    Player* ball = marble(v3(30, -13.7f, 30));
    const Vector3 start{0.0f, -12.0f, 0.0f};
    Hover* h = hover(ACTOR_HOVER_LARGE, start, "stationary");
    const float mass = h->parts->physic->get_mass(0);
    EXPECT_NEAR(mass, 10.7f, 1.5f);
    run(4.0f);
    ASSERT_EQ(ball->in_lower_scene, 1);
    const float settled = h->part_position(0).y;
    EXPECT_GT(settled, start.y - 1.1f);
    EXPECT_LT(settled, start.y - 0.5f);
    float low = settled, high = settled;
    for (int i = 0; i < 10 * FRAMES_PER_SECOND; ++i) {
        frame();
        low = std::min(low, h->part_position(0).y);
        high = std::max(high, h->part_position(0).y);
    }
    EXPECT_LT(high - low, 0.3f);
    EXPECT_LT(std::fabs(h->part_position(0).x), 0.3f);
    EXPECT_LT(std::fabs(h->part_position(0).z), 0.3f);
    Vector3 x, y, z;
    h->parts->physic->get_axes(&x, &y, &z, 0);
    EXPECT_GT(y.y, 0.98f);
}

TEST_F(CannonHoverPhysicsTest, APatrolReachesItsFarWaypointAndComesBack) {
    make(new Actor(), {{1, v3(30, -14.5f, 30), v3(2, 0.5f, 2), 0.0f}});
    marble(v3(30, -13.7f, 30));
    level_->add_waypoint(1, 0, 0.0f, -12.0f, -4.0f);
    Hover* h = hover(ACTOR_HOVER_LARGE, v3(0, -12.0f, 0), "patrol", 1);
    auto across = [&](float z) {
        const Vector3 at = h->part_position(0);
        return std::hypot(at.x, at.z - z);
    };
    int frames = 0;
    while (frames < 15 * FRAMES_PER_SECOND && across(-4.0f) >= 1.0f) {
        frame();
        ++frames;
    }
    EXPECT_LT(frames, 15 * FRAMES_PER_SECOND) << "never reached the far waypoint";
    EXPECT_EQ(h->target_index, 1u);
    // It waits there 4 s and flies home.
    while (frames < 35 * FRAMES_PER_SECOND && across(0.0f) >= 1.0f) {
        frame();
        ++frames;
    }
    EXPECT_LT(frames, 35 * FRAMES_PER_SECOND) << "never came back";
    EXPECT_EQ(h->target_index, 0u);
    EXPECT_GT(h->part_position(0).y, -13.5f);
}

TEST_F(CannonHoverPhysicsTest, AHoverInTheLowerSceneIsStillWhileTheBallIsUpstairs) {
    make(new Actor(), {{1, v3(30, -0.5f, 30), v3(2, 0.5f, 2), 0.0f}});
    Player* ball = marble(v3(30, 0.3f, 30));
    Hover* h = hover(ACTOR_HOVER_SMALL, v3(0, -12.0f, 0), "stationary");
    run(2.0f);
    EXPECT_EQ(ball->in_lower_scene, 0);
    EXPECT_NEAR(h->part_position(0).y, -12.0f, 1e-3f);
}

TEST_F(CannonHoverPhysicsTest, ABallRidesAnElevatorToItsLastWaypoint) {
    const Vector3 start{0.0f, -12.0f, 0.0f};
    level_->add_waypoint(1, 2, 0.0f, -11.5f, -3.0f);
    level_->add_waypoint(2, 0, 0.0f, -11.0f, -6.0f);
    Hover* h = hover(ACTOR_HOVER_LARGE, start, "elevator", 1);
    run(3.0f);  // settles at its start, waiting
    EXPECT_EQ(h->target_index, 0u);
    // The ball set down on the deck.
    const Vector3 deck = h->part_position(0);
    Player* ball = marble(vector3_add(deck, v3(0, 1.5f, 0)));
    run(20.0f);
    EXPECT_EQ(ball->in_lower_scene, 1);
    EXPECT_EQ(h->target_index, 2u);
    const Vector3 at = h->part_position(0);
    EXPECT_LT(std::fabs(at.z + 6.0f), 1.5f);
    EXPECT_LT(vector3_length(vector3_sub(position_of(ball->parts, 0), at)), h->ride_radius);
}

}  // namespace
}  // namespace actors_test

namespace actors_test {
namespace {

// ---- The cannon ----

// The barrel's origin B is also the lid's pivot: the ball seated at the mouth,
// 0.5 in front of it, turns with the lid about B as the lid closes.
class CannonPhysicsTest : public CannonHoverPhysicsTest {
protected:
    Cannon* cannon(Vector3 b) {
        make(new Actor(), {{1, vector3_add(b, v3(0, -1.5f, 0)), v3(3, 0.5f, 3), 0.0f}});
        const BodySpec foot{.type = 48,
                            .at = vector3_add(b, v3(0, -0.9f, 0.6f)),
                            .half = v3(0.3f, 0.1f, 0.3f),
                            .density = 0.0f,
                            .type_name = "ACTOR_CANNON_FOOT"};
        const BodySpec stand{.type = 50,
                             .at = vector3_add(b, v3(0, -0.65f, 0.6f)),
                             .half = v3(0.15f, 0.15f, 0.15f),
                             .density = 2.0f,
                             .type_name = "ACTOR_CANNON_STAND"};
        const BodySpec barrel{.type = 47,
                              .at = b,
                              .half = v3(0.12f, 0.12f, 0.12f),
                              .density = 2.0f,
                              .type_name = "ACTOR_CANNON_BARREL"};
        const BodySpec lid{.type = 49,
                           .at = b,
                           .half = v3(0.1f, 0.1f, 0.1f),
                           .density = 2.0f,
                           .type_name = "ACTOR_CANNON_LID"};
        Cannon* c = make(new Cannon(), {foot, stand, barrel, lid});
        set_property(c, "behaviour", "string", "idle");
        c->init(1);
        c->on_message(MSG_LEVEL_START, 0);
        return c;
    }
};

TEST_F(CannonPhysicsTest, ASeatedMarbleIsLoadedAndFired) {
    const Vector3 b{0.0f, 2.0f, 0.0f};
    Cannon* c = cannon(b);
    Player* ball = marble(vector3_add(c->cannon_mouth(), v3(0, 0.05f, 0)));
    int frames = 0;
    while (frames < 5 * FRAMES_PER_SECOND && ball->cannon_state != CANNON_STATE_LOADED) {
        frame();
        ++frames;
    }
    ASSERT_EQ(ball->cannon_state, CANNON_STATE_LOADED) << "not loaded in 5 s";
    run(0.5f);
    const Vector3 seat = vector3_add(b, v3(0, 0, -0.8f));
    EXPECT_LT(vector3_length(vector3_sub(position_of(ball->parts, 0), seat)), 0.05f);
    input_.hold(CANNON_KEY_FIRE);
    frame();
    input_.clear();
    EXPECT_EQ(ball->cannon_state, CANNON_STATE_FREE);
    Vector3 v;
    ball->parts->physic->get_linear_velocity(&v, 0);
    EXPECT_NEAR(v.z, -16.0f, 1.0f);
    run(0.5f);
    EXPECT_LT(position_of(ball->parts, 0).z, -5.0f);
    // The parts are back where they started, ready for the next ball.
    EXPECT_NEAR(c->part_axis(CANNON_LID_PART, 1).y, 1.0f, 0.02f);
    EXPECT_LT(vector3_length(vector3_sub(c->part_position(CANNON_LID_PART), b)), 0.02f);
    EXPECT_FALSE(c->seated);
}

// The level's approach: a strip at the ball's rolling height ends 0.2 beside
// the mouth and a stop stands 0.3 beyond it, both clear of the path the lid
// swings the ball along. The ball arrives rolling at any brisk speed.
TEST_F(CannonPhysicsTest, DrawsInABallRollingOffAStripBesideTheMouth) {
    for (float speed : {3.0f, 5.0f, 8.0f, 10.0f}) {
        SCOPED_TRACE(speed);
        const Vector3 b{speed * 10.0f, 2.0f, 0.0f};
        Cannon* c = cannon(b);
        const Vector3 target = vector3_add(c->cannon_mouth(), v3(0, 0.05f, 0));
        const float edge = target.x + 0.2f;
        make(new Actor(),
             {{1, v3(edge + 1.5f, target.y - 0.45f, target.z), v3(1.5f, 0.25f, 0.3f), 0.0f}});
        make(new Actor(),
             {{1, v3(target.x - 0.4f, target.y, target.z), v3(0.1f, 0.4f, 0.3f), 0.0f}});
        Player* ball = marble(v3(edge + 1.2f, target.y + 0.01f, target.z));
        const Vector3 roll{-speed, 0, 0};
        ball->parts->physic->set_linear_velocity(&roll, 0);
        run(3.0f);
        EXPECT_TRUE(c->seated);
        EXPECT_EQ(ball->cannon_state, CANNON_STATE_LOADED);
        // Out of the way of the next round.
        const Vector3 away{-100.0f * speed, -50.0f, 0.0f};
        c->reset(0);
        ball->parts->physic->set_position(&away, 0);
        ball->set_player(false);
    }
}

TEST_F(CannonPhysicsTest, ARestartWhileLoadedLetsTheBallGo) {
    const Vector3 b{0.0f, 2.0f, 0.0f};
    Cannon* c = cannon(b);
    Player* ball = marble(vector3_add(c->cannon_mouth(), v3(0, 0.05f, 0)));
    run(3.0f);
    ASSERT_EQ(ball->cannon_state, CANNON_STATE_LOADED);
    c->reset(0);
    EXPECT_EQ(ball->cannon_state, CANNON_STATE_FREE);
    EXPECT_FALSE(ball->parts->physic->is_kinematic(0));
    const float held = position_of(ball->parts, 0).y;
    run(0.5f);
    EXPECT_LT(position_of(ball->parts, 0).y, held - 0.3f) << "the ball still hangs in the cannon";
    EXPECT_NEAR(c->part_axis(CANNON_LID_PART, 1).y, 1.0f, 0.02f);
    EXPECT_FALSE(c->parts->physic->is_kinematic(CANNON_BARREL_PART));
}

}  // namespace
}  // namespace actors_test
