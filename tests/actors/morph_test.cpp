// The morph station: its effects, the capture of a ball of another kind, the
// effect sequence's timeline, the change of kind, the pause and a restart in
// the middle of a capture.

#include "game/actors/morph.h"

#include "game/player.h"
#include "game/player_state.h"
#include "kernel/repository.h"
#include "recording_physic.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// The ball's centre when it sits in the station's cup. The station is at the origin and the ball
// is kept at this height throughout, so only the x or z offset decides reach; on arrival the hold
// expects the ball moved exactly here.
const Vector3 CUP = v3(0, 0.375f, 0);

// A station with a single part of type 86 at the origin and an air ball five units away along z,
// both with recording bodies, so every test starts with the ball far out of reach.
class MorphTest : public RecordingRig {
protected:
    void SetUp() override {
        RecordingRig::SetUp();
        sound = add_sound("MORPH");
        station = build(new Morph(), {86}, {v3(0, 0, 0)});
        own = record(station);
        ball = build(new Player(), {ACTOR_AIR_BALL}, {v3(0, 0.375f, 5)});
        ball->ball_type = ACTOR_AIR_BALL;
        ball->page_showing = false;
        body = record(ball);
    }
    // The first update after level start creates the effects and clears the three stages.
    // Forgetting those commands lets commands() report only what the capture itself sends. A null
    // word leaves morph_to unset.
    void start(const char* word) {
        if (word != nullptr) set_property(station, "morph_to", "string", word);
        station->on_message(MSG_LEVEL_START, 0);
        station->update(0.25f);
        particles(station)->forget();
    }
    // Clearing the body's records before the update means each assertion sees only the forces and
    // moves of this one update.
    void frame(Vector3 b, float dt = 0.25f) {
        place(ball, 0, b);
        body->forget();
        station->update(dt);
    }
    // Commands the effects received in the last frames, as (effect, command).
    std::vector<std::pair<int, std::uint32_t>> commands() {
        // Commands of EFFECT_COMMAND_NONE are skipped, and the record is forgotten afterwards, so
        // each call returns only what was sent since the previous call.
        std::vector<std::pair<int, std::uint32_t>> out;
        for (const auto& [id, block] : particles(station)->applied)
            if (block.command != EFFECT_COMMAND_NONE) out.emplace_back(id, block.command);
        particles(station)->forget();
        return out;
    }
    // physic_paused() reads this repository flag, as the pause test asserts before relying on it.
    void pause(bool on) { g_repository->set_bool("Debug - Pause Physic", on); }

    FakeBuffer* sound = nullptr;
    Morph* station = nullptr;
    RecordingPhysic* own = nullptr;
    Player* ball = nullptr;
    RecordingPhysic* body = nullptr;
};

// The effects are not made at level start but on the first update: hologram 0 is left alone and
// stages 1 to 3 are cleared. A second update must not create them again.
TEST_F(MorphTest, FirstUpdateCreatesTheTargetsEffects) {
    EXPECT_TRUE(station->update_while_paused);
    station->init(2);
    EXPECT_TRUE(own->called("morph_shapes@0"));
    set_property(station, "morph_to", "string", "steelball");
    station->on_message(MSG_LEVEL_START, 0);
    EXPECT_TRUE(particles(station)->names.empty());
    station->update(0.25f);
    EXPECT_EQ(particles(station)->names,
              (std::vector<std::string>{"metal ball hologram", "morph metal stage 1",
                                        "morph metal stage 2", "morph metal stage 3"}));
    EXPECT_EQ(station->morph_to, ACTOR_METAL_BALL);
    EXPECT_FLOAT_EQ(station->target_size, 0.225f);
    EXPECT_EQ(particles(station)->applied.at(0).second.command, EFFECT_COMMAND_NONE);
    for (int stage = 1; stage <= 3; ++stage)
        EXPECT_EQ(particles(station)->applied.at(stage).second.command, EFFECT_COMMAND_CLEAR);
    station->update(0.25f);
    EXPECT_EQ(particles(station)->names.size(), 4u);  // once only
}

TEST_F(MorphTest, UnknownTargetGivesNoEffectsAndNoCapture) {
    // Names are matched exactly: "Airball" with a capital fails, "stoneball" is no target, and
    // null leaves the property unset. morph_to is zeroed each time so an earlier case cannot carry
    // over.
    for (const char* word : {"Airball", "stoneball", static_cast<const char*>(nullptr)}) {
        station->morph_to = 0;
        start(word);
        frame(CUP);
        EXPECT_TRUE(particles(station)->names.empty());
        EXPECT_EQ(station->state, MORPH_IDLE);
        EXPECT_TRUE(body->calls.empty());
        EXPECT_TRUE(body->forces.empty());
    }
}

TEST_F(MorphTest, PullsEachKindWithItsOwnForce) {
    start("powerball");
    struct Case {
        std::uint32_t kind;
        float force;
    };
    for (const Case c : {Case{ACTOR_AIR_BALL, 1.0f}, Case{ACTOR_METAL_BALL, 20.0f},
                         Case{ACTOR_MARBLE_BALL, 2.0f}}) {
        // Only part 0's type id changes here, while ball_type stays air, yet the force changes
        // with it. Each kind is pulled toward the centre: air 1, metal 20, marble 2, all from 0.5
        // units off in x.
        ball->parts->type_ids[0] = c.kind;
        frame(v3(0.5f, 0.375f, 0));
        EXPECT_EQ(station->state, MORPH_ATTRACT);
        ASSERT_EQ(body->forces.size(), 1u);
        expect_vec(body->forces[0].v, v3(-c.force, 0, 0));
    }
    // 0.61 units off is out of reach, so the reach lies between 0.5 and 0.61.
    frame(v3(0.61f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_IDLE);
    ball->parts->type_ids[0] = ACTOR_POWER_BALL;  // already the target kind
    frame(v3(0.5f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_IDLE);
    EXPECT_TRUE(body->forces.empty());
}

TEST_F(MorphTest, DrawsInHoldsChangesAndWaitsForTheBallToLeave) {
    start("marbleball");
    frame(v3(0.5f, 0.375f, 0));
    // Inside 0.2 the ball is drawn in: controls off, body kinematic, and moved straight toward the
    // centre. 0.4 units a second over a 0.25 s frame is 0.1, taking x from 0.2 to 0.1.
    frame(v3(0.2f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_DRAW_IN);
    EXPECT_FALSE(ball->controls_enabled());
    EXPECT_TRUE(body->kinematic);
    ASSERT_EQ(body->moves.size(), 1u);
    expect_vec(body->moves[0].v, v3(0.1f, 0.375f, 0));  // 0.4 units a second
    // Within 0.005 of the centre the ball counts as arrived; it is snapped to CUP and stage 1
    // starts.
    frame(v3(0.005f, 0.375f, 0));                       // arrived
    EXPECT_EQ(station->state, MORPH_HOLD);
    expect_vec(body->moves.at(0).v, CUP);
    EXPECT_EQ(commands(), (std::vector<std::pair<int, std::uint32_t>>{{1, EFFECT_COMMAND_START}}));
    // The stages are as wide as the larger of the air ball and the marble.
    EXPECT_FLOAT_EQ(particles(station)->blocks[1]->emit_radius, 0.36f);

    ball->air_charged = true;  // a change of kind clears the ball's charges
    using Commands = std::vector<std::pair<int, std::uint32_t>>;
    // One entry per frame of the hold, from 0.5 s to 1.75 s. The frame at 1.5 s is the one where
    // the state turns MORPH_DONE: the charge is cleared there and effects 0 to 2 are cleared.
    const Commands expected[] = {
        {},                                                      // 0.5
        {},                                                      // 0.75
        {{0, EFFECT_COMMAND_CLEAR}, {2, EFFECT_COMMAND_START}},  // 1.0: hologram off
        {{3, EFFECT_COMMAND_START}},                             // 1.25
        {{0, EFFECT_COMMAND_CLEAR}, {1, EFFECT_COMMAND_CLEAR}, {2, EFFECT_COMMAND_CLEAR}},
        {{3, EFFECT_COMMAND_STOP}},  // 1.75
    };
    int k = 0;
    for (const Commands& want : expected) {
        SCOPED_TRACE(k++);
        frame(CUP);
        if (station->state == MORPH_DONE) EXPECT_FALSE(ball->air_charged);
        EXPECT_EQ(commands(), want);
    }
    // Held more than a second (frame 1.5): changed, freed, sounded.
    EXPECT_EQ(station->state, MORPH_DONE);
    EXPECT_FALSE(body->kinematic);
    EXPECT_TRUE(ball->controls_enabled());
    EXPECT_EQ(sound->plays, 1);
    // The frames at 2.0, 2.25, 2.5 and 2.75 s send nothing; at 3.0 s stage 3 is cleared and the
    // sequence goes back to step 0.
    for (int f = 0; f < 4; ++f) frame(CUP);
    EXPECT_TRUE(commands().empty());
    frame(CUP);  // 3.0
    EXPECT_EQ(commands(), (std::vector<std::pair<int, std::uint32_t>>{{3, EFFECT_COMMAND_CLEAR}}));
    EXPECT_EQ(station->sequence_step, 0u);
    // The ball must get 0.7 units away before the station goes idle again and restarts the
    // hologram; at 0.69 it still waits.
    frame(v3(0.69f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_DONE);
    frame(v3(0.7f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_IDLE);
    EXPECT_EQ(commands(), (std::vector<std::pair<int, std::uint32_t>>{{0, EFFECT_COMMAND_START}}));
}

// The station sets update_while_paused, so its state still advances while paused, but no force or
// move reaches the body until the pause ends.
TEST_F(MorphTest, PausedItRunsOnButLeavesTheBallAlone) {
    start("steelball");
    pause(true);
    ASSERT_TRUE(station->physic_paused());
    frame(v3(0.5f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_ATTRACT);
    EXPECT_TRUE(body->forces.empty());
    frame(v3(0.1f, 0.375f, 0));
    EXPECT_EQ(station->state, MORPH_DRAW_IN);
    EXPECT_TRUE(body->moves.empty());
    pause(false);
    frame(v3(0.1f, 0.375f, 0));
    EXPECT_EQ(body->moves.size(), 1u);
}

TEST_F(MorphTest, RestartMidCaptureLetsTheBallGo) {
    start("airball");
    ball->parts->type_ids[0] = ACTOR_MARBLE_BALL;
    frame(v3(0.5f, 0.375f, 0));
    frame(v3(0.1f, 0.375f, 0));
    ASSERT_EQ(station->state, MORPH_DRAW_IN);
    // Discards the commands sent during the capture so far, leaving only those caused by the
    // reset.
    commands();
    // A reset in mid draw-in frees the ball: on the next update it is no longer kinematic and has
    // its controls back. The hologram restarts and all three stages are cleared.
    station->reset(0);
    frame(v3(0, 0.375f, 5));
    EXPECT_EQ(station->state, MORPH_IDLE);
    EXPECT_FALSE(body->kinematic);
    EXPECT_TRUE(ball->controls_enabled());
    EXPECT_EQ(commands(), (std::vector<std::pair<int, std::uint32_t>>{{0, EFFECT_COMMAND_START},
                                                                      {1, EFFECT_COMMAND_CLEAR},
                                                                      {2, EFFECT_COMMAND_CLEAR},
                                                                      {3, EFFECT_COMMAND_CLEAR}}));
}

}  // namespace
}  // namespace actors_test
