// The ball's frame: the menu cursor, the main and in-game menus, play, the
// finish banner, the steering and camera step, the charges' effects and the
// Escape key, in that order, once a frame in every state.

#include <cmath>

#include "game/player.h"
#include "game/player_controller.h"
#include "game/player_screen.h"
#include "input/input_code.h"
#include "kernel/debug_gui.h"
#include "kernel/interfaces.h"
#include "scene/camera.h"
#include "scene/camera_controller.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"

// These run-wide states live outside the Player. The Player constructor puts them back to their
// start values through reset_player_run_state.
GameState g_game_state = GAME_STATE_MAIN_MENU;
MenuPhase g_main_menu_phase = MENU_PHASE_ENTER;
MenuPhase g_ingame_menu_phase = MENU_PHASE_ENTER;
bool g_finish_reached = false;
float g_finish_timer = 0.0f;

void reset_player_run_state() {
    g_game_state = GAME_STATE_MAIN_MENU;
    g_main_menu_phase = MENU_PHASE_ENTER;
    g_ingame_menu_phase = MENU_PHASE_ENTER;
    g_finish_reached = false;
    g_finish_timer = 0.0f;
    g_tutorial_enabled = 1;
    g_tutorial_keep_showing = 1;
    g_tutorial_sprite = 0;
    for (std::uint8_t& shown : g_tutorial_page_shown) shown = 0;
}

// The menus are chosen with else-if, but play is tested on its own line. A menu that switches to
// GAME_STATE_PLAYING in this frame therefore also runs run_playing in the same frame.
void Player::update(float dt) {
    update_cursor();

    if (g_game_state == GAME_STATE_MAIN_MENU)
        run_main_menu();
    else if (g_game_state == GAME_STATE_INGAME_MENU)
        run_ingame_menu();
    if (g_game_state == GAME_STATE_PLAYING) run_playing(dt);

    // The finish check runs in every state, including the menus.
    run_finish(dt);

    // Steering and the camera step run only while the cannon is FREE. A loaded ball is neither
    // pushed nor followed here.
    if (cannon_state == CANNON_STATE_FREE) {
        if (!in_menu && controls_enabled_ && controller != nullptr)
            controller->update(dt, this, controls_enabled_);
        // The flag clears on the first frame the left button is no longer held. Until then the
        // camera's input stays off.
        if (start_click_down_ && !key(INPUT_MOUSE_LEFT, INPUT_STATE_HELD))
            start_click_down_ = false;
        if (camera != nullptr) {
            camera->input_enabled = controls_enabled_ && !start_click_down_;
            // The camera moves only during play, even though the controls may be on at other
            // times.
            if (g_game_state == GAME_STATE_PLAYING) camera->update(dt);
        }
    }

    update_charge_effects(dt);

    if (g_game_state == GAME_STATE_PLAYING) {
        if (!in_menu) controls_enabled_ = true;
        // A held Escape switches state now, and the in-game menu opens on the next frame's update.
        if (key(DIK_ESCAPE, INPUT_STATE_HELD)) g_game_state = GAME_STATE_INGAME_MENU;
    }
}

bool Player::key(std::uint32_t code, std::uint32_t state) const {
    return g_engine != nullptr && g_engine->get_key_state(code, state, true);
}

void Player::console(const char* line) {
    if (g_engine != nullptr) g_engine->execute_command(line);
}

void Player::update_cursor() {
    std::int32_t dx = 0, dy = 0;
    if (g_engine != nullptr) {
        g_engine->get_input_axis(AXIS_MOUSE_X, &dx, true);
        g_engine->get_input_axis(AXIS_MOUSE_Y, &dy, true);
    }
    // Widened so that a wild mouse count cannot wrap the sum.
    const auto clamp = [](std::int64_t value, std::int64_t max) {
        // Example: cursor_x 300 with dx -500 sums to -200 and is clamped to 0.
        if (value < 0) value = 0;
        if (value > max) value = max;
        return static_cast<std::int32_t>(value);
    };
    cursor_x = clamp(std::int64_t(cursor_x) + dx, CURSOR_MAX_X);
    cursor_y = clamp(std::int64_t(cursor_y) + dy, CURSOR_MAX_Y);
    if (panel != nullptr) panel->set_element_position(sprites.cursor, cursor_x, cursor_y);
}

void Player::run_main_menu() {
    controls_enabled_ = false;
    // Passing null eye and target with the spawn's yaw holds the view's yaw at the spawn's while
    // the menu is up.
    if (isometric_controller != nullptr && current_spawn != nullptr)
        isometric_controller->set_view(nullptr, nullptr, current_spawn->view_yaw);

    // The phases are tested with separate ifs, so ENTER falls through to ACTIVE in the same frame.
    if (g_main_menu_phase == MENU_PHASE_ENTER) {
        for (std::uint32_t sprite :
             {sprites.background, sprites.logo, sprites.features, sprites.cursor})
            show(sprite, true);
        console("pp on");
        in_menu = true;
        g_main_menu_phase = MENU_PHASE_ACTIVE;
    }
    if (g_main_menu_phase == MENU_PHASE_ACTIVE) {
        // The main menu takes a held button, so a press dragged onto a button counts.
        const bool held = key(INPUT_MOUSE_LEFT, INPUT_STATE_HELD);
        const bool on_start = UPPER_BUTTON.contains(cursor_x, cursor_y);
        show(sprites.button_start, !on_start);
        show(sprites.button_start_lit, on_start);
        if (on_start && held) g_main_menu_phase = MENU_PHASE_LEAVE;
        const bool on_exit = MIDDLE_BUTTON.contains(cursor_x, cursor_y);
        show(sprites.button_exit, !on_exit);
        show(sprites.button_exit_lit, on_exit);
        // Clearing "Engine - Running" is the menu's way to end the program. Nothing else in the
        // menu changes.
        if (on_exit && held && g_engine != nullptr)
            g_engine->set_repository_bool("Engine - Running", false);
    }
    if (g_main_menu_phase == MENU_PHASE_LEAVE) {
        for (std::uint32_t sprite :
             {sprites.background, sprites.logo, sprites.button_start, sprites.button_exit,
              sprites.button_start_lit, sprites.button_exit_lit, sprites.features, sprites.cursor})
            show(sprite, false);
        console("pp off");
        in_menu = false;
        // Setting this keeps the camera from turning on the click that started play, until that
        // click is let go.
        start_click_down_ = true;
        g_main_menu_phase = MENU_PHASE_ENTER;
        g_game_state = GAME_STATE_PLAYING;
    }
}

void Player::run_ingame_menu() {
    controls_enabled_ = false;
    if (g_ingame_menu_phase == MENU_PHASE_ENTER) {
        for (std::uint32_t sprite : {sprites.background, sprites.logo, sprites.cursor})
            show(sprite, true);
        console("pp on");
        in_menu = true;
        g_ingame_menu_phase = MENU_PHASE_ACTIVE;
    }
    if (g_ingame_menu_phase == MENU_PHASE_ACTIVE) {
        // Here only a release over a button counts.
        const bool released = key(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASED);
        const bool on_resume = UPPER_BUTTON.contains(cursor_x, cursor_y);
        show(sprites.button_resume, !on_resume);
        show(sprites.button_resume_lit, on_resume);
        if (on_resume && released) g_ingame_menu_phase = MENU_PHASE_LEAVE;
        const bool on_exit = MIDDLE_BUTTON.contains(cursor_x, cursor_y);
        show(sprites.button_exit, !on_exit);
        show(sprites.button_exit_lit, on_exit);
        if (on_exit && released && g_engine != nullptr)
            g_engine->set_repository_bool("Engine - Running", false);
        const bool on_restart = LOWER_BUTTON.contains(cursor_x, cursor_y);
        show(sprites.button_restart, !on_restart);
        show(sprites.button_restart_lit, on_restart);
        // A restart also falls through to the LEAVE step below in this same frame, so the menu
        // closes and play resumes at once.
        if (on_restart && released) {
            restart_from_first_spawn(false);
            console("pp off");
            g_ingame_menu_phase = MENU_PHASE_LEAVE;
        }
    }
    if (g_ingame_menu_phase == MENU_PHASE_LEAVE) {
        close_ingame_menu();
        console("pp off");
        g_game_state = GAME_STATE_PLAYING;
    }
}

// The phase goes back to ENTER so that the next Escape redraws the menu from its first step.
void Player::close_ingame_menu() {
    for (std::uint32_t sprite :
         {sprites.background, sprites.logo, sprites.button_resume, sprites.button_exit,
          sprites.button_restart, sprites.button_resume_lit, sprites.button_exit_lit,
          sprites.button_restart_lit, sprites.cursor})
        show(sprite, false);
    in_menu = false;
    g_ingame_menu_phase = MENU_PHASE_ENTER;
}

void Player::run_playing(float dt) {
    controls_enabled_ = true;
    // A tutorial page runs only when the tutorial is on and a page is pending.
    if (g_tutorial_enabled != 0 && page_showing) run_tutorial_page(dt);
}

void Player::run_finish(float dt) {
    // A level without a finish point has nothing to reach; the origin is
    // not a finish.
    if (has_finish_point) {
        Vector3 p(0.0f, 0.0f, 0.0f);
        // Distance to the finish is measured from the current ball's first part. For example, with
        // FINISH_DISTANCE at 1, a ball 0.8 away counts as reached.
        get_part_position(parts, &p, 0);
        const float dx = p.x - finish_point.x, dy = p.y - finish_point.y, dz = p.z - finish_point.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < FINISH_DISTANCE) g_finish_reached = true;
    }
    if (!g_finish_reached) return;
    // A timer of 0 means the banner has not started. The first frame shows it and adds dt, the
    // following frames count up to FINISH_BANNER_SECONDS, and the frame after that hides it.
    if (g_finish_timer == 0.0f) {
        g_finish_timer += dt;
        show(sprites.level_complete, true);
    } else if (g_finish_timer < FINISH_BANNER_SECONDS) {
        g_finish_timer += dt;
    } else {
        show(sprites.level_complete, false);
        g_finish_reached = false;
        g_finish_timer = 0.0f;
        // A menu left open would stay on screen, half alive, under the main menu.
        if (g_game_state == GAME_STATE_INGAME_MENU) close_ingame_menu();
        // The restart places the camera behind the ball, then the state returns to the main menu
        // for the next run.
        restart_from_first_spawn(true);
        g_game_state = GAME_STATE_MAIN_MENU;
    }
}
