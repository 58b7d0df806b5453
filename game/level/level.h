#pragma once
// One loaded level: its objects, sky box, the loader that read its files and
// keeps its tree of set-ups, its records, and its music.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/level/level_budget.h"
#include "game/level/level_loader.h"
#include "game/level/level_records.h"
#include "scene/level_base.h"

class SkyBoxHandle;
class SoundBufferInterface;

// Every level plays this one music alias.
inline constexpr const char* LEVEL_MUSIC_ALIAS = "BACKGROUND_MUSIC_LEVEL5";

class Level : public LevelBase {
public:
    Level();
    ~Level() override;

    void start() override;
    void stop() override;
    void update(float dt) override;
    // Reads path + ".cfg" and path + ".lvl", builds the objects and fetches
    // the sky box; files that cannot be read leave less to build.
    void load(const std::string& path) override;

    void set_finish_point(float x, float y, float z) override;
    void get_finish_point(Vector3* out) override;
    bool has_finish_point() const { return finish_point != nullptr; }

    void add_waypoint(std::uint32_t id, std::uint32_t next_waypoint_id, float x, float y,
                      float z) override;
    // `out` is a Vector3*: the waypoint's position.
    std::uint32_t get_waypoint(std::uint32_t id, void* out) override;
    void add_rope_fitpoint(std::uint32_t id, std::uint32_t next_fitpoint_id,
                           std::uint32_t attached_to_id, float x, float y, float z) override;
    // `out` is a FitPoint*.
    std::uint32_t get_rope_fitpoint(std::uint32_t id, void* out) override;
    void add_cloth_fitpoint(std::uint32_t id, std::uint32_t next_fitpoint_id,
                            std::uint32_t attached_to_id, float x, float y, float z) override;
    std::uint32_t get_cloth_fitpoint(std::uint32_t id, void* out) override;
    // `spawn` is a SpawnPoint* made with new; the level takes it over.
    void add_spawn_point(void* spawn) override;
    // `out` is a std::vector<SpawnPoint*>*; appends every spawn point in file order.
    bool get_spawn_points(void* out) override;

    SkyBoxHandle* sky_box = nullptr;
    LevelLoader loader;
    LevelBudget budget;
    std::vector<SpawnPoint*> spawn_points;  // owned
    Vector3* finish_point = nullptr;        // owned
    std::map<std::uint32_t, std::unique_ptr<Waypoint>> waypoints;
    std::map<std::uint32_t, std::unique_ptr<FitPoint>> rope_fitpoints;
    std::map<std::uint32_t, std::unique_ptr<FitPoint>> cloth_fitpoints;
    SoundBufferInterface* music = nullptr;  // the sound module's
};
