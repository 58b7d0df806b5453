// The ball's lives: a fall costs one and puts the ball back at its current
// spawn point; a fall with none left, the in-game restart and the end of the
// finish banner start again from the level's first spawn point with three.

#include <algorithm>

#include "game/player.h"
#include "game/target_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/interfaces.h"
#include "physic/physic_object.h"
#include "scene/camera.h"
#include "scene/camera_controller.h"
#include "scene/object_parts.h"

// Runs when the ball falls. With three lives, the first fall hides life[2] and leaves two. A fall
// at zero lives is a game over: the lives show again, the ball returns to the first spawn with
// three lives, and game_over 1 reaches the level restart.
void Player::reset(std::uint32_t) {
    if (current_spawn == nullptr) return;  // never placed: nothing to respawn to
    bool game_over = false;
    if (lives > 0) {
        show(sprites.life[lives - 1], false);
        --lives;
    } else {
        show_lives(true);
        current_spawn = first_spawn;
        game_over = true;
        lives = 3;
    }

    const SpawnPoint* spawn = current_spawn;
    // A spawn may accept only some ball kinds. A ball that is not in its list is switched to the
    // spawn's default before it is placed.
    const auto& allowed = spawn->allowed_balls;
    if (std::find(allowed.begin(), allowed.end(), ball_type) == allowed.end())
        set_ball_kind(spawn->default_ball);

    place_at_spawn(spawn);
    if (g_target != nullptr) g_target->restart_level(game_over ? 1 : 0);
    // Each of the four ball kinds gets the spawn height, not just the one in play; a missing part
    // or body is skipped.
    set_all_contact_heights(spawn->pos.y);
    show(sprites.press_to_fire, false);
    show(sprites.press_to_boost, false);
    place_camera(spawn, 0.0f, false);
}

// Like reset's game-over path, except the ball is forced back to the marble and no life sprite is
// hidden. With banner_camera the eye starts 5 units back and the yaw is reapplied.
void Player::restart_from_first_spawn(bool banner_camera) {
    if (first_spawn == nullptr) return;
    show_lives(true);
    set_ball_kind(ACTOR_MARBLE_BALL);
    current_spawn = first_spawn;
    lives = 3;
    place_at_spawn(first_spawn);
    if (g_target != nullptr) g_target->restart_level(1);
    set_all_contact_heights(first_spawn->pos.y);
    show(sprites.press_to_fire, false);
    show(sprites.press_to_boost, false);
    place_camera(first_spawn, banner_camera ? 5.0f : 0.0f, banner_camera);
}

// The matrix moves the first world transform and resets the physics body, so the drawn ball and
// its body start at the same point.
void Player::place_at_spawn(const SpawnPoint* spawn) {
    Matrix4 m;
    matrix4_translation(&m, spawn->pos.x, spawn->pos.y, spawn->pos.z);
    if (parts == nullptr) return;
    if (parts->part_count > 0 && !parts->world_transforms.empty())
        parts->world_transforms[0].assign(m);
    if (parts->physic != nullptr) parts->physic->reset_body(&m, 0);
}

void Player::set_all_contact_heights(float height) {
    for (ObjectParts* ball : {air_parts, marble_parts, metal_parts, power_parts})
        if (ball != nullptr && ball->physic != nullptr)
            ball->physic->set_last_contact_height(0, height);
}

void Player::place_camera(const SpawnPoint* spawn, float back, bool reset_yaw) {
    const Vector3 p = spawn->pos;
    // For example, a spawn at (2,1,4) with back 5 gives an eye at (2,6,9), looking at (2,1,4).
    const Vector3 eye(p.x, p.y + 5.0f, p.z + back);
    if (isometric_controller != nullptr) {
        isometric_controller->set_view(&eye, &p, spawn->view_yaw);
        // A null eye and target reapply only the spawn's yaw.
        if (reset_yaw) isometric_controller->set_view(nullptr, nullptr, spawn->view_yaw);
    }
    if (camera == nullptr) return;
    camera->set_position(eye.x, eye.y, eye.z, true);
    camera->look_at(p.x, p.y, p.z);
}
