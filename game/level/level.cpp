/*
 * A level holds its objects, its sky box, its music and the points its files name, and each point
 * can be found again by its id. Waypoints and fitpoints live in maps of unique_ptr, so they free
 * themselves. Spawn points and the finish point are raw pointers that the destructor deletes. The
 * music starts once in start and is restarted in update whenever it has stopped.
 */
#include "game/level/level.h"

#include "game/game_sound_manager.h"
#include "game/target_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "scene/engine_interface.h"
#include "scene/object_list.h"
#include "sound/sound_buffer_interface.h"

Level::Level() : loader(this) {}

// The maps free their own points; only the raw spawn points and the finish point need deleting
// here.
Level::~Level() {
    for (SpawnPoint* spawn : spawn_points) delete spawn;
    delete finish_point;
}

void Level::start() {
    // Returns at once when an earlier start already got a track, so a second start adds no second
    // track, and also when there is no target to play through.
    if (music != nullptr || g_target == nullptr) return;
    music = g_target->sound_manager.play(LEVEL_MUSIC_ALIAS, nullptr, true);
}

void Level::stop() {}

void Level::update(float) {
    // Once the track has stopped, every update calls play(true) on it again.
    if (music != nullptr && !music->is_playing()) music->play(true);
}

void Level::load(const std::string& path) {
    // Set before loading, so the budget's refusal messages can name the .lvl file.
    budget.file = path + ".lvl";
    loader.load(path, this);
    objects = new ObjectList();
    // The list is created even without an engine, but it is built from the loader's root only when
    // an engine exists.
    if (g_engine != nullptr) objects->build(loader.root());

    std::string level_path;
    // Without a repository the path stays empty, and the sky box is then asked for under
    // "\\textures" alone.
    if (g_repository != nullptr) g_repository->get_string("Setup - Level Path", &level_path);
    if (g_engine != nullptr) g_engine->get_sky_box(level_path + "\\textures", &sky_box);
}

void Level::set_finish_point(float x, float y, float z) {
    // Only the first call takes effect; any later finish point is ignored.
    if (finish_point == nullptr) finish_point = new Vector3(x, y, z);
}

void Level::get_finish_point(Vector3* out) {
    // When no finish point is set, or out is null, out is left untouched.
    if (finish_point != nullptr && out != nullptr) *out = *finish_point;
}

void Level::add_waypoint(std::uint32_t id, std::uint32_t next_waypoint_id, float x, float y,
                         float z) {
    auto waypoint = std::make_unique<Waypoint>();
    waypoint->pos = Vector3(x, y, z);
    waypoint->next_waypoint_id = next_waypoint_id;
    // A later waypoint with the same id replaces the earlier one.
    waypoints[id] = std::move(waypoint);
}

std::uint32_t Level::get_waypoint(std::uint32_t id, void* out) {
    auto it = waypoints.find(id);
    // 0 comes back both for an unknown id and for a waypoint whose next id is 0; only for the
    // unknown id is out left untouched.
    if (it == waypoints.end()) return 0;
    if (out != nullptr) *static_cast<Vector3*>(out) = it->second->pos;
    return it->second->next_waypoint_id;
}

namespace {

void store_fitpoint(std::map<std::uint32_t, std::unique_ptr<FitPoint>>& map, std::uint32_t id,
                    std::uint32_t next_id, std::uint32_t attached_to_id, float x, float y,
                    float z) {
    auto point = std::make_unique<FitPoint>();
    point->next_fitpoint_id = next_id;
    point->attached_to_id = attached_to_id;
    point->pos = Vector3(x, y, z);
    // As with waypoints, a second fitpoint with the same id replaces the first.
    map[id] = std::move(point);
}

std::uint32_t copy_fitpoint(const std::map<std::uint32_t, std::unique_ptr<FitPoint>>& map,
                            std::uint32_t id, void* out) {
    auto it = map.find(id);
    if (it == map.end()) return 0;
    // Copies the whole point: its position, its next id and the id it is attached to.
    if (out != nullptr) *static_cast<FitPoint*>(out) = *it->second;
    return it->second->next_fitpoint_id;
}

}  // namespace

void Level::add_rope_fitpoint(std::uint32_t id, std::uint32_t next_fitpoint_id,
                              std::uint32_t attached_to_id, float x, float y, float z) {
    store_fitpoint(rope_fitpoints, id, next_fitpoint_id, attached_to_id, x, y, z);
}

std::uint32_t Level::get_rope_fitpoint(std::uint32_t id, void* out) {
    return copy_fitpoint(rope_fitpoints, id, out);
}

void Level::add_cloth_fitpoint(std::uint32_t id, std::uint32_t next_fitpoint_id,
                               std::uint32_t attached_to_id, float x, float y, float z) {
    store_fitpoint(cloth_fitpoints, id, next_fitpoint_id, attached_to_id, x, y, z);
}

std::uint32_t Level::get_cloth_fitpoint(std::uint32_t id, void* out) {
    return copy_fitpoint(cloth_fitpoints, id, out);
}

void Level::add_spawn_point(void* spawn) {
    // A null pointer is ignored; any other pointer is kept and deleted with the level.
    if (spawn != nullptr) spawn_points.push_back(static_cast<SpawnPoint*>(spawn));
}

bool Level::get_spawn_points(void* out) {
    // Returns true even when there is no list. The points are appended, so whatever the list
    // already held stays in front of them.
    if (out == nullptr) return true;
    auto* list = static_cast<std::vector<SpawnPoint*>*>(out);
    list->insert(list->end(), spawn_points.begin(), spawn_points.end());
    return true;
}
