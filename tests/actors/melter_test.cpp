// The checkpoint: the ball resting in its cup moves the respawn point there
// and lights it; its sound plays once until a game over puts it out.

#include "game/actors/melter.h"

#include "game/player.h"
#include "game/player_state.h"
#include "machine_rig.h"

namespace actors_test {
namespace {

// Checkpoint 12 at the origin, and a marble ball that knows spawn points for ids 12 and 13 and
// starts at start_spawn.
class MelterTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        sound = add_sound("CHECKPOINT_ACTIVE");
        first = checkpoint(12, v3(0, 0, 0));
        ball = build(new Player(), {ACTOR_MARBLE_BALL}, {v3(0, 0.4f, 5)});
        ball->page_showing = false;
        ball->checkpoints[12] = &spawn_12;
        ball->checkpoints[13] = &spawn_13;
        ball->current_spawn = &start_spawn;
    }
    // Four materials so that tint(3) exists; init runs after the id is set.
    Melter* checkpoint(std::uint16_t id, Vector3 at) {
        auto* m = build(new Melter(), {81}, {at}, 4);
        m->setup->object_id = id;
        m->init(1);
        return m;
    }
    // Moves the ball, then runs one 0.05 s update of the given checkpoint.
    void frame(Melter* m, Vector3 b) {
        place(ball, 0, b);
        m->update(0.05f);
    }

    FakeBuffer* sound = nullptr;
    Melter* first = nullptr;
    Player* ball = nullptr;
    SpawnPoint start_spawn, spawn_12, spawn_13;
};

TEST_F(MelterTest, LightsAndTakesTheSpawnPointOnlyInTheCup) {
    // Material 3 starts unlit at red 0.7; at 0.25 off centre the ball is outside the cup, giving
    // no spawn, light or sound though the checkpoint tutorial page is chosen, while at 0.19 it is
    // inside and all three switch.
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 0.7f);
    frame(first, v3(0.25f, 0.4f, 0));
    EXPECT_EQ(ball->current_spawn, &start_spawn);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 0.7f);
    EXPECT_EQ(sound->plays, 0);
    EXPECT_EQ(ball->page_number, TUTORIAL_CHECKPOINT);
    frame(first, v3(0.19f, 0.4f, 0));
    EXPECT_EQ(ball->current_spawn, &spawn_12);
    EXPECT_TRUE(first->active);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 15.0f);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).b, 5.0f);
    EXPECT_EQ(sound->plays, 1);
}

TEST_F(MelterTest, StaysLitAndQuietUntilAGameOver) {
    frame(first, v3(0, 0.4f, 0));
    // Leaving clears active but the light stays at 15, and coming back plays no second sound.
    frame(first, v3(0, 0.4f, 3));
    EXPECT_FALSE(first->active);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 15.0f);
    frame(first, v3(0, 0.4f, 0));
    EXPECT_EQ(sound->plays, 1);
    // reset(0) changes nothing, while reset(1) unlights and clears active, so the next visit plays
    // again.
    first->reset(0);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 15.0f);
    EXPECT_EQ(ball->current_spawn, &spawn_12);
    first->reset(1);
    EXPECT_FLOAT_EQ(mesh(first)->tint(3).r, 0.7f);
    EXPECT_FALSE(first->active);
    frame(first, v3(0, 0.4f, 0));
    EXPECT_EQ(sound->plays, 2);
}

TEST_F(MelterTest, TheLastCheckpointSatInCounts) {
    Melter* second = checkpoint(13, v3(10, 0, 0));
    // Id 40 has no entry in checkpoints, so the spawn stays at 12, yet it still lights and plays,
    // making three plays in all.
    Melter* stray = checkpoint(40, v3(20, 0, 0));  // no spawn point of its own
    frame(second, v3(10, 0.4f, 0));
    EXPECT_EQ(ball->current_spawn, &spawn_13);
    frame(first, v3(0, 0.4f, 0));
    EXPECT_EQ(ball->current_spawn, &spawn_12);
    frame(stray, v3(20, 0.4f, 0));
    EXPECT_EQ(ball->current_spawn, &spawn_12);
    EXPECT_FLOAT_EQ(mesh(stray)->tint(3).r, 15.0f);
    EXPECT_EQ(sound->plays, 3);
}

}  // namespace
}  // namespace actors_test
