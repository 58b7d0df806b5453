/*
 * Runs the checkpoint. Each update it measures the ball's distance from the cup above the object's
 * origin; a ball within reach sets the checkpoint, lights the tint and marks it active. reset
 * darkens it and clears the sound flag only on a game over.
 */
#include "game/actors/melter.h"

#include "game/mesh_subset_tint.h"
#include "game/player.h"
#include "game/player_state.h"

void Melter::tint(const float colour[4]) {
    set_subset_colour(mesh(), colour[0], colour[1], colour[2], colour[3], 0, 3);
}

void Melter::init(std::uint32_t phase) {
    if (phase == 1) tint(MELTER_DARK_TINT);
}

void Melter::reset(std::uint32_t game_over) {
    // A respawn with lives left keeps the checkpoint and its spawn point.
    if (game_over == 0) return;
    active = false;
    sound_played = false;
    tint(MELTER_DARK_TINT);
}

void Melter::update(float) {
    Actor* ball = player_actor();
    if (ball == nullptr) return;
    Player* player = player_ball();
    const Vector3 m = part_position(0);
    const Vector3 p = position_of(ball->parts, 0);
    if (player != nullptr && vector3_length(vector3_sub(m, p)) < MELTER_TUTORIAL_DISTANCE)
        player->show_tutorial_page(TUTORIAL_CHECKPOINT);

    const bool was_active = active;
    if (vector3_length(vector3_sub(vector3_add(m, MELTER_CUP_OFFSET), p)) <= MELTER_CUP_REACH) {
        if (player != nullptr) player->set_checkpoint(get_object_id());
        tint(MELTER_LIT_TINT);
        active = true;
    } else {
        active = false;
    }
    // active falls back to false when the ball leaves, but sound_played stays set until a game
    // over, so the sound plays only on the first arrival.
    if (active != was_active && !sound_played) {
        sound_played = true;
        play_sound("CHECKPOINT_ACTIVE", false);
    }
}
