// The whole program with its own input module: a click on Start whose press
// and release both fall within one frame starts the game, as a touchpad tap
// does.

#include <SDL.h>
#include <gtest/gtest.h>

#include "game/player.h"
#include "game/player_state.h"
#include "kernel/repository.h"
#include "tests/fixtures/program_run.h"

namespace {

void push_event(const SDL_Event& event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

class QuickClick : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program("quick_click_run", false); }
};

TEST_F(QuickClick, AClickWithinOneFrameStartsTheGame) {
    frame(2);  // the level is loaded and the main menu shows
    auto* player = dynamic_cast<Player*>(find_player());
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(g_game_state, GAME_STATE_MAIN_MENU);

    // The cursor follows the mouse's motion onto the Start button.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 700 - player->cursor_x;
    motion.motion.yrel = 350 - player->cursor_y;
    push_event(motion);
    frame();
    ASSERT_EQ(player->cursor_x, 700);

    SDL_Event button{};
    button.button.button = SDL_BUTTON_LEFT;
    button.type = SDL_MOUSEBUTTONDOWN;
    push_event(button);
    button.type = SDL_MOUSEBUTTONUP;
    push_event(button);
    frame();
    EXPECT_EQ(g_game_state, GAME_STATE_PLAYING);
    bool paused = true;
    g_repository->get_bool("Debug - Pause Physic", &paused);
    EXPECT_FALSE(paused);
}

}  // namespace
