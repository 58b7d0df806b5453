// Level 5 loaded a second time in the running program: the first load's
// objects give their physic, mesh and particle parts back, and the game
// plays on with the new level's.

#include <gtest/gtest.h>

#include "game/level/level.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "physic/physic_interface.h"
#include "physic/physic_resource_factory.h"
#include "scene/engine_interface.h"
#include "tests/player/real_input_run.h"

namespace {

class LevelReload : public player_test::RealInputRun {
protected:
    void SetUp() override { start_program("level_reload_run", false); }
};

TEST_F(LevelReload, ASecondLoadFreesTheFirstLevelsPartsAndPlaysOn) {
    frame(2);  // level 5 is loaded and started
    auto* factory = dynamic_cast<PhysicResourceFactory*>(g_physic->get_resource_factory());
    ASSERT_NE(factory, nullptr);
    const std::size_t objects = factory->object_count();
    const std::size_t bodies = factory->body_count();
    Level* first = g_target->level;

    g_engine->execute_command("ll 5");
    frame();
    ASSERT_NE(g_target->level, first);
    // The first level's parts are gone; the second level has made its own.
    EXPECT_EQ(factory->object_count(), objects);
    EXPECT_EQ(factory->body_count(), bodies);

    auto* player = dynamic_cast<Player*>(find_player());
    ASSERT_NE(player, nullptr);
    move_cursor_onto_start(player);
    quick_click();
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    frame(40);  // two seconds of play among the new level's machines
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
}

}  // namespace
