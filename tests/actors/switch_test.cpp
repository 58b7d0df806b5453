// The floor switch: momentary and toggle presses read from the button's
// height, the messages to its target, its sounds and its light.

#include "game/actors/switch_actor.h"
#include "machine_rig.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Fixture with a recording target (object 7), a two-part switch whose part 1 is the button resting
// 0.01 above the base, and a ball 0.3 above it.
class SwitchTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        on_sound = add_sound("SWITCH_ON");
        off_sound = add_sound("SWITCH_OFF");
        target = build(new RecordingActor(), {78}, {v3(10, 0, 0)});
        target->setup->object_id = 7;
        sw = build(new Switch(), {129, 130}, {v3(0, 0, 0), v3(0, 0.01f, 0)}, 1);
        set_property(sw, "object_to_activate", "integer", "7");
        ball = build(new FakeBall(), {79}, {v3(0, 0.3f, 0)});
    }
    void start(const char* command = "momentary", const char* on_startup = nullptr) {
        // The command and the start flag are set before init and the level start run.
        set_property(sw, "command", "string", command);
        if (on_startup != nullptr) set_property(sw, "active_on_startup", "bool", on_startup);
        sw->init(1);
        sw->on_message(MSG_LEVEL_START, 0);
    }
    // One update with the button this far above the base.
    void frame(float button) {
        // Only the button's height changes between frames; the update reads the press from it.
        place(sw, 1, v3(0, button, 0));
        sw->update(0.05f);
    }
    std::vector<std::uint32_t>& told() { return target->messages; }

    FakeBuffer* on_sound = nullptr;
    FakeBuffer* off_sound = nullptr;
    RecordingActor* target = nullptr;
    Switch* sw = nullptr;
    FakeBall* ball = nullptr;
};

// The slider lets the button travel 0.01 along world y and no further back; every axis but y
// position is frozen, the light starts at 0.7 red, and each update pushes the button up with 2.5.
TEST_F(SwitchTest, InitMountsTheButtonOnAShortSlider) {
    start();
    FakePhysic* p = physic(sw);
    EXPECT_TRUE(p->called("slider@1"));
    EXPECT_FLOAT_EQ(p->slider_axis.y, 1.0f);
    EXPECT_FLOAT_EQ(p->slider_ahead, 0.01f);
    EXPECT_FLOAT_EQ(p->slider_behind, 0.0f);
    EXPECT_EQ(p->slider_other, 0u);
    for (const char* call : {"fpx@1", "fpz@1", "frx@1", "fry@1", "frz@1"})
        EXPECT_TRUE(p->called(call));
    EXPECT_FALSE(p->called("fpy@1"));
    EXPECT_FLOAT_EQ(mesh(sw)->tint().r, 0.7f);
    frame(0.01f);
    ASSERT_FALSE(p->forces.empty());
    EXPECT_EQ(p->forces.back().index, 1u);
    EXPECT_FLOAT_EQ(p->forces.back().v.y, 2.5f);
}

// 0.01 is the rest height and 0.001 a press; 0.0021 is high enough to release and send
// MSG_DEACTIVATE.
TEST_F(SwitchTest, MomentaryIsOnWhileHeldDown) {
    start();
    frame(0.01f);
    EXPECT_TRUE(told().empty());
    frame(0.001f);
    EXPECT_EQ(told(), std::vector<std::uint32_t>{MSG_ACTIVATE});
    EXPECT_EQ(on_sound->plays, 1);
    EXPECT_FLOAT_EQ(mesh(sw)->tint().r, 15.0f);
    EXPECT_FLOAT_EQ(mesh(sw)->tint().b, 5.0f);
    frame(0.001f);
    EXPECT_EQ(told().size(), 1u);  // only changes are told
    frame(0.0021f);
    EXPECT_EQ(told().back(), MSG_DEACTIVATE);
    EXPECT_EQ(off_sound->plays, 1);
    EXPECT_FLOAT_EQ(mesh(sw)->tint().r, 0.7f);
}

// Moving the ball away and letting the button rise back does not switch a momentary switch off.
TEST_F(SwitchTest, MomentaryStaysOnWhenNothingIsNearAnyMore) {
    start();
    frame(0.001f);
    place(ball, 0, v3(0, 5, 0));
    frame(0.01f);
    EXPECT_TRUE(sw->state);
    EXPECT_EQ(told().size(), 1u);
}

// A press flips the state only when armed: 0.0022 neither arms nor disarms, 0.003 and 0.0025 arm,
// 0.001 and 0.0015 press, so two flips give activate then deactivate.
TEST_F(SwitchTest, ToggleFlipsOncePerPressAfterArming) {
    start("toggle");
    struct Step {
        float button;
        bool state;
    };
    const Step steps[] = {
        {0.001f, false},                   // not armed yet: ignored
        {0.0022f, false},                  // inside the band: still not armed
        {0.003f, false},                   // armed
        {0.001f, true},                    // press
        {0.001f, true},                    // held: no second flip
        {0.0022f, true},  {0.001f, true},  // not re-armed by the band
        {0.0025f, true},  {0.0015f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        frame(s.button);
        EXPECT_EQ(sw->state, s.state);
    }
    EXPECT_EQ(told(), (std::vector<std::uint32_t>{MSG_ACTIVATE, MSG_DEACTIVATE}));
}

// Starting on, the first update tells ACTIVATE and plays the on sound though nothing presses the
// button.
TEST_F(SwitchTest, StartOnTellsTheTargetInTheFirstUpdate) {
    start("momentary", "true");
    place(ball, 0, v3(0, 5, 0));
    frame(0.01f);
    EXPECT_EQ(told(), std::vector<std::uint32_t>{MSG_ACTIVATE});
    EXPECT_EQ(on_sound->plays, 1);
}

TEST_F(SwitchTest, WithoutTargetItStillSoundsAndLights) {
    // Object 99 does not exist, so nothing is told, yet the sound and light still follow the
    // press.
    sw->setup->properties->read_param("object_to_activate", "99");
    start();
    frame(0.001f);
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(on_sound->plays, 1);
    EXPECT_FLOAT_EQ(mesh(sw)->tint().r, 15.0f);
}

TEST_F(SwitchTest, AnyOtherCommandIsMomentary) {
    // "sticky" leaves toggle off, so a press then a release at 0.005 gives two messages.
    start("sticky");
    EXPECT_FALSE(sw->toggle);
    frame(0.001f);
    frame(0.005f);
    EXPECT_EQ(told().size(), 2u);
}

TEST_F(SwitchTest, RestartTellsTheTargetTheStateAgainSilently) {
    start("toggle", "true");
    frame(0.01f);  // the start state goes out
    ASSERT_EQ(told().size(), 1u);
    // A restart puts every object back to its own start; the switch repeats
    // its state so its target agrees with it again.
    sw->reset(0);
    frame(0.01f);
    EXPECT_EQ(told(), (std::vector<std::uint32_t>{MSG_ACTIVATE, MSG_ACTIVATE}));
    // The repeat plays no sound and is sent only once.
    EXPECT_EQ(on_sound->plays, 1);
    frame(0.01f);
    EXPECT_EQ(told().size(), 2u);
}

}  // namespace
}  // namespace actors_test
