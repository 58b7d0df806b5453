// The floor fan: its propeller, the upright lifting cone and the ball's
// stronger steering in the stream.

#include "game/actors/floor_fan.h"

#include "game/player.h"
#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Builds a floor fan from a base (type 66) and a propeller (type 67) 0.05 above it, spinning at 10
// about y, and checks through the fake physics how init hinges and damps the propeller, which
// crates above it get lifted and by how much, the torque on the propeller, switching it off and
// on, and the ball's force factor in the stream. Each check builds a target with build, runs one
// update and reads the target's recorded forces, so a case's target must be dropped before the
// next case.
class FloorFanTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        fan = build(new FloorFan(), {66, 67}, {v3(0, 0, 0), v3(0, 0.05f, 0)});
        fan->init(1);
        physic(fan)->angular[1] = v3(0, 10, 0);
    }
    FloorFan* fan = nullptr;
};

TEST_F(FloorFanTest, InitHingesThePropellerAboutTheVertical) {
    FakePhysic* p = physic(fan);
    // Init must record each of these calls on body 1, the propeller; the calls differ from the
    // wall fan's hinge_local.
    for (const char* call : {"hinge_world_y@1", "fpx@1", "fpy@1", "fpz@1", "frx@1", "frz@1"})
        EXPECT_TRUE(p->called(call)) << call;
    EXPECT_FALSE(p->called("fry@1"));
    EXPECT_FLOAT_EQ(p->values["damping@1"], 20.0f);
    EXPECT_FLOAT_EQ(p->values["max_spin@1"], 15.0f);
}

TEST_F(FloorFanTest, LiftFollowsTheConeAndDistance) {
    struct Case {
        const char* name;
        Vector3 at;
        float lift_y;  // < 0: none
    };
    // Straight above at 1.5 the lift is 4.0, 0.5 aside at 1.0 up it need only be upward, and 0.8
    // aside or 3.0 up get no force, being out of the cone or out of reach.
    const Case cases[] = {
        {"1.5 straight above", v3(0, 1.5f, 0), 4.0f},
        {"1.0 up, 0.5 aside", v3(0.5f, 1.0f, 0), -2.0f},  // inside: some lift
        {"1.0 up, 0.8 aside", v3(0.8f, 1.0f, 0), -1.0f},
        {"3.0 up", v3(0, 3.0f, 0), -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* crate = build(new Actor(), {82}, {c.at});
        fan->update(0.05f);
        // A lift_y of -1 marks a case with no force and -2 a case where any upward force will do.
        if (c.lift_y == -1.0f) {
            EXPECT_TRUE(physic(crate)->forces.empty());
        } else {
            ASSERT_EQ(physic(crate)->forces.size(), 1u);
            if (c.lift_y > 0.0f)
                EXPECT_NEAR(physic(crate)->forces[0].v.y, c.lift_y, 1e-3f);
            else
                EXPECT_GT(physic(crate)->forces[0].v.y, 0.0f);
        }
        owned_.pop_back();
        list();
    }
    // The propeller's torque is 0.055 about y, read from the first recorded update.
    EXPECT_FLOAT_EQ(physic(fan)->torques.at(0).v.y, 0.055f);
}

TEST_F(FloorFanTest, SwitchedOffStopsAtOnce) {
    auto* crate = build(new Actor(), {82}, {v3(0, 1.5f, 0)});
    fan->on_message(MSG_DEACTIVATE, 0);
    fan->update(0.05f);
    EXPECT_TRUE(physic(crate)->forces.empty());
    EXPECT_TRUE(physic(fan)->torques.empty());
    fan->on_message(MSG_ACTIVATE, 0);
    fan->update(0.05f);
    EXPECT_EQ(physic(crate)->forces.size(), 1u);
}

TEST_F(FloorFanTest, OnlyTheLiftedBallSteersHarder) {
    auto* ball = new Player();
    build(ball, {79}, {v3(5, 0, 0)});
    auto* crate = build(new Actor(), {82}, {v3(0, 1.5f, 0)});
    fan->update(0.05f);
    EXPECT_EQ(physic(crate)->forces.size(), 1u);
    EXPECT_FLOAT_EQ(ball->force_factor, 1.0f);  // a crate in the stream is not the ball
    // Only once the ball itself is placed in the stream does its force factor rise to 1.8, and it
    // then gets a force too.
    place(ball, 0, v3(0, 1.0f, 0));
    fan->update(0.05f);
    EXPECT_FLOAT_EQ(ball->force_factor, 1.8f);
    EXPECT_FALSE(physic(ball)->forces.empty());
}

TEST_F(FloorFanTest, StartStateComesFromItsProperty) {
    EXPECT_TRUE(fan->active);
    set_property(fan, "active_on_startup", "bool", "false");
    // The level start reads active_on_startup; before it the fan is on.
    fan->on_message(MSG_LEVEL_START, 0);
    EXPECT_FALSE(fan->active);
    fan->reset(0);
    EXPECT_FALSE(fan->active);  // a restart keeps it
}

}  // namespace
}  // namespace actors_test
