// The tutorial pages: each fades in over the game, stays until it is closed
// and fades out; each is shown at most once a run, and only while the
// tutorial is switched on.

#include "game/player.h"
#include "game/player_screen.h"
#include "input/input_code.h"
#include "kernel/debug_gui.h"
#include "scene/camera_controller.h"

std::uint8_t g_tutorial_enabled = 1;
std::uint8_t g_tutorial_keep_showing = 1;
std::uint32_t g_tutorial_sprite = 0;
std::uint8_t g_tutorial_page_shown[6] = {};

void Player::show_tutorial_page(std::int32_t page) {
    if (g_tutorial_enabled == 0 || page_showing) return;  // dropped, not queued
    if (page < TUTORIAL_SWITCH || page > TUTORIAL_CANNON) return;
    std::uint8_t& shown = g_tutorial_page_shown[page - 1];
    if (shown != 0) return;
    shown = 1;
    g_tutorial_sprite = sprites.tutorial_page[page];
    page_number = page;
    page_showing = true;
    page_phase = TUTORIAL_FADE_IN;
    page_alpha = 0.0f;
}

void Player::set_page_alpha(float alpha) {
    if (panel == nullptr) return;
    // Kept within a byte: an alpha just past either end must not wrap round
    // and flash the page fully on or off for a frame.
    const float clamped = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    const auto a = static_cast<std::uint8_t>(clamped);
    panel->set_element_colour(sprites.checkbox_marker, 255, 255, 255, a);
    panel->set_element_colour(g_tutorial_sprite, 255, 255, 255, a);
}

void Player::run_tutorial_page(float dt) {
    const bool welcome = page_number == TUTORIAL_WELCOME;
    show(sprites.checkbox_marker, g_tutorial_keep_showing != 0);
    // The welcome page holds the ball until it is closed; the others only
    // while the cursor is over them.
    if (TUTORIAL_PAGE_RECT.contains(cursor_x, cursor_y))
        controls_enabled_ = false;
    else
        controls_enabled_ = !welcome;
    if (welcome && isometric_controller != nullptr && current_spawn != nullptr)
        isometric_controller->set_view(nullptr, nullptr, current_spawn->view_yaw);

    const bool close =
        key(DIK_RETURN, INPUT_STATE_RELEASED) || (key(INPUT_MOUSE_LEFT, INPUT_STATE_HELD) &&
                                                  TUTORIAL_CLOSE_RECT.contains(cursor_x, cursor_y));

    if (page_phase == TUTORIAL_FADE_IN) {
        show(sprites.cursor, true);
        show(g_tutorial_sprite, true);
        console("pp on");
        in_menu = true;
        page_alpha += TUTORIAL_FADE_RATE * dt;
        set_page_alpha(page_alpha);
        if (page_alpha > 255.0f) {
            page_phase = TUTORIAL_SHOWN;
            page_alpha = 0.0f;
        }
        if (close) {
            show(sprites.cursor, false);
            page_phase = TUTORIAL_FADE_OUT;
            console("pp off");
            in_menu = false;
            if (welcome) controls_enabled_ = true;
        }
    }
    if (page_phase == TUTORIAL_SHOWN) {
        console("pp on");
        set_page_alpha(255.0f);
        show(sprites.cursor, true);
        if (close) {
            page_phase = TUTORIAL_FADE_OUT;
            page_alpha = 255.0f;
        }
        if (key(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASED) &&
            TUTORIAL_CHECKBOX_RECT.contains(cursor_x, cursor_y))
            g_tutorial_keep_showing = g_tutorial_keep_showing != 0 ? 0 : 1;
    }
    if (page_phase == TUTORIAL_FADE_OUT) {
        show(sprites.cursor, false);
        console("pp off");
        in_menu = false;
        if (welcome) controls_enabled_ = true;
        page_alpha -= TUTORIAL_FADE_RATE * dt;
        set_page_alpha(page_alpha);
        if (page_alpha < 0.0f) {
            page_phase = TUTORIAL_DONE;
            page_alpha = 0.0f;
            page_showing = false;
            set_page_alpha(0.0f);
            show(g_tutorial_sprite, false);
            if (g_tutorial_keep_showing == 0) g_tutorial_enabled = 0;
        }
    }
}
