#pragma once
// Run-wide state of the player ball's frame: which screen is up, the menus'
// phases, the finish banner and the tutorial pages. One ball per run shares
// it; a new ball (a new run, or a test) starts it afresh.

#include <cstdint>

enum GameState : std::uint32_t {
    GAME_STATE_MAIN_MENU = 0,
    GAME_STATE_INGAME_MENU = 1,
    GAME_STATE_PLAYING = 2,
};

enum MenuPhase : std::uint32_t {
    MENU_PHASE_ENTER = 0,
    MENU_PHASE_ACTIVE = 1,
    MENU_PHASE_LEAVE = 2,
};

// Tutorial pages, by the number machines ask for them with.
constexpr std::int32_t TUTORIAL_WELCOME = 0;
constexpr std::int32_t TUTORIAL_SWITCH = 1;
constexpr std::int32_t TUTORIAL_PUMP = 2;
constexpr std::int32_t TUTORIAL_MORPH = 3;
constexpr std::int32_t TUTORIAL_GENERATOR = 4;
constexpr std::int32_t TUTORIAL_CHECKPOINT = 5;
constexpr std::int32_t TUTORIAL_CANNON = 6;
constexpr std::int32_t TUTORIAL_PAGE_COUNT = 7;

extern GameState g_game_state;
extern MenuPhase g_main_menu_phase;
extern MenuPhase g_ingame_menu_phase;
extern bool g_finish_reached;
extern float g_finish_timer;
extern std::uint8_t g_tutorial_enabled;
// The tick of the tutorial page's check box: cleared, closing the page ends
// the tutorial for the run.
extern std::uint8_t g_tutorial_keep_showing;
extern std::uint32_t g_tutorial_sprite;
// One byte per page 1 to 6: each page is shown at most once per run.
extern std::uint8_t g_tutorial_page_shown[6];

// Back to the start of a run: main menu, no banner, tutorial on and unseen.
void reset_player_run_state();
