// The engines: which exhaust, the loop they keep playing, and updates while
// the game is paused.

#include "game/actors/engine_machine.h"

#include "machine_rig.h"

namespace actors_test {
namespace {

// Builds engines from part types through the machine rig and checks what they hand the particle
// and sound fakes: the exhaust name chosen from the part types, its start command and placement,
// and the looping exhaust sound. init sets up the exhaust and the sound, and the first update is
// what starts the loop and offers it.
class EngineMachineTest : public MachineRig {};

TEST_F(EngineMachineTest, ExhaustFollowsThePartTypesAndRunsFromTheStart) {
    struct Case {
        std::vector<std::uint32_t> types;
        const char* exhaust;
    };
    const Case cases[] = {
        {{62}, "engine large"}, {{63}, "engine small"}, {{62, 63}, "engine small"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exhaust);
        // Every part sits at (2, 0, 0), so an exhaust block x of 2 shows the exhaust took the
        // part's place; a build of types 62 and 63 gets the small exhaust.
        std::vector<Vector3> at(c.types.size(), v3(2, 0, 0));
        auto* engine = build(new EngineMachine(), c.types, at);
        engine->init(1);
        FakeParticles* fx = particles(engine);
        ASSERT_EQ(fx->names, std::vector<std::string>{c.exhaust});
        // The exhaust is started during init, before any update runs.
        EXPECT_EQ(fx->last_command(0), EFFECT_COMMAND_START);
        EXPECT_FLOAT_EQ(fx->blocks[0]->position.x, 2.0f);
        EXPECT_FLOAT_EQ(fx->blocks[0]->transform.m[15], 1.0f);
    }
}

TEST_F(EngineMachineTest, UpdatesWhilePausedAndKeepsTheLoopPlaying) {
    FakeBuffer* exhaust = add_sound("ENGINE_EXHAUST");
    auto* engine = build(new EngineMachine(), {62}, {v3(0, 2, 0)});
    EXPECT_EQ(engine->update_while_paused, 1);
    engine->init(1);
    EXPECT_EQ(g_engine_loop.buffer, exhaust);
    // The sound sits at y 3.5 for an engine placed at y 2, so 1.5 above it.
    EXPECT_FLOAT_EQ(exhaust->position.y, 3.5f);
    EXPECT_EQ(exhaust->plays, 0);
    // Until this update the buffer has been placed but never played.
    engine->update(0.05f);
    EXPECT_TRUE(exhaust->playing);
    EXPECT_TRUE(exhaust->looping);
    EXPECT_TRUE(g_engine_loop.has_offer());
    engine->update(0.05f);
    EXPECT_EQ(exhaust->plays, 1);  // started only when it was not playing
    EXPECT_EQ(particles(engine)->applied.size(), 3u);
}

TEST_F(EngineMachineTest, WithoutItsSoundTheExhaustStillRuns) {
    auto* engine = build(new EngineMachine(), {63}, {v3(0, 0, 0)});
    engine->init(1);
    engine->update(0.05f);
    // With no ENGINE_EXHAUST buffer added the loop gets no buffer, yet update still applies the
    // particle effects.
    EXPECT_EQ(g_engine_loop.buffer, nullptr);
    EXPECT_EQ(particles(engine)->applied.size(), 2u);
}

}  // namespace
}  // namespace actors_test
