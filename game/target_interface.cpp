#include "game/target_interface.h"

#include <string>

#include "game/game_type_table.h"
#include "game/level/level.h"
#include "game/looping_machine_sound.h"
#include "game/player.h"
#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "sound/sound_buffer_interface.h"

namespace {

// The loops of fans and magnets sound only while a machine of their kind
// offers; engine and pump loops are started by the machines themselves.
void move_loop(LoopingMachineSound& loop, float raise) {
    Vector3 position = loop.nearest_position;
    position.y += raise;
    loop.buffer->set_position(&position);
}

void run_switched_loop(LoopingMachineSound& loop) {
    if (loop.buffer == nullptr) return;
    if (!loop.has_offer())
        loop.buffer->stop();
    else if (!loop.buffer->is_playing())
        loop.buffer->play(true);
    move_loop(loop, 1.5f);
}

}  // namespace

TargetInterface::TargetInterface() {
    // One game module per run; a fresh one (as in tests) starts with no loops.
    for (LoopingMachineSound* loop : {&g_pump_loop, &g_magnet_loop, &g_fan_loop, &g_engine_loop})
        *loop = LoopingMachineSound{};
}

TargetInterface::~TargetInterface() {
    // The ball's parts belong to the builders that made them; only its own
    // records go here.
    delete player;
    player = nullptr;
    delete level;
    level = nullptr;
    retired_levels_.clear();
}

void TargetInterface::bind(Kernel* kernel) { bind_interfaces(kernel); }

std::uint32_t TargetInterface::init(Repository* repository) {
    if (repository == nullptr) return RESULT_OK;
    const std::string folder = SETUP_SCRIPT_FOLDER;
    repository->set_string("Setup - Game Script File", folder + GAME_SCRIPT_NAME);
    repository->set_string("Setup - Server Script File", folder + SERVER_SCRIPT_NAME);
    return RESULT_OK;
}

std::uint32_t TargetInterface::start(std::uint32_t unused) {
    (void)unused;
    if (g_engine == nullptr) return RESULT_OK;
    GameTypeTable table = make_game_type_table();
    g_engine->register_types(table.data(), static_cast<std::uint32_t>(table.size()));
    g_engine->activate_task(TYPE_TASK_GAME);
    return RESULT_OK;
}

std::uint32_t TargetInterface::shutdown() {
    if (level != nullptr) level->stop();
    return RESULT_OK;
}

std::uint32_t TargetInterface::begin_frame() {
    for (LoopingMachineSound* loop : {&g_pump_loop, &g_magnet_loop, &g_fan_loop, &g_engine_loop})
        loop->nearest_distance = -1.0f;
    return RESULT_OK;
}

std::uint32_t TargetInterface::end_frame() {
    if (level != nullptr) level->update(0.0f);
    if (g_engine_loop.buffer != nullptr) move_loop(g_engine_loop, 1.5f);
    run_switched_loop(g_fan_loop);
    run_switched_loop(g_magnet_loop);
    if (g_pump_loop.buffer != nullptr) move_loop(g_pump_loop, 0.0f);
    return RESULT_OK;
}

void TargetInterface::retire_level() {
    // The old level's objects stay with their factories, but what was built
    // for them goes now: their bodies leave the physics scenes (or the new
    // level would collide with an invisible copy of the old one), and their
    // physic, mesh and particle parts are freed rather than kept to the end.
    if (ObjectList* list = level->get_object_list()) {
        for (EngineObject* object : list->built) {
            auto* actor = dynamic_cast<Actor*>(object);
            if (actor == nullptr || actor == static_cast<Actor*>(player)) continue;
            actor->set_visible(false);
            if (g_engine != nullptr) g_engine->release_object_parts(actor->parts);
        }
    }
    level->stop();
    retired_levels_.emplace_back(level);
    level = nullptr;
}

std::uint32_t TargetInterface::load_level(std::int32_t level_number) {
    const std::string path = format_text("%s\\level%d", LEVEL_FOLDER, level_number);
    if (level != nullptr) retire_level();

    if (!sound_script_loaded_) sound_manager.load_sounds(SOUND_SCRIPT_PATH);

    level = new Level();
    level->load(path);
    // Closed during the load: the ball, the sounds and the start would only be torn down again.
    if (g_core != nullptr && g_core->quit_requested()) return RESULT_OK;
    if (!level->has_finish_point())
        morvel::trace::error("%s.lvl: the level has no finish point", path.c_str());

    if (!sound_script_loaded_) {
        sound_manager.load_contact_rules(SOUND_SCRIPT_PATH);
        if (g_physic != nullptr) g_physic->add_contact_listener(&sound_manager);
        sound_script_loaded_ = true;
    }

    if (player == nullptr) {
        player = new Player();
        player->init(1);
    }
    // Each level lists the ball, the first and any later one.
    level->add_object(player);

    if (g_engine != nullptr) g_engine->start_level(level);
    level->start();
    return RESULT_OK;
}

void TargetInterface::restart_level(std::uint32_t game_over) {
    if (level == nullptr) return;
    level->stop();
    if (g_engine != nullptr) g_engine->reset_objects(game_over);
    level->start();
}

EngineObject* TargetInterface::find_object(std::uint16_t object_id) {
    return level != nullptr ? level->find_object(object_id) : nullptr;
}

bool TargetInterface::get_finish_point(Vector3* out) {
    if (level == nullptr || !level->has_finish_point()) return false;
    level->get_finish_point(out);
    return true;
}

std::uint32_t TargetInterface::get_waypoint(std::uint32_t id, Vector3* out) {
    return level != nullptr ? level->get_waypoint(id, out) : 0;
}

std::uint32_t TargetInterface::get_rope_fitpoint(std::uint32_t id, FitPoint* out) {
    return level != nullptr ? level->get_rope_fitpoint(id, out) : 0;
}

std::uint32_t TargetInterface::get_cloth_fitpoint(std::uint32_t id, FitPoint* out) {
    return level != nullptr ? level->get_cloth_fitpoint(id, out) : 0;
}

bool TargetInterface::get_spawn_points(std::vector<SpawnPoint*>* out) {
    return level != nullptr ? level->get_spawn_points(out) : false;
}
