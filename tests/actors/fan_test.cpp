// The wall fan: the propeller set-up and drive, the blowing cone, and the
// effects that follow the switch and the propeller.

#include "game/actors/fan.h"

#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// The housing at the origin facing +Z, so it blows along -Z.
class FanTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        // Part 0 (type 64) is the housing at the origin and part 1 (type 65) the propeller 0.75
        // above it; the fake physics records propeller calls under index 1.
        fan = build(new Fan(), {64, 65}, {v3(0, 0, 0), v3(0, 0.75f, 0)});
        fan->init(1);
    }
    // Setting the propeller's angular velocity about z is how the tests choose the spin that the
    // torque, the sound loop and the dust react to.
    void spin(float w) { physic(fan)->angular[1] = v3(0, 0, w); }
    // Slot 0 is the blowing effect and slot 1 the dust, in the order init names them.
    std::uint32_t blow_command() { return particles(fan)->last_command(0); }
    std::uint32_t dust_command() { return particles(fan)->last_command(1); }
    Fan* fan = nullptr;
};

TEST_F(FanTest, InitHingesAndDampsThePropeller) {
    FakePhysic* p = physic(fan);
    for (const char* call : {"hinge_local@1", "fpx@1", "fpy@1", "fpz@1"})
        EXPECT_TRUE(p->called(call)) << call;
    EXPECT_FLOAT_EQ(p->values["damping@1"], 20.0f);
    EXPECT_FLOAT_EQ(p->values["density@1"], 20.0f);
    EXPECT_FLOAT_EQ(p->values["max_spin@1"], 15.0f);
    EXPECT_EQ(particles(fan)->names, (std::vector<std::string>{"fan effect", "fan_dust"}));
}

TEST_F(FanTest, PushFollowsTheConeAndTheSpin) {
    struct Case {
        const char* name;
        Vector3 at;
        bool active;
        float force_z;  // 0: not blown
    };
    // Sine and cosine of 40 degrees, used to place a target 2.999 from the housing and 40 degrees
    // off the blowing axis, which the table expects to get no push.
    const float s40 = 0.6427876f, c40 = 0.7660444f;
    const Case cases[] = {
        {"on the axis at 1.5", v3(0, 0, -1.5f), true, -1.25f},
        {"2.999 away, 40 degrees off", v3(2.999f * s40, 0, -2.999f * c40), true, 0.0f},
        {"at 3.0", v3(0, 0, -3.0f), true, 0.0f},
        {"behind the housing", v3(0, 0, 1.5f), true, 0.0f},
        {"switched off", v3(0, 0, -1.5f), false, 0.0f},
    };
    // One spin of 10 serves every case; each case clears the recorded torques and builds a fresh
    // target, so it sees only the force and torque of its own update.
    spin(10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fan->active = c.active;
        physic(fan)->torques.clear();
        auto* target = build(new Actor(), {82}, {c.at});
        fan->update(0.05f);
        if (c.force_z == 0.0f) {
            // A zero force_z in the table marks a target that must get no force at all, not a
            // zero-length one.
            EXPECT_TRUE(physic(target)->forces.empty());
        } else {
            ASSERT_EQ(physic(target)->forces.size(), 1u);
            EXPECT_NEAR(physic(target)->forces[0].v.z, c.force_z, 1e-4f);
        }
        if (c.active) {
            ASSERT_EQ(physic(fan)->torques.size(), 1u);
            EXPECT_EQ(physic(fan)->torques[0].index, 1u);
            // While active the propeller, index 1, gets a torque of 0.74 about z wherever the
            // target is; switched off, it gets none.
            EXPECT_FLOAT_EQ(physic(fan)->torques[0].v.z, 0.74f);
        } else {
            EXPECT_TRUE(physic(fan)->torques.empty());
        }
        // The case's target is dropped from the rig's owned actors before the next case builds its
        // own.
        owned_.pop_back();
        list();
    }
}

TEST_F(FanTest, LoopIsOfferedOnlyWhileThePropellerTurns) {
    spin(1.0f);
    fan->update(0.05f);
    // A spin of 1.0 offers no fan loop and 1.5 does, so the turning threshold lies between them.
    EXPECT_FALSE(g_fan_loop.has_offer());
    spin(1.5f);
    fan->update(0.05f);
    EXPECT_TRUE(g_fan_loop.has_offer());
}

TEST_F(FanTest, FanThatStartsOffStopsItsEffects) {
    set_property(fan, "active_on_startup", "bool", "false");
    // With active_on_startup false the level start switches the fan off, and the next update stops
    // both effects; MSG_ACTIVATE then restarts the blowing.
    fan->on_message(MSG_LEVEL_START, 0);
    fan->update(0.05f);
    EXPECT_EQ(blow_command(), EFFECT_COMMAND_STOP);
    EXPECT_EQ(dust_command(), EFFECT_COMMAND_STOP);
    fan->on_message(MSG_ACTIVATE, 0);
    fan->update(0.05f);
    EXPECT_EQ(blow_command(), EFFECT_COMMAND_START);
}

TEST_F(FanTest, OffAndOnBeforeTheNextUpdateCancelsThePendingStop) {
    spin(5.0f);
    fan->update(0.05f);
    // Recorded commands are forgotten so that only this next update's commands are read.
    particles(fan)->forget();
    fan->on_message(MSG_DEACTIVATE, 0);
    fan->on_message(MSG_ACTIVATE, 0);
    fan->update(0.05f);
    // Off then on before any update leaves the blowing effect with no command at all, while the
    // dust gets a start.
    EXPECT_EQ(blow_command(), EFFECT_COMMAND_NONE);
    EXPECT_EQ(dust_command(), EFFECT_COMMAND_START);
    // Effect 0's applied settings: acceleration -3.75 along local z, and an emit radius of 0.2.
    EXPECT_FLOAT_EQ(particles(fan)->applied[0].second.local_acceleration.z, -3.75f);
    EXPECT_FLOAT_EQ(particles(fan)->applied[0].second.emit_radius, 0.2f);
}

TEST_F(FanTest, DustFollowsThePropellerWithABand) {
    fan->on_message(MSG_DEACTIVATE, 0);
    struct Step {
        float spin;
        std::uint32_t dust;
    };
    // Off: step 5 stops both once; then the dust follows the spin alone.
    const Step steps[] = {{0.5f, EFFECT_COMMAND_START},
                          {0.12f, EFFECT_COMMAND_NONE},
                          {0.05f, EFFECT_COMMAND_STOP},
                          {0.12f, EFFECT_COMMAND_NONE}};
    // With the fan off, this first update stops both effects; after it the blowing effect gets no
    // command, while the dust starts at spin 0.5, holds at 0.12, stops at 0.05 and stays stopped
    // at 0.12, so start and stop use different thresholds.
    fan->update(0.05f);  // the stop of both
    for (const Step& s : steps) {
        SCOPED_TRACE(s.spin);
        spin(s.spin);
        fan->update(0.05f);
        EXPECT_EQ(dust_command(), s.dust);
        EXPECT_EQ(blow_command(), EFFECT_COMMAND_NONE);
    }
}

TEST_F(FanTest, FanWithoutPropellerNeitherTurnsNorBlows) {
    auto* bare = build(new Fan(), {64}, {v3(10, 0, 0)});
    bare->init(1);
    auto* target = build(new Actor(), {82}, {v3(10, 0, -1.5f)});
    bare->update(0.05f);
    // A fan built from the housing alone makes no physics calls and gives no torque; any force
    // recorded on a target 1.5 in front of it must have zero length.
    EXPECT_TRUE(physic(bare)->calls.empty());
    EXPECT_TRUE(physic(bare)->torques.empty());
    for (const Push& push : physic(target)->forces) EXPECT_EQ(vector3_length(push.v), 0.0f);
}

}  // namespace
}  // namespace actors_test
