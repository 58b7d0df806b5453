// A click on Start whose press and release both fall within one frame
// starts the game, as a touchpad tap does.

#include <gtest/gtest.h>

#include "game/player_state.h"
#include "kernel/repository.h"
#include "tests/player/real_input_run.h"

namespace {

class QuickClick : public player_test::RealInputRun {
protected:
    void SetUp() override { start_program("quick_click_run", false); }
};

TEST_F(QuickClick, AClickWithinOneFrameStartsTheGame) {
    frame(2);  // the level is loaded and the main menu shows
    auto* player = dynamic_cast<Player*>(find_player());
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    move_cursor_onto_start(player);
    ASSERT_EQ(player->cursor_x, 700);
    quick_click();
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
    bool paused = true;
    g_repository->get_bool("Debug - Pause Physic", &paused);
    EXPECT_FALSE(paused);
}

}  // namespace
