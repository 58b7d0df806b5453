/*
 * The game task steps the engine's objects by dt whenever an engine exists.
 */
#include "game/game_tasks.h"

#include "kernel/interfaces.h"
#include "scene/engine_interface.h"

void GameTask::update(float dt) {
    if (g_engine != nullptr) g_engine->update(dt);
}
