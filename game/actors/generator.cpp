/*
 * Fills in the generator's part of the catch cycle: its config asks for an uncharged ball and a
 * blue tint, level start picks the charge kind, and the cycle's near-base, hold and release
 * callbacks show the tutorial, play the charge sound and charge the ball.
 */
#include "game/actors/generator.h"

#include <string>

#include "game/player.h"
#include "game/player_state.h"
#include "kernel/results.h"
#include "scene/messages.h"

namespace {

CatchConfig generator_config() {
    CatchConfig config;
    config.needs_uncharged_ball = true;
    config.raise_ends_when_centred = true;
    // A blue glow.
    config.tint[0] = 2.5f;
    config.tint[1] = 2.5f;
    config.tint[2] = 10.0f;
    config.tint[3] = 1.0f;
    return config;
}

}  // namespace

Generator::Generator() : CatchCycle(generator_config()) {}

std::uint32_t Generator::on_message(std::uint32_t message, std::uint32_t) {
    if (message != MSG_LEVEL_START) return RESULT_OK;
    std::string word;
    read_string("generate_to", &word);
    // Any other word, or a missing key, keeps charge_kind as it was.
    if (word == "boost")
        charge_kind = CHARGE_BOOST;
    else if (word == "jump")
        charge_kind = CHARGE_JUMP;
    else if (word == "magnetic")
        charge_kind = CHARGE_MAGNETIC;
    return RESULT_OK;
}

void Generator::on_near_base(Player* player, float distance) {
    // Shown only within GENERATOR_TUTORIAL_DISTANCE of the base, and never without a player.
    if (player != nullptr && distance < GENERATOR_TUTORIAL_DISTANCE)
        player->show_tutorial_page(TUTORIAL_GENERATOR);
}

void Generator::on_hold() { play_sound("GENERATOR_CHARGE", false); }

void Generator::on_release(Player* player) {
    if (player == nullptr) return;
    // Cleared first, so the ball's charge effects start afresh.
    player->set_charge(ACTOR_POWER_BALL, false, charge_kind);
    player->set_charge(ACTOR_POWER_BALL, true, charge_kind);
}
