// The catch cycle of the generator and the power station: the timeline of a
// catch, the forces of each state, the charge and sound that only the
// generator gives, and a ball given back whole when it gets away mid-cycle.

#include <memory>

#include "game/actors/generator.h"
#include "game/actors/power_station.h"
#include "game/player.h"
#include "game/player_state.h"
#include "recording_physic.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Picks which of the two machines a parameterised test builds.
enum class Kind { GENERATOR, STATION };

// The catch point, where a centred ball sits.
const Vector3 C = v3(0, 0.38f, 0);

class CatchTest : public RecordingRig, public ::testing::WithParamInterface<Kind> {
protected:
    // The first part's type id differs between the two machines and the other three are shared.
    // The ball starts 3 away in z, out of reach until a frame places it; init and level start run
    // before every test.
    void SetUp() override {
        RecordingRig::SetUp();
        charge_sound = add_sound("GENERATOR_CHARGE");
        machine = GetParam() == Kind::GENERATOR ? static_cast<CatchCycle*>(new Generator())
                                                : new PowerStation();
        build(machine, {GetParam() == Kind::GENERATOR ? 68u : 97u, 68, 68, 68},
              {v3(0, 0, 0), v3(0.1f, 0.2f, 0), v3(-0.1f, 0.2f, 0), v3(0, 0.1f, 0)}, 4);
        own = record(machine);
        ball = build(new Player(), {ACTOR_POWER_BALL}, {v3(0, 0.38f, 3)});
        ball->ball_type = ACTOR_POWER_BALL;
        ball->page_showing = false;
        body = record(ball);
        machine->init(1);
        machine->on_message(MSG_LEVEL_START, 0);
    }
    bool generator() const { return GetParam() == Kind::GENERATOR; }
    // Both recorders are cleared before the update, so every check sees only this frame's calls;
    // frames are 0.25 s unless given.
    void frame(Vector3 b, float dt = 0.25f) {
        place(ball, 0, b);
        own->forget();
        body->forget();
        machine->update(dt);
    }
    // Force given to the machine's body `i` this frame.
    Vector3 force_on(std::uint32_t i) const {
        Vector3 sum;
        for (const Push& p : own->forces)
            if (p.index == i) sum = vector3_add(sum, p.v);
        return sum;
    }

    FakeBuffer* charge_sound = nullptr;
    CatchCycle* machine = nullptr;
    RecordingPhysic* own = nullptr;
    Player* ball = nullptr;
    RecordingPhysic* body = nullptr;
};

// Bodies 1, 2 and 3 slide against body 0: the two sides along ±x by 0.034 and the lift along y by
// 0.12, none behind. The lift keeps its y position free, and its tint differs between the
// machines.
TEST_P(CatchTest, InitMountsSidesAndLiftOnSliders) {
    ASSERT_EQ(own->sliders.size(), 3u);
    // Forward is +z, so the axis across the machine is -x.
    const Vector3 axes[3] = {v3(1, 0, 0), v3(-1, 0, 0), v3(0, 1, 0)};
    const float travel[3] = {0.034f, 0.034f, 0.12f};
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(own->sliders[k].body, k + 1);
        EXPECT_EQ(own->sliders[k].other, 0u);
        expect_vec(own->sliders[k].axis, axes[k]);
        EXPECT_FLOAT_EQ(own->sliders[k].ahead, travel[k]);
        EXPECT_FLOAT_EQ(own->sliders[k].behind, 0.0f);
    }
    for (const char* call : {"fpx@3", "fpz@3", "frx@3", "fry@3", "frz@3"})
        EXPECT_TRUE(own->called(call)) << call;
    EXPECT_FALSE(own->called("fpy@3"));
    EXPECT_FLOAT_EQ(mesh(machine)->tint(3).b, generator() ? 10.0f : 1.0f);
    EXPECT_FLOAT_EQ(mesh(machine)->tint(3).r, generator() ? 2.5f : 0.0f);
}

// One 0.25 s frame per row; the pull lasts until more than 1 s has passed, and the hold until the
// release at 3.5 s. A ball at 0.6 is still counted as released, and only at 0.61 does the machine
// go idle.
TEST_P(CatchTest, CatchesHoldsAndReleasesOnTime) {
    struct Step {
        Vector3 ball;
        std::uint32_t state;
    };
    const Vector3 in = v3(0.3f, 0.38f, 0);
    const Step steps[] = {
        {in, CATCH_PULL},     // t 0
        {C, CATCH_PULL},      // 0.25
        {C, CATCH_PULL},      // 0.5
        {C, CATCH_PULL},      // 0.75
        {C, CATCH_PULL},      // 1.0: not yet more than 1 s
        {C, CATCH_RAISE},     // 1.25
        {C, CATCH_RAISE},     // 1.5
        {C, CATCH_LOWER},     // 1.75: eased and lowered at once
        {C, CATCH_LOWER},     // 2.0
        {C, CATCH_HOLD},      // 2.25
        {C, CATCH_HOLD},      // 2.5
        {C, CATCH_HOLD},      // 2.75
        {C, CATCH_HOLD},      // 3.0
        {C, CATCH_HOLD},      // 3.25
        {C, CATCH_RELEASED},  // 3.5
        {v3(0.6f, 0.38f, 0), CATCH_RELEASED},
        {v3(0.61f, 0.38f, 0), CATCH_IDLE},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        frame(s.ball);
        EXPECT_EQ(machine->state, s.state);
        // step is raised before the checks, so step 1 is the first row, with the ball 0.3 out: its
        // controls go off and it gets a single pull of (-2, 0, 0) toward the centre.
        if (s.state == CATCH_PULL && step == 1) {
            EXPECT_FALSE(ball->controls_enabled());
            ASSERT_EQ(body->forces.size(), 1u);
            expect_vec(body->forces[0].v, v3(-2, 0, 0));
            EXPECT_TRUE(own->forces.empty());
        }
        // While raising, the lift is pushed up by 3.5 and the two sides are pushed inward.
        if (s.state == CATCH_RAISE) {
            expect_vec(force_on(3), v3(0, 3.5f, 0));
            expect_vec(force_on(1), v3(-1, 0, 0));  // W = -x
            expect_vec(force_on(2), v3(1, 0, 0));
            EXPECT_TRUE(body->forces.empty());
        }
        // Step 10 is the row at t 2.25, the first hold frame.
        if (s.state == CATCH_HOLD && step == 10) {
            // Snapped onto the catch point, frozen there, lift locked.
            EXPECT_EQ(body->calls, (std::vector<std::string>{"kinematic@0", "move@0", "dynamic@0",
                                                             "fpx@0", "fpy@0", "fpz@0"}));
            expect_vec(body->moves.at(0).v, C);
            EXPECT_TRUE(own->called("fpy@3"));
            EXPECT_EQ(charge_sound->plays, generator() ? 1 : 0);
            expect_vec(force_on(1), v3(1, 0, 0));
            expect_vec(force_on(2), v3(-1, 0, 0));
            EXPECT_EQ(own->torques.size(), 2u);
            expect_vec(own->torques.at(0).v, v3(-0.05f, 0, 0));
            EXPECT_FALSE(ball->power_charged);
        }
        // Step 15 is the row at t 3.5: controls come back, the lift and the ball are unfixed, and
        // only the generator charges the ball.
        if (s.state == CATCH_RELEASED && step == 15) {
            EXPECT_TRUE(ball->controls_enabled());
            EXPECT_TRUE(own->called("-fpy@3"));
            for (const char* call : {"-fpx@0", "-fpy@0", "-fpz@0"})
                EXPECT_TRUE(body->called(call)) << call;
            EXPECT_EQ(ball->power_charged, generator());
        }
    }
    // Back at rest: the lift down and the sides open.
    expect_vec(force_on(3), v3(0, -1, 0));
    expect_vec(force_on(1), v3(-2, 0, 0));
    expect_vec(force_on(2), v3(2, 0, 0));
}

// Three 1 s frames with the ball 0.2 off centre keep it pulling; the fourth, at 0.05, goes
// straight to hold. Two 0.25 s frames after that reach the release.
TEST_P(CatchTest, LateSettlingBallIsSnappedAndHeldAtOnce) {
    for (int k = 0; k < 3; ++k) frame(v3(0.2f, 0.38f, 0), 1.0f);
    ASSERT_EQ(machine->state, CATCH_PULL);
    // Settled but off-centre after 3 s: raised, eased, lowered and held in
    // one frame, snapped onto the catch point.
    frame(v3(0.05f, 0.38f, 0), 1.0f);
    EXPECT_EQ(machine->state, CATCH_HOLD);
    ASSERT_FALSE(body->moves.empty());
    // Every move recorded that frame lands on C, so no step leaves the ball off centre.
    for (const Push& move : body->moves) expect_vec(move.v, C);
    EXPECT_TRUE(body->called("fpx@0"));
    frame(C, 0.25f);
    EXPECT_EQ(machine->state, CATCH_HOLD);
    frame(C, 0.25f);
    EXPECT_EQ(machine->state, CATCH_RELEASED);
}

TEST_P(CatchTest, OtherBallKindsLeaveItInert) {
    for (std::uint32_t kind : {ACTOR_MARBLE_BALL, ACTOR_METAL_BALL, ACTOR_AIR_BALL}) {
        // Changing the type id of the ball's first part is enough to make the ball another kind.
        ball->parts->type_ids[0] = kind;
        frame(C);
        EXPECT_EQ(machine->state, CATCH_IDLE);
        EXPECT_TRUE(own->forces.empty());
        EXPECT_TRUE(body->forces.empty());
        EXPECT_TRUE(ball->controls_enabled());
    }
    // Only the generator shows its page, whatever the kind.
    EXPECT_EQ(ball->page_number, generator() ? TUTORIAL_GENERATOR : TUTORIAL_WELCOME);
}

// The station still pulls a charged ball, while the generator stays idle.
TEST_P(CatchTest, OnlyTheGeneratorRefusesAChargedBall) {
    ball->power_charged = true;
    frame(C);
    EXPECT_EQ(machine->state, generator() ? CATCH_IDLE : CATCH_PULL);
}

// At 0.39 the ball is pulled, at 0.41 it is let go, and back at 0.39 it stays released and is not
// pulled again.
TEST_P(CatchTest, ABallLeavingThePullGetsItsControlsBack) {
    frame(v3(0.39f, 0.38f, 0));
    ASSERT_EQ(machine->state, CATCH_PULL);
    frame(v3(0.41f, 0.38f, 0));
    EXPECT_EQ(machine->state, CATCH_RELEASED);
    EXPECT_TRUE(ball->controls_enabled());
    frame(v3(0.39f, 0.38f, 0));
    EXPECT_EQ(machine->state, CATCH_RELEASED);  // not again until it has gone
}

// Forced into hold at 2.5 s with controls off, then found 0.7 away. The machine goes back to idle
// with its timer at 0, gives back the controls, unfixes the lift and the ball, and gives no
// charge.
TEST_P(CatchTest, ABallGoneMidCycleIsGivenBackWhole) {
    machine->state = CATCH_HOLD;
    machine->timer = 2.5f;
    ball->set_controls_enabled(false);
    frame(v3(0, 0.38f, 0.7f));
    EXPECT_EQ(machine->state, CATCH_IDLE);
    EXPECT_FLOAT_EQ(machine->timer, 0.0f);
    EXPECT_TRUE(ball->controls_enabled());
    EXPECT_TRUE(own->called("-fpy@3"));
    for (const char* call : {"-fpx@0", "-fpy@0", "-fpz@0"}) EXPECT_TRUE(body->called(call));
    EXPECT_FALSE(ball->power_charged);
}

// Names the instantiations so failures read Generator or PowerStation.
INSTANTIATE_TEST_SUITE_P(Machines, CatchTest, ::testing::Values(Kind::GENERATOR, Kind::STATION),
                         [](const auto& info) {
                             return info.param == Kind::GENERATOR ? "Generator" : "PowerStation";
                         });

class GeneratorChargeTest : public RecordingRig {};

// Words must match exactly: "Jump" and a missing property both give boost.
TEST_F(GeneratorChargeTest, GivesTheKindItsPropertyNames) {
    struct Case {
        const char* word;
        std::uint32_t kind;
    };
    for (const Case c :
         {Case{"boost", CHARGE_BOOST}, Case{"jump", CHARGE_JUMP}, Case{"magnetic", CHARGE_MAGNETIC},
          Case{"Jump", CHARGE_BOOST}, Case{nullptr, CHARGE_BOOST}}) {
        SCOPED_TRACE(c.word != nullptr ? c.word : "(none)");
        // A fresh generator is built for each word, so no earlier case's kind carries over.
        auto* generator = build(new Generator(), {68, 68, 68, 68},
                                {v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0)});
        if (c.word != nullptr) set_property(generator, "generate_to", "string", c.word);
        generator->on_message(MSG_LEVEL_START, 0);
        EXPECT_EQ(generator->charge_kind, c.kind);
    }
    // owned_ ends with the generator from the last case, the one with no property.
    auto* generator = static_cast<Generator*>(owned_.back().get());
    auto* ball = build(new Player(), {ACTOR_POWER_BALL}, {C});
    ball->ball_type = ACTOR_POWER_BALL;
    generator->charge_kind = CHARGE_JUMP;
    generator->state = CATCH_HOLD;
    // 3.4 s plus a 0.1 s update reaches the 3.5 s release, which charges the ball with the jump
    // kind set just above.
    generator->timer = 3.4f;
    generator->update(0.1f);
    EXPECT_EQ(generator->state, CATCH_RELEASED);
    EXPECT_TRUE(ball->power_charged);
    EXPECT_EQ(ball->charge_kind, CHARGE_JUMP);
}

}  // namespace
}  // namespace actors_test
