#pragma once
// The whole program with its own input module, which events pushed into the
// window system's queue reach as a player's mouse would.

#include <SDL.h>

#include "game/player.h"
#include "tests/fixtures/program_run.h"

namespace player_test {

class RealInputRun : public fixtures::ProgramRun {
protected:
    static void push(const SDL_Event& event) {
        SDL_Event copy = event;
        SDL_PushEvent(&copy);
    }
    // The cursor follows the mouse's motion onto the Start button (one frame).
    void move_cursor_onto_start(Player* player) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = fixtures::START_BUTTON.x - player->cursor_x;
        motion.motion.yrel = fixtures::START_BUTTON.y - player->cursor_y;
        push(motion);
        frame();
    }
    // A click whose press and release both fall before the next frame.
    void quick_click() {
        SDL_Event button{};
        button.button.button = SDL_BUTTON_LEFT;
        button.type = SDL_MOUSEBUTTONDOWN;
        push(button);
        button.type = SDL_MOUSEBUTTONUP;
        push(button);
        frame();
    }
};

}  // namespace player_test
