/*
 * Drives the game module through its global target: script setup on init, queries with no level
 * loaded, the machine loop sounds fed once per frame, and loading one level and then another. A
 * counting resource factory stands in for the render and physics factories; it owns every part it
 * hands out and drops one when given back, so its list sizes show which parts are alive. Loop
 * sounds are offered between begin_frame and end_frame, and end_frame acts on the nearest offer of
 * each loop.
 */
#include <gtest/gtest.h>

#include "fake_sound.h"
#include "game/level/level.h"
#include "game/looping_machine_sound.h"
#include "game/player.h"
#include "game_harness.h"
#include "kernel/factory.h"
#include "physic/resource_factory.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "tests/fixtures/null_parts.h"

namespace {

class GameModule : public GameHarness {};

// Makes do-nothing physic objects and mesh parts, and owns them until they
// are given back.
class CountingFactory : public ResourceFactory {
public:
    std::uint32_t init(Kernel*) override { return RESULT_OK; }
    std::uint32_t create_physic_object(PhysicObject** out) override {
        physic.push_back(std::make_unique<fixtures::NullPhysicObject>());
        *out = physic.back().get();
        // Returns 1 rather than RESULT_OK.
        return 1;
    }
    void create_mesh_part(MeshPart** out) override {
        meshes.push_back(std::make_unique<fixtures::NullMeshPart>());
        *out = meshes.back().get();
    }
    // Both parts of an object are given back in one call.
    void release_parts(ObjectParts* parts) override {
        drop(physic, parts->physic);
        drop(meshes, parts->mesh);
    }
    template <class List, class Part>
    static void drop(List& list, Part*& part) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != part) continue;
            list.erase(it);
            part = nullptr;
            return;
        }
    }
    std::vector<std::unique_ptr<PhysicObject>> physic;
    std::vector<std::unique_ptr<MeshPart>> meshes;
};

TEST_F(GameModule, InitNamesTheSetupScripts) {
    g_target->init(g_repository);
    std::string game, server;
    g_repository->get_string("Setup - Game Script File", &game);
    g_repository->get_string("Setup - Server Script File", &server);
    EXPECT_EQ(game, "data\\scripts\\setup\\kv_game.xml");
    EXPECT_EQ(server, "data\\scripts\\setup\\kv_server.xml");
}

TEST_F(GameModule, QueriesWithoutALevel) {
    Vector3 out(1, 2, 3);
    FitPoint fit;
    fit.next_fitpoint_id = 77;
    std::vector<SpawnPoint*> spawns;
    // With no level every query fails or returns 0 and leaves its outputs unchanged, as the checks
    // on out and fit show.
    EXPECT_FALSE(g_target->get_finish_point(&out));
    EXPECT_EQ(g_target->get_waypoint(7, &out), 0u);
    EXPECT_EQ(g_target->get_rope_fitpoint(7, &fit), 0u);
    EXPECT_EQ(g_target->get_cloth_fitpoint(7, &fit), 0u);
    EXPECT_FALSE(g_target->get_spawn_points(&spawns));
    EXPECT_EQ(g_target->find_object(1), nullptr);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_EQ(fit.next_fitpoint_id, 77u);
    g_target->restart_level(1);  // nothing to restart
}

TEST_F(GameModule, MachineLoopsFollowTheNearestOffer) {
    FakeBuffer pump, fan, magnet, engine;
    g_pump_loop.buffer = &pump;
    g_fan_loop.buffer = &fan;
    g_magnet_loop.buffer = &magnet;
    g_engine_loop.buffer = &engine;

    // The first value offered is the distance: the smaller one wins, and an equal one does not
    // replace the winner.
    const Vector3 near(1, 0, 0), far(2, 0, 0), tie(3, 0, 0);
    g_target->begin_frame();
    g_pump_loop.offer(4.0f, &far);
    g_pump_loop.offer(3.0f, &near);
    g_pump_loop.offer(3.0f, &tie);  // a tie keeps the one taken
    g_engine_loop.offer(5.0f, &far);
    g_fan_loop.offer(2.0f, &near);
    g_target->end_frame();
    EXPECT_FLOAT_EQ(pump.position.x, 1.0f);
    EXPECT_FLOAT_EQ(pump.position.y, 0.0f);
    // Pump and engine each end at their nearest offer, the pump at (1,0,0); the engine and fan are
    // expected at a height of 1.5.
    EXPECT_FLOAT_EQ(engine.position.y, 1.5f);
    EXPECT_TRUE(fan.playing);
    EXPECT_TRUE(fan.looping);
    EXPECT_FLOAT_EQ(fan.position.y, 1.5f);
    EXPECT_FALSE(magnet.playing);
    // A loop with no offer this frame is stopped: the magnet once, the fan in the next frame.
    EXPECT_EQ(magnet.stops, 1);
    EXPECT_FALSE(pump.playing);  // pumps and engines start their own loops

    g_target->begin_frame();  // no fan spins this frame
    g_target->end_frame();
    EXPECT_FALSE(fan.playing);
    g_target->begin_frame();
    g_pump_loop.offer(3.0f, &tie);
    g_pump_loop.offer(4.0f, &near);
    g_target->end_frame();
    // The offer at 3 still beats the later one at 4, so order matters only on a tie.
    EXPECT_FLOAT_EQ(pump.position.x, 3.0f);
}

// A level built by hand: the loader's own files are covered elsewhere.
TEST_F(GameModule, LoadLevelFromLooseFilesAndLoadAgain) {
    // Level 41 has a spawn point and two platforms but no finish point; level 42 has one platform.
    write_file("data/levels/level41.cfg", R"(<level_config>
      <actor_setup str_id="BLOCK_PLATFORM_4X4"><physic physic_actor_type="PHYSIC_ACTOR_SIMPLE"/></actor_setup>
    </level_config>)");
    write_file("data/levels/level41.lvl", R"(<level world_type="w">
      <object type="player_spawnpoint" first_spawnpoint="true" default_ball="marbleball" pos_y="3"/>
      <object mesh="platform_4x4.x" id="1" pos_y="-2"/>
      <object mesh="platform_4x4.x" id="2" pos_y="1"/>
    </level>)");
    write_file("data/levels/level42.cfg", "<level_config/>");
    write_file("data/levels/level42.lvl",
               "<level><object mesh=\"platform_4x4.x\" id=\"9\"/></level>");

    CountingFactory render, physics;
    // Both factories count parts, so the sizes below show how many parts each level's objects
    // hold.
    g_engine->set_resource_factories(&render, &physics);
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_target->load_level(41), RESULT_OK);
    std::string log = testing::internal::GetCapturedStderr();
    // A missing finish point is logged but does not fail the load.
    EXPECT_NE(log.find("level41.lvl: the level has no finish point"), std::string::npos);
    Level* first = g_target->level;
    ASSERT_NE(first, nullptr);
    ObjectList* list = first->get_object_list();
    ASSERT_EQ(list->count, 3u);
    // The player is added after the level's objects.
    EXPECT_EQ(list->objects[2], static_cast<EngineObject*>(g_target->player));
    EXPECT_NE(g_target->find_object(2), nullptr);
    std::vector<SpawnPoint*> spawns;
    EXPECT_TRUE(g_target->get_spawn_points(&spawns));
    EXPECT_EQ(spawns.size(), 1u);

    EXPECT_EQ(physics.physic.size(), 2u);  // one each for the two platforms
    EXPECT_EQ(render.meshes.size(), 2u);

    // A second level: the first one's objects leave the scene and their parts
    // are freed; the ball moves over.
    Player* ball = g_target->player;
    // Kept so the test can check this object after level 42 replaces level 41.
    auto* old_platform = dynamic_cast<Actor*>(list->objects[0]);
    testing::internal::CaptureStderr();
    g_target->load_level(42);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(g_target->level, first);
    EXPECT_EQ(g_target->player, ball);
    EXPECT_FALSE(old_platform->is_visible());
    EXPECT_EQ(old_platform->parts->physic, nullptr);
    EXPECT_EQ(old_platform->parts->mesh, nullptr);
    // The first level's two physic parts were given back; the one left is the new platform's.
    ASSERT_EQ(physics.physic.size(), 1u);
    EXPECT_EQ(render.meshes.size(), 1u);
    auto* new_platform = dynamic_cast<Actor*>(g_target->find_object(9));
    ASSERT_NE(new_platform, nullptr);
    EXPECT_EQ(new_platform->parts->physic, physics.physic[0].get());
    ObjectList* second = g_target->level->get_object_list();
    ASSERT_EQ(second->count, 2u);
    EXPECT_EQ(second->objects[1], static_cast<EngineObject*>(ball));
    EXPECT_EQ(g_target->find_object(1), nullptr);
    // The factories are locals, so the engine is given null factories before they are destroyed.
    g_engine->set_resource_factories(nullptr, nullptr);
}

}  // namespace
