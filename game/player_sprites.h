#pragma once
// The images of the HUD, the menus and the tutorial, in the GUI panel's
// 1600 x 1200 space, and the panel indices the ball keeps for them.

#include <cstdint>

#include "game/player_state.h"

class GuiPanel;

// Folder of every menu, HUD and tutorial image.
inline constexpr const char* MENU_TEXTURE_FOLDER = "data\\levels\\menu\\";

// The index of a sprite whose image could not be had: out of every panel's
// range, so showing, moving or tinting it does nothing.
constexpr std::uint32_t NO_SPRITE = 0xFFFFFFFFu;

struct PlayerSprites {
    std::uint32_t life[3] = {NO_SPRITE, NO_SPRITE, NO_SPRITE};
    std::uint32_t press_to_fire = NO_SPRITE;
    std::uint32_t press_to_boost = NO_SPRITE;
    std::uint32_t level_complete = NO_SPRITE;
    std::uint32_t tutorial_page[TUTORIAL_PAGE_COUNT] = {NO_SPRITE, NO_SPRITE, NO_SPRITE, NO_SPRITE,
                                                        NO_SPRITE, NO_SPRITE, NO_SPRITE};
    std::uint32_t checkbox_marker = NO_SPRITE;
    std::uint32_t background = NO_SPRITE;
    std::uint32_t button_exit_lit = NO_SPRITE;
    std::uint32_t button_exit = NO_SPRITE;
    std::uint32_t button_restart_lit = NO_SPRITE;
    std::uint32_t button_restart = NO_SPRITE;
    std::uint32_t button_resume_lit = NO_SPRITE;
    std::uint32_t button_resume = NO_SPRITE;
    std::uint32_t button_start_lit = NO_SPRITE;
    std::uint32_t button_start = NO_SPRITE;
    std::uint32_t features = NO_SPRITE;
    std::uint32_t logo = NO_SPRITE;
    std::uint32_t cursor = NO_SPRITE;
};

// Adds every sprite to the panel in the fixed order, the cursor at
// (cursor_x, cursor_y); the lives and their label start visible, the rest
// hidden. Sets g_tutorial_sprite to the welcome page.
void add_player_sprites(GuiPanel* panel, PlayerSprites* sprites, std::int32_t cursor_x,
                        std::int32_t cursor_y);
