// The magnet: pulls toward the nearest attraction point, the metal ball's
// hold and respawn, and effects that follow the switch state.

#include "game/actors/magnet.h"

#include <cmath>

#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Each test starts with one switched-on magnet at the origin, its single part of type 78, so every
// update pulls.
class MagnetTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        magnet = build(new Magnet(), {78}, {v3(0, 0, 0)});
        magnet->init(1);
        magnet->on_message(MSG_ACTIVATE, 0);
    }
    // A one-part object of `type`, magnetic unless told.
    Actor* body(std::uint32_t type, Vector3 at, bool magnetic = true) {
        // Type 85 is built as a FakeBall so that a respawn shows in resets; every other type is a
        // plain Actor.
        Actor* a = type == 85 ? new FakeBall() : new Actor();
        build(a, {type}, {at});
        physic(a)->bodies[0]->is_magnetic = magnetic ? 1 : 0;
        return a;
    }
    static float force_length(EngineObject* o, std::size_t i = 0) {
        // Length of the i-th recorded force; at() throws if fewer forces were recorded.
        return vector3_length(physic(o)->forces.at(i).v);
    }
    Magnet* magnet = nullptr;
};

TEST_F(MagnetTest, PullFollowsDistanceTypeAndMagnetism) {
    struct Case {
        const char* name;
        std::uint32_t type;
        Vector3 at;
        bool magnetic;
        float force;  // 0: none
    };
    // The expected forces fit 160 × (1 − d/5)²: at 1.9 from P3, 1 − 1.9/5 = 0.62, so 160 × 0.3844
    // ≈ 61.5; at d = 5.0 the pull is zero, and types 46 and 98 get a tenth of it.
    const float full = 160.0f;
    const Case cases[] = {
        {"1.9 from P3", 82, v3(0, 2.9f, 0), true, full * 0.62f * 0.62f},
        {"exactly 5.0 from P3", 82, v3(0, 6.0f, 0), true, 0.0f},
        {"not magnetic", 82, v3(0, 2.9f, 0), false, 0.0f},
        {"small cannonball", 46, v3(0, 2.9f, 0), true, 0.1f * full * 0.62f * 0.62f},
        {"power ball", 98, v3(0, 2.9f, 0), true, 0.1f * full * 0.62f * 0.62f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor* a = body(c.type, c.at, c.magnetic);
        // One update per case, with a 0.05 s step.
        magnet->update(0.05f);
        if (c.force == 0.0f) {
            EXPECT_TRUE(physic(a)->forces.empty());
        } else {
            ASSERT_EQ(physic(a)->forces.size(), 1u);
            EXPECT_NEAR(force_length(a), c.force, 0.01f);
            EXPECT_LT(physic(a)->forces[0].v.y, 0.0f);  // toward P3, below it
        }
        // Drops the case's object and republishes the list so the next case sees only its own
        // object.
        owned_.pop_back();
        list();
    }
}

TEST_F(MagnetTest, EachHitStartsFromFullStrength) {
    Actor* ball = body(46, v3(0, 2.9f, 0));
    Actor* crate = body(82, v3(0, 2.9f, 0.0001f));
    magnet->update(0.05f);
    // The small cannonball gets 16 × 0.3844 and the crate beside it the full 160 × 0.3844, so the
    // tenth applied to one hit does not carry over to the next.
    EXPECT_NEAR(force_length(ball), 16.0f * 0.3844f, 0.01f);
    EXPECT_NEAR(force_length(crate), 160.0f * 0.3844f, 0.05f);
}

TEST_F(MagnetTest, PartThatReachedItsPointStopsOnItsOwnBody) {
    // Part 0 sits 6 below, past reach, while part 1 at (0.9, 0.5, 0) is the part that has reached
    // its point.
    auto* two = build(new Actor(), {82, 82}, {v3(0, -6, 0), v3(0.9f, 0.5f, 0)});
    physic(two)->bodies[1]->is_magnetic = 1;
    physic(two)->linear[1] = v3(1, 1, 1);
    // Expected: one velocity set, on part 1 only, zeroing the x it had at 1, and the single force
    // still goes to part 1.
    magnet->update(0.05f);
    ASSERT_EQ(physic(two)->velocity_sets.size(), 1u);
    EXPECT_EQ(physic(two)->velocity_sets[0].index, 1u);
    EXPECT_EQ(physic(two)->linear[1].x, 0.0f);
    ASSERT_EQ(physic(two)->forces.size(), 1u);  // part 0 is out of reach
    EXPECT_EQ(physic(two)->forces[0].index, 1u);
}

TEST_F(MagnetTest, HeldMetalBallRespawnsAfterThreeSecondsAndEndsTheWalk) {
    auto* ball = static_cast<FakeBall*>(body(85, v3(0, 2.9f, 0)));
    Actor* crate = body(82, v3(0, 2.9f, 0.0001f));
    // Six 0.5 s steps reach exactly 3.0 s, which is not past the limit, so there is no respawn
    // yet.
    for (int i = 0; i < 6; ++i) magnet->update(0.5f);  // 3.0 s: not yet past
    EXPECT_EQ(ball->resets, 0);
    EXPECT_FLOAT_EQ(magnet->hold_timer, 3.0f);
    physic(crate)->forces.clear();
    // The seventh step goes past 3.0: the ball respawns once, the timer returns to 0, and the
    // crate after it in the walk gets no force.
    magnet->update(0.5f);
    EXPECT_EQ(ball->resets, 1);
    EXPECT_EQ(magnet->hold_timer, 0.0f);
    EXPECT_TRUE(physic(crate)->forces.empty());  // the level was reset under the walk
}

TEST_F(MagnetTest, MarbleBallIsPulledButNeverRespawned) {
    auto* ball = new FakeBall();
    build(ball, {79}, {v3(0, 2.9f, 0)});
    physic(ball)->bodies[0]->is_magnetic = 1;
    // Type 79 is pulled on all ten steps but is never respawned, even after 5 s in reach.
    for (int i = 0; i < 10; ++i) magnet->update(0.5f);
    EXPECT_EQ(ball->resets, 0);
    EXPECT_EQ(physic(ball)->forces.size(), 10u);
}

TEST_F(MagnetTest, SwitchedOffPullsNothingAndDoesNotOffer) {
    body(82, v3(0, 2.9f, 0));
    // Switched off, the magnet neither pulls nor offers to the shared loop; switched back on, the
    // next update offers again.
    magnet->on_message(MSG_DEACTIVATE, 0);
    magnet->update(0.05f);
    EXPECT_TRUE(physic(owned_.back().get())->forces.empty());
    EXPECT_FALSE(g_magnet_loop.has_offer());
    magnet->on_message(MSG_ACTIVATE, 0);
    magnet->update(0.05f);
    EXPECT_TRUE(g_magnet_loop.has_offer());
}

TEST_F(MagnetTest, EffectsFollowTheStateAtLevelStartMessagesAndReset) {
    // Five effects, made at init in this order; the first emits at radius 0.5.
    FakeParticles* fx = particles(magnet);
    ASSERT_EQ(fx->names, (std::vector<std::string>{"magnet left", "magnet right", "magnet down",
                                                   "magnet up", "magnet sky"}));
    EXPECT_FLOAT_EQ(fx->blocks[0]->emit_radius, 0.5f);
    struct Step {
        const char* name;
        std::uint32_t message;  // 0: reset
        bool active;
        std::uint32_t command;
    };
    // No "active_on_startup" entry: off, and the field is stopped.
    const Step steps[] = {{"level start", MSG_LEVEL_START, false, EFFECT_COMMAND_STOP},
                          {"activate", MSG_ACTIVATE, true, EFFECT_COMMAND_START},
                          {"reset", 0, false, EFFECT_COMMAND_STOP},
                          {"deactivate", MSG_DEACTIVATE, false, EFFECT_COMMAND_STOP}};
    // Each step runs one update, then checks that all five effects last got the same command.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.message == 0)
            magnet->reset(0);
        else
            magnet->on_message(s.message, 0);
        magnet->update(0.05f);
        EXPECT_EQ(magnet->active, s.active);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(fx->last_command(k), s.command);
    }
    // With the property true, a level start turns the magnet on; after a deactivate, reset(0)
    // restores that start state, and the next update starts the effects.
    set_property(magnet, "active_on_startup", "bool", "true");
    magnet->on_message(MSG_LEVEL_START, 0);
    magnet->on_message(MSG_DEACTIVATE, 0);
    magnet->reset(0);  // a restart puts back the start state
    EXPECT_TRUE(magnet->active);
    magnet->update(0.05f);
    EXPECT_EQ(fx->last_command(0), EFFECT_COMMAND_START);
}

}  // namespace
}  // namespace actors_test
