// The machines on the real physics module, stepped as the game steps it: a
// frame clears the forces, updates the machines and runs four substeps. The
// bodies have the sizes of the level's models, so these tests also hold the
// tuning of the content.

#include <cmath>
#include <memory>

#include "game/actors/fan.h"
#include "game/actors/floor_fan.h"
#include "game/actors/magnet.h"
#include "game/actors/switch_actor.h"
#include "real_physics_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

class MachinePhysicsTest : public RealPhysicsRig {
protected:
    void SetUp() override {
        RealPhysicsRig::SetUp();
        add_distant_ball();
    }

    static float spin_of(EngineObject* o, std::uint32_t part) {
        Vector3 w;
        o->parts->physic->get_angular_velocity(&w, part);
        return vector3_length(w);
    }
};

// fan_propeller.x (0.45 x 0.45 x 0.02) stands upright 0.75 above the housing's foot.
TEST_F(MachinePhysicsTest, FanPropellerSpinsUpUnderDampingAndRunsDownWhenOff) {
    auto* fan = make(new Fan(), {{64, v3(0, 0, 0), v3(0.3f, 0.5f, 0.3f), 0.0f, false, false},
                                 {65, v3(0, 0.75f, 0), v3(0.225f, 0.225f, 0.01f), 20.0f}});
    fan->init(1);
    float top = 0.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        top = std::max(top, spin_of(fan, 1));
    }
    EXPECT_GT(spin_of(fan, 1), 1.0f) << "after 1 s";
    for (int i = 0; i < 60; ++i) {
        frame();
        top = std::max(top, spin_of(fan, 1));
    }
    const float terminal = spin_of(fan, 1);
    EXPECT_GT(terminal, 5.0f);
    EXPECT_LE(top, 15.0f + 1e-3f);
    // The propeller only turns about the housing's forward axis, in place.
    Vector3 w;
    fan->parts->physic->get_angular_velocity(&w, 1);
    EXPECT_NEAR(std::fabs(w.z), terminal, 0.05f * terminal);
    EXPECT_NEAR(fan->part_position(1).y, 0.75f, 0.01f);

    fan->on_message(MSG_DEACTIVATE, 0);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_LT(spin_of(fan, 1), 0.1f);
}

TEST_F(MachinePhysicsTest, FanBlowsABallInFrontAlongItsAxis) {
    auto* fan = make(new Fan(), {{64, v3(0, 0, 0), v3(0.3f, 0.5f, 0.3f), 0.0f, false, false},
                                 {65, v3(0, 0.75f, 0), v3(0.225f, 0.225f, 0.01f), 20.0f}});
    fan->init(1);
    for (int i = 0; i < 40; ++i) frame();  // spin up
    // A light ball in the stream, held against gravity by a floor below it.
    make(new Actor(), {{1, v3(0, -0.5f, -2), v3(2, 0.5f, 3), 0.0f}});
    auto* ball =
        make(new Actor(), {{79, v3(0, 0.25f, -1.2f), v3(0.25f, 0, 0), 4.0f, true, true, 7}});
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_LT(position_of(ball->parts, 0).z, -1.3f);
}

TEST_F(MachinePhysicsTest, FloorFanHoldsABallAboveIt) {
    // floorfan_propeller.x: 0.25 across, 0.02 thick, lying flat in the floor.
    auto* fan = make(new FloorFan(), {{66, v3(0, 0, 0), v3(0.4f, 0.1f, 0.4f), 0.0f, false, false},
                                      {67, v3(0, -0.05f, 0), v3(0.125f, 0.01f, 0.121f), 20.0f}});
    fan->init(1);
    for (int i = 0; i < 40; ++i) frame();
    const float spin = spin_of(fan, 1);
    EXPECT_GT(spin, 5.0f);
    // A 0.4 kg ball (r 0.25) let go 1.0 above the base.
    auto* ball = make(new Actor(), {{79, v3(0, 1.0f, 0), v3(0.25f, 0, 0), 6.11f, true, true, 7}});
    float low = 10.0f, high = -10.0f;
    for (int i = 0; i < 100; ++i) {
        frame();
        const float y = position_of(ball->parts, 0).y;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_GT(low, 0.3f);
    EXPECT_LT(high, 2.5f);
}

TEST_F(MachinePhysicsTest, MagnetDrawsAMetalBallToItsHeadAndLosesItAfterThreeSeconds) {
    make(new Actor(), {{1, v3(0, -0.5f, 0), v3(4, 0.5f, 4), 0.0f}});
    // magnet.x: a head block of half size 0.38 around (0, 0.5, 0); part 0 at the floor.
    auto* magnet = make(new Magnet(), {{78, v3(0, 0, 0), v3(0.38f, 0.88f, 0.38f), 0.0f}});
    set_property(magnet, "active_on_startup", "bool", "true");
    magnet->init(1);
    magnet->on_message(MSG_LEVEL_START, 0);
    // The metal ball (r 0.25, 1.96 kg), 3 from the head.
    auto* ball =
        make(new FakeBall(), {{85, v3(0, 0.25f, 3.0f), v3(0.25f, 0, 0), 30.0f, true, true, 7}});
    ball->parts->physic->get_body(0)->is_magnetic = 1;
    const Vector3 p5{0.0f, 0.5f, 0.5f};
    float nearest = 10.0f;
    for (int i = 0; i < 40; ++i) {
        frame();
        nearest = std::min(nearest, vector3_length(vector3_sub(position_of(ball->parts, 0), p5)));
    }
    EXPECT_LT(nearest, 0.5f) << "drawn to the point in front of the head within 2 s";
    EXPECT_EQ(ball->resets, 0);
    for (int i = 0; i < 40 && ball->resets == 0; ++i) frame();
    EXPECT_EQ(ball->resets, 1) << "held for 3 s in all";
}

TEST_F(MachinePhysicsTest, BallOnTheButtonSwitchesATargetOnAndRollingOffOff) {
    auto* target = build(new RecordingActor(), {78}, {v3(10, 0, 0)});
    target->setup->object_id = 7;
    // switch.x top at 0.037; the button (0.4 x 0.04 x 0.4) starts at its pressed stop.
    auto* sw = make(new Switch(), {{129, v3(0, 0, 0), v3(0.42f, 0.04f, 0.42f), 0.0f, false, false},
                                   {130, v3(0, 0.0f, 0), v3(0.2f, 0.02f, 0.2f), 10.0f}});
    set_property(sw, "object_to_activate", "integer", "7");
    sw->init(1);
    sw->on_message(MSG_LEVEL_START, 0);
    for (int i = 0; i < 20; ++i) frame();
    const float rest = position_of(sw->parts, 1).y;
    EXPECT_NEAR(rest, 0.01f, 0.002f) << "the spring lifts the free button to its top stop";
    auto* ball = make(new Actor(), {{79, v3(0, 0.3f, 0), v3(0.25f, 0, 0), 10.0f, true, true, 7}});
    int first_on = -1;
    for (int i = 0; i < 30; ++i) {
        frame();
        if (sw->state && first_on < 0) first_on = i;
    }
    // The button may bounce once as the ball lands; it then stays down.
    EXPECT_GE(first_on, 0);
    EXPECT_LT(first_on, 20);
    ASSERT_TRUE(sw->state);
    ASSERT_FALSE(target->messages.empty());
    EXPECT_EQ(target->messages.front(), MSG_ACTIVATE);
    EXPECT_EQ(target->messages.back(), MSG_ACTIVATE);
    EXPECT_NEAR(position_of(sw->parts, 1).y, 0.0f, 0.001f);
    target->messages.clear();
    // Lift the ball off while still within reach of the switch.
    Matrix4 away;
    matrix4_translation(&away, 0.0f, 0.45f, 0.0f);
    ball->parts->physic->reset_body(&away, 0);
    ball->parts->physic->set_kinematic(0);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(sw->state);
    EXPECT_EQ(target->messages, std::vector<std::uint32_t>{MSG_DEACTIVATE});
}

}  // namespace
}  // namespace actors_test
