// The hover's rules on hand-placed bodies: lift and steering forces, effect
// switching, path stepping for each behaviour, fuel, and the scene gate.

#include "game/actors/hover.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/level/level.h"
#include "game/player.h"
#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Drives Hover actors on a fake body that records forces at points and shape builds, with a fake
// ball as the rider and a Level holding the waypoints. make builds a hover of one size at START,
// runs init(2) then init(1), sets behaviour and first_waypoint, then sends the level start, which
// reads the waypoint chain into path. fly and updates_until_step put the hover on its current
// target before each update, so only the path logic decides when it moves on. The free functions
// hover_lift and hover_desired_up are checked directly against tables of worked values.
struct PushAt {
    Vector3 force;
    Vector3 at;
};

// A body whose axes the test sets; forces at a point are kept.
class HoverPhysic : public FakePhysic {
public:
    explicit HoverPhysic(std::uint32_t count) : FakePhysic(count) {}
    void get_axes(Vector3* x, Vector3* y, Vector3* z, std::uint32_t i) override {
        // Only body 0's axes are reported; for any other index the outputs are left as they were.
        if (i != 0) return;
        *x = ax;
        *y = ay;
        *z = az;
    }
    // Each force is kept with its point of application; the lift and steering checks read them
    // back in order, the lift first, then the steering engines.
    void add_force_at_position(const Vector3* f, const Vector3* p, std::uint32_t) override {
        pushes.push_back({*f, *p});
    }
    // Keeps index and variant; the size check expects variant 0 for a large hover and 1 for a
    // small one.
    void build_hover_shapes(std::uint32_t index, std::uint32_t variant) override {
        built.push_back({index, variant});
    }
    // The axes start as the world axes, so an untouched hover is level; tests tilt it by writing
    // these three.
    Vector3 ax{1, 0, 0};
    Vector3 ay{0, 1, 0};
    Vector3 az{0, 0, 1};
    std::vector<PushAt> pushes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> built;
};

constexpr float DT = 0.05f;
const Vector3 START{0.0f, -12.0f, 0.0f};

class HoverTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        // The ball starts in the lower scene and far from START; the scene gate test clears
        // in_lower_scene to halt the hover.
        ball_ = build(new FakeBall(), {79}, {v3(30, -12, 30)});
        ball_->in_lower_scene = 1;
        level_ = new Level();
        g_target->level = level_;  // the module frees it
    }
    Hover* make(std::uint32_t type, const std::string& behaviour, std::int32_t first = 0) {
        Hover* hover = build(new Hover(), {type}, {START});
        auto physic = std::make_unique<HoverPhysic>(1);
        hover->parts->physic = physic.get();
        physics_.push_back(std::move(physic));
        // The level start comes only after both properties are set, since it is the start that
        // reads behaviour and the waypoint chain.
        hover->init(2);
        hover->init(1);
        set_property(hover, "behaviour", "string", behaviour);
        if (first != 0) set_property(hover, "first_waypoint", "integer", std::to_string(first));
        hover->on_message(MSG_LEVEL_START, 0);
        return hover;
    }
    static HoverPhysic* body(Hover* h) { return static_cast<HoverPhysic*>(h->parts->physic); }
    // Runs updates for `seconds`, the hover teleported onto its target each time.
    void fly(Hover* h, float seconds, bool follow = true) {
        // Seconds are rounded to whole updates: 3.9 s gives 78 updates of 0.05, and 0.15 s gives
        // 3.
        for (int i = 0; i < static_cast<int>(seconds / DT + 0.5f); ++i) {
            if (follow) place(h, 0, h->current_target());
            h->update(DT);
        }
    }

    // Updates, the hover on its target, until its target index changes.
    int updates_until_step(Hover* h) {
        const std::uint32_t was = h->target_index;
        // Gives up after 200 updates and returns -1.
        for (int n = 1; n <= 200; ++n) {
            place(h, 0, h->current_target());
            h->update(DT);
            if (h->target_index != was) return n;
        }
        return -1;
    }

    FakeBall* ball_ = nullptr;
    Level* level_ = nullptr;
};

TEST_F(HoverTest, SizeDecidesShapesRadiusAndEffects) {
    Hover* large = make(ACTOR_HOVER_LARGE, "stationary");
    Hover* small = make(ACTOR_HOVER_SMALL, "stationary");
    ASSERT_EQ(body(large)->built.size(), 1u);
    EXPECT_EQ(body(large)->built[0].second, 0u);
    ASSERT_EQ(body(small)->built.size(), 1u);
    EXPECT_EQ(body(small)->built[0].second, 1u);
    EXPECT_FLOAT_EQ(large->ride_radius, 1.6f);
    EXPECT_FLOAT_EQ(small->ride_radius, 1.3f);
    const std::vector<std::string> names{"small hover main", "small hover steer engine 1",
                                         "small hover steer engine 2", "small hover steer engine 3",
                                         "small hover steer engine 4"};
    EXPECT_EQ(particles(small)->names, names);
    EXPECT_EQ(particles(large)->names[0], "large hover main");
    // Steering engines 1 to 4 are cleared at set-up, while the main effect has no command yet.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(particles(small)->last_command(k), EFFECT_COMMAND_CLEAR) << k;
    EXPECT_EQ(particles(small)->last_command(0), EFFECT_COMMAND_NONE);
    // Without a first_waypoint the path holds only the start point.
    ASSERT_EQ(small->path.size(), 1u);
    EXPECT_FLOAT_EQ(small->path[0].y, START.y);
}

// Each row gives the hover's up axis, the target relative to a hover at the origin, and the
// expected lift; the rows show a floor of 350, even when the hover is above its target, a cap of
// 450, and no lift when the target is level with it or the hover is on its side or upside down.
TEST_F(HoverTest, LiftTable) {
    const Vector3 up{0, 1, 0};
    const Vector3 h{0, 0, 0};
    const struct {
        Vector3 axis;
        Vector3 target;
        float lift;
    } cases[] = {
        {up, v3(0, 0.8f, 0), 384.0f},                  // 0.8 x 600, times d = 0.8
        {up, v3(0, 0.4f, 0), 350.0f},                  // 240 raised to the floor
        {up, v3(0, 0.9f, 0), 450.0f},                  // 486 capped
        {v3(-0.6f, 0.8f, 0), v3(2, 0.9f, 0), 432.0f},  // leaning away: d < 0.5, no factor
        {up, v3(0, -0.5f, 0), 350.0f},                 // above the target
        {v3(0, -1, 0), v3(0, 1, 0), 0.0f},             // upside down
        {v3(1, 0, 0), v3(0, 1, 0), 0.0f},              // on its side
        {up, v3(3, 0, 0), 0.0f},                       // exactly at the target's height
    };
    for (const auto& c : cases)
        EXPECT_NEAR(hover_lift(c.axis, h, c.target), c.lift, 1e-3f)
            << c.target.x << " " << c.target.y;
}

TEST_F(HoverTest, LeansTowardItsTargetUntilCloseAbove) {
    const Vector3 h{0, 0, 0};
    // The target lies 3 aside and 5 up, yet the expected lean has a horizontal part of 0.1 before
    // normalising: (0.1, 1) / sqrt(1.01).
    const Vector3 lean = hover_desired_up(HOVER_PATROL, h, v3(3, 5, 0));
    EXPECT_NEAR(lean.x, 0.1f / std::sqrt(1.01f), 1e-5f);
    EXPECT_NEAR(lean.y, 1.0f / std::sqrt(1.01f), 1e-5f);
    // A target only 0.1 aside in x and z counts as close, so up stays vertical.
    const Vector3 close = hover_desired_up(HOVER_PATROL, h, v3(0.1f, 5, 0.1f));
    EXPECT_FLOAT_EQ(close.y, 1.0f);
    // A steerable hover keeps its up vertical whatever the target's place.
    const Vector3 steer = hover_desired_up(HOVER_STEERABLE, h, v3(3, 5, 0));
    EXPECT_FLOAT_EQ(steer.y, 1.0f);
}

TEST_F(HoverTest, LiftAndSteeringForcesAtTheirPoints) {
    Hover* hover = make(ACTOR_HOVER_LARGE, "stationary");
    HoverPhysic* p = body(hover);
    // Sagging 0.7 below START puts the target above the hover, so the lift is not zero.
    place(hover, 0, vector3_sub(START, v3(0, 0.7f, 0)));  // sagged below its start
    // Tilted about z so that +X hangs low.
    const float c = std::cos(0.1f), s = std::sin(0.1f);
    p->ax = v3(c, -s, 0);
    p->ay = v3(s, c, 0);
    hover->update(DT);
    ASSERT_EQ(p->pushes.size(), 2u);
    const Vector3 h = hover->part_position(0);
    EXPECT_NEAR(vector3_length(p->pushes[0].force), hover_lift(p->ay, h, START), 1e-3f);
    EXPECT_NEAR(p->pushes[0].at.y, h.y, 1e-5f);
    // Engine 1 at +X lifts that side with -600 x (X . up).
    EXPECT_NEAR(vector3_length(p->pushes[1].force), 600.0f * s, 1e-3f);
    EXPECT_NEAR(p->pushes[1].at.x, h.x + c, 1e-5f);
    // 600 x sin 0.1 is about 59.9, and times 0.03 about 1.80, so the speed scale shows the 0.75
    // cap.
    EXPECT_NEAR(particles(hover)->blocks[1]->speed_scale, std::min(600.0f * s * 0.03f, 0.75f),
                1e-4f);
}

TEST_F(HoverTest, SteeringEffectsSwitchWithHysteresis) {
    Hover* hover = make(ACTOR_HOVER_SMALL, "stationary");
    HoverPhysic* p = body(hover);
    // Writes axes whose tilt gives engine 1 the requested force, as 600 x a, then returns engine
    // 1's last command after one update.
    auto tilt = [&](float force) {  // engine 1's force
        const float a = force / 600.0f;
        p->ax = v3(std::sqrt(1 - a * a), -a, 0);
        p->ay = v3(a, std::sqrt(1 - a * a), 0);
        particles(hover)->forget();
        hover->update(DT);
        return particles(hover)->last_command(1);
    };
    EXPECT_EQ(tilt(4.0f), EFFECT_COMMAND_NONE);  // 0.12: still off
    EXPECT_FALSE(hover->engine_on[0]);
    // A force of 6 gives 0.18 and turns the engine on, 4 keeps it on, and 3 (0.09) clears it, so
    // on and off use different thresholds.
    EXPECT_EQ(tilt(6.0f), EFFECT_COMMAND_START);
    EXPECT_TRUE(hover->engine_on[0]);
    EXPECT_EQ(tilt(4.0f), EFFECT_COMMAND_NONE);  // 0.12: still on
    EXPECT_TRUE(hover->engine_on[0]);
    EXPECT_EQ(tilt(3.0f), EFFECT_COMMAND_CLEAR);
    EXPECT_FALSE(hover->engine_on[0]);
}

TEST_F(HoverTest, UpsideDownGetsNoLift) {
    Hover* hover = make(ACTOR_HOVER_LARGE, "stationary");
    HoverPhysic* p = body(hover);
    p->ay = v3(0, -1, 0);
    p->az = v3(0, 0, -1);
    place(hover, 0, vector3_sub(START, v3(0, 1, 0)));
    hover->update(DT);
    EXPECT_TRUE(p->pushes.empty());
    // Even with no lift, the main effect gets a speed scale, -3.5 here.
    EXPECT_FLOAT_EQ(particles(hover)->blocks[0]->speed_scale, -3.5f);
}

TEST_F(HoverTest, ReadsTheWaypointChainAndStopsAtARepeat) {
    level_->add_waypoint(1, 2, 4, -12, 0);
    level_->add_waypoint(2, 3, 8, -12, 0);
    level_->add_waypoint(3, 1, 8, -10, 0);  // back to the first
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol", 1);
    // The start point plus waypoints 1, 2 and 3; the link back to 1 ends the read.
    ASSERT_EQ(hover->path.size(), 4u);
    EXPECT_FLOAT_EQ(hover->path[3].y, -10.0f);
    EXPECT_EQ(hover->behaviour, HOVER_PATROL);
    // A second level start reads the chain once again, not twice over.
    hover->on_message(MSG_LEVEL_START, 0);
    EXPECT_EQ(hover->path.size(), 4u);

    Hover* missing = make(ACTOR_HOVER_LARGE, "elevator", 9);
    // An unknown first waypoint, 9, still adds one entry after the start, a zero vector.
    ASSERT_EQ(missing->path.size(), 2u);
    EXPECT_FLOAT_EQ(vector3_length(missing->path[1]), 0.0f);
    Hover* odd = make(ACTOR_HOVER_LARGE, "sideways");
    // An unknown behaviour name falls back to stationary.
    EXPECT_EQ(odd->behaviour, HOVER_STATIONARY);
}

TEST_F(HoverTest, AChainLongerThanAPathHoldsIsCut) {
    const std::uint32_t chain = HOVER_PATH_MAX + 50;
    for (std::uint32_t id = 1; id <= chain; ++id)
        level_->add_waypoint(id, id < chain ? id + 1 : 0, float(id), -12, 0);
    ::testing::internal::CaptureStderr();
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol", 1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The start, then the first waypoints of the chain.
    ASSERT_EQ(hover->path.size(), HOVER_PATH_MAX + 1);
    // Each waypoint's x equals its id, so the last kept x shows after which waypoint the chain was
    // cut.
    EXPECT_FLOAT_EQ(hover->path.back().x, float(HOVER_PATH_MAX));
    EXPECT_NE(log.find("has a path of more than 256 waypoints; cut at waypoint 257"),
              std::string::npos)
        << log;
}

TEST_F(HoverTest, PatrolPausesAtTheEndsOnly) {
    level_->add_waypoint(1, 2, 4, -12, 0);
    level_->add_waypoint(2, 0, 8, -12, 0);
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol", 1);
    // 78 updates at the first end are not yet the 4 s wait, so the target stays at index 0.
    fly(hover, 3.9f);
    EXPECT_EQ(hover->target_index, 0u);
    EXPECT_LE(updates_until_step(hover), 3);  // the 4 s are up
    EXPECT_EQ(hover->target_index, 1u);
    EXPECT_EQ(updates_until_step(hover), 1);  // inner: on at once
    EXPECT_EQ(hover->target_index, 2u);
    fly(hover, 3.9f);
    EXPECT_EQ(hover->target_index, 2u);
    // Having reached the far end, the patrol now runs backward.
    EXPECT_EQ(hover->direction, -1);
    EXPECT_LE(updates_until_step(hover), 3);
    EXPECT_EQ(hover->target_index, 1u);
    EXPECT_EQ(updates_until_step(hover), 1);
    EXPECT_EQ(hover->target_index, 0u);
}

TEST_F(HoverTest, APathOfTheStartAloneStillMeansTheStart) {
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol");
    fly(hover, 8.1f);
    EXPECT_GE(hover->target_index, 1u);
    EXPECT_FLOAT_EQ(hover->current_target().y, START.y);
}

TEST_F(HoverTest, ElevatorCarriesTheRiderToTheEndAndReturnsWhenLeft) {
    level_->add_waypoint(1, 2, 0, -12, 4);
    level_->add_waypoint(2, 0, 0, -11, 8);
    Hover* hover = make(ACTOR_HOVER_SMALL, "elevator", 1);
    // Not ridden, ball close: waits at the start.
    place(ball_, 0, vector3_add(START, v3(1.5f, 0, 0)));
    // With the ball 1.5 aside but not riding, the elevator keeps waiting at index 0.
    fly(hover, 1.0f);
    EXPECT_EQ(hover->target_index, 0u);
    // A ball 0.8 above the hover counts as riding; ten updates carry it to index 2, the last
    // point, where it stays.
    for (int i = 0; i < 10; ++i) {
        place(hover, 0, hover->current_target());
        place(ball_, 0, vector3_add(hover->current_target(), v3(0, 0.8f, 0)));
        hover->update(DT);
    }
    EXPECT_EQ(hover->target_index, 2u);  // stays at the last
    // Between the riding radius and 2.0 it keeps its target...
    place(ball_, 0, vector3_add(hover->current_target(), v3(1.8f, 0, 0)));
    fly(hover, DT);
    EXPECT_EQ(hover->target_index, 2u);
    // ...and beyond it flies straight home.
    place(ball_, 0, vector3_add(hover->current_target(), v3(2.5f, 0, 0)));
    fly(hover, DT);
    EXPECT_EQ(hover->target_index, 0u);
}

TEST_F(HoverTest, SteerableSpendsFuelOnlyWhileRidden) {
    Hover* hover = make(ACTOR_HOVER_LARGE, "steerable");
    place(ball_, 0, vector3_add(START, v3(3, 0, 0)));
    // With the ball 3 away, 800 updates leave the fuel at its full 30.
    fly(hover, 40.0f);
    EXPECT_TRUE(hover->running);
    EXPECT_FLOAT_EQ(hover->fuel, 30.0f);
    place(ball_, 0, vector3_add(START, v3(0, 1, 0)));
    // 598 ridden updates spend 29.9 s; three more (0.15 s) take the total past 30, and the hover
    // stops running.
    fly(hover, 29.9f);
    EXPECT_TRUE(hover->running);
    fly(hover, 0.15f);
    EXPECT_FALSE(hover->running);
    body(hover)->pushes.clear();
    particles(hover)->forget();
    place(hover, 0, vector3_sub(START, v3(0, 1, 0)));
    // Out of fuel and sagging, it gets neither lift nor any applied effect.
    hover->update(DT);
    EXPECT_TRUE(body(hover)->pushes.empty());
    EXPECT_TRUE(particles(hover)->applied.empty());

    // reset(0) refuels the hover to 30 and sets it running again.
    hover->reset(0);
    EXPECT_TRUE(hover->running);
    EXPECT_FLOAT_EQ(hover->fuel, 30.0f);
    hover->update(DT);
    EXPECT_FALSE(body(hover)->pushes.empty());
}

TEST_F(HoverTest, NothingHappensWhileTheBallIsInTheUpperScene) {
    level_->add_waypoint(1, 0, 4, -12, 0);
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol", 1);
    ball_->in_lower_scene = 0;
    place(hover, 0, vector3_sub(START, v3(0, 1, 0)));
    // 100 updates with the ball in the upper scene give no forces, no step along the path and no
    // end wait.
    for (int i = 0; i < 100; ++i) hover->update(DT);
    EXPECT_TRUE(body(hover)->pushes.empty());
    EXPECT_EQ(hover->target_index, 0u);
    EXPECT_FLOAT_EQ(hover->end_wait, 0.0f);
}

TEST_F(HoverTest, ResetReturnsToTheStartOfThePath) {
    Hover* hover = make(ACTOR_HOVER_LARGE, "patrol");
    hover->target_index = 3;
    hover->direction = -1;
    hover->fuel = 1.0f;
    hover->running = false;
    hover->end_wait = 2.0f;
    // reset(1) restores the index, direction, running flag and fuel, but leaves end_wait at 2.0.
    hover->reset(1);
    EXPECT_EQ(hover->target_index, 0u);
    EXPECT_EQ(hover->direction, 1);
    EXPECT_TRUE(hover->running);
    EXPECT_FLOAT_EQ(hover->fuel, 30.0f);
    EXPECT_FLOAT_EQ(hover->end_wait, 2.0f);
}

}  // namespace
}  // namespace actors_test
