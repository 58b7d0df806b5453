#pragma once
// The whole program with its own input module, which events pushed into the
// window system's queue reach as a player's mouse would.

#include "game/player.h"
#include "tests/fixtures/player_hands.h"
#include "tests/fixtures/program_run.h"

namespace player_test {

class RealInputRun : public fixtures::ProgramRun {
protected:
    // The cursor follows the mouse's motion onto the Start button (one frame).
    void move_cursor_onto_start(Player* player) {
        fixtures::PlayerHands::move_mouse(fixtures::START_BUTTON.x - player->cursor_x,
                                          fixtures::START_BUTTON.y - player->cursor_y);
        frame();
    }
    // A click whose press and release both fall before the next frame.
    void quick_click() {
        fixtures::PlayerHands::left_button(true);
        fixtures::PlayerHands::left_button(false);
        frame();
    }
};

}  // namespace player_test
