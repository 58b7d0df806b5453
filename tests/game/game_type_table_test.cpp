/*
 * Checks the game's type table as a plain array and again once the GameHarness kernel has
 * registered it with the engine. The first test walks every row, collecting ids, counting
 * factories and deleting each factory. The second checks which names have ids, which ids create
 * objects, and whether create_object hands back one shared instance or a new one each call.
 */
#include "game/game_type_table.h"

#include <gtest/gtest.h>

#include <set>

#include "game/game_tasks.h"
#include "game/player.h"
#include "game_harness.h"
#include "scene/object_setup.h"

namespace {

TEST(GameTypeTable, RowsIdsAndFactories) {
    GameTypeTable table = make_game_type_table();
    std::set<std::uint32_t> ids;
    int factories = 0;
    for (const TypeEntry& row : table) {
        ids.insert(row.id);
        if (row.factory != nullptr) ++factories;
        // Physic material rows, and only they, have no factory.
        EXPECT_EQ(row.factory == nullptr, row.category == CATEGORY_PHYSIC_MATERIAL) << row.name;
        // Each row's factory is deleted here; for material rows this deletes null, which does
        // nothing.
        delete row.factory;
    }
    std::set<std::uint32_t> expected;
    // Ids 27 through 179 without 145 make 152 rows; 132 factories leave 20 material rows.
    for (std::uint32_t id = 27; id <= 179; ++id)
        if (id != 145) expected.insert(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(factories, 132);
    EXPECT_STREQ(table[55].name, "ACTOR_METAL_BALL");  // stands before 82 to 84
}

class GameTypes : public GameHarness {};

TEST_F(GameTypes, RegisteredWithTheEngine) {
    // The engine id 85 differs from the row index 55 used above.
    EXPECT_EQ(g_engine->find_type_id("ACTOR_METAL_BALL"), 85u);
    // An id of 0 means the name is not registered.
    EXPECT_EQ(g_engine->find_type_id("BLOCK_BRIDGE_STAIRS"), 0u);
    EXPECT_EQ(kernel_->create_object(145), nullptr);
    ObjectSetup* setup = nullptr;
    EXPECT_EQ(
        g_engine->get_object_setup(g_engine->find_type_id("DEFAULT_SETUP_ACTOR_AIR_BALL"), &setup),
        RESULT_OK);
    EXPECT_EQ(g_engine->find_type_id("DEFAULT_SETUP_TASK_GAME"), 0u);
    EXPECT_EQ(g_engine->find_type_id("DEFAULT_SETUP_PHYSIC_MATERIAL_ROPE"), 0u);

    void* task = kernel_->create_object(TYPE_TASK_GAME);
    EXPECT_NE(dynamic_cast<GameTask*>(static_cast<ModuleInterface*>(task)), nullptr);
    // The game task is handed back each time, pump id 99 gives a new object per call, and ball id
    // 85 is reused.
    EXPECT_EQ(kernel_->create_object(TYPE_TASK_GAME), task);
    void* pump = kernel_->create_object(99);
    EXPECT_NE(kernel_->create_object(99), pump);
    void* air = kernel_->create_object(28);
    void* metal = kernel_->create_object(85);
    EXPECT_NE(air, metal);
    EXPECT_EQ(kernel_->create_object(85), metal);
    EXPECT_NE(dynamic_cast<Player*>(static_cast<ModuleInterface*>(metal)), nullptr);
    EXPECT_EQ(kernel_->create_object(160), nullptr);  // materials make nothing
}

}  // namespace
