/*
 * Drives the engine set pieces. init picks the exhaust effect from the engine part present and
 * fetches the shared engine loop. Each update restarts that loop if it stopped, offers it and
 * applies the exhaust. The constructor's update_while_paused keeps all of this running behind the
 * menus.
 */
#include "game/actors/engine_machine.h"

#include "game/actors/actor_types.h"
#include "game/looping_machine_sound.h"
#include "sound/sound_buffer_interface.h"

EngineMachine::EngineMachine() { update_while_paused = 1; }

void EngineMachine::init(std::uint32_t phase) {
    if (phase != 1) return;
    // A large engine may carry a small one; the small exhaust wins.
    const char* exhaust = nullptr;
    if (find_part(ACTOR_ENGINE_SMALL))
        exhaust = "engine small";
    else if (find_part(ACTOR_ENGINE_LARGE))
        exhaust = "engine large";
    if (exhaust != nullptr) exhaust_effect.setup(parts, exhaust, -1.0f, EFFECT_COMMAND_START);
    fetch_loop(&g_engine_loop, "ENGINE_EXHAUST", LOOP_SOUND_RAISE);
}

void EngineMachine::update(float) {
    if (g_engine_loop.buffer != nullptr && !g_engine_loop.buffer->is_playing())
        g_engine_loop.buffer->play(true);
    offer_loop(&g_engine_loop);
    exhaust_effect.apply(parts);
}
