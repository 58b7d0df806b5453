#pragma once
// The game module, the engine's door into the game: it names the setup
// scripts, registers the game's object types and starts the game task, loads
// and restarts levels, keeps the level music and the machine loops playing
// once a frame, and answers the actors' questions about the level's records.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/game_sound_manager.h"
#include "kernel/module_interface.h"

class EngineObject;
class Level;
class Player;
class Repository;
struct FitPoint;
struct SpawnPoint;
struct Vector3;

// Where the setup scripts live in the data, and their names.
inline constexpr const char* SETUP_SCRIPT_FOLDER = "data\\scripts\\setup";
inline constexpr const char* GAME_SCRIPT_NAME = "\\kv_game.xml";
inline constexpr const char* SERVER_SCRIPT_NAME = "\\kv_server.xml";
inline constexpr const char* LEVEL_FOLDER = "data\\levels";

class TargetInterface : public ModuleInterface {
public:
    TargetInterface();
    ~TargetInterface() override;

    void bind(Kernel* kernel) override;
    virtual std::uint32_t init(Repository* repository);
    virtual std::uint32_t start(std::uint32_t unused);
    virtual std::uint32_t shutdown();
    virtual std::uint32_t begin_frame();
    virtual std::uint32_t end_frame();
    virtual std::uint32_t load_level(std::int32_t level_number);
    virtual void restart_level(std::uint32_t game_over);
    virtual EngineObject* find_object(std::uint16_t object_id);
    // False, with `out` unchanged, when there is no level or it has no finish point.
    virtual bool get_finish_point(Vector3* out);
    virtual std::uint32_t get_waypoint(std::uint32_t id, Vector3* out);
    virtual std::uint32_t get_rope_fitpoint(std::uint32_t id, FitPoint* out);
    virtual std::uint32_t get_cloth_fitpoint(std::uint32_t id, FitPoint* out);
    virtual bool get_spawn_points(std::vector<SpawnPoint*>* out);

    // The ModuleInterface word, which the game sets to 1 at construction.
    std::uint32_t module_word = 1;
    Level* level = nullptr;  // owned
    GameSoundManager sound_manager;
    Player* player = nullptr;  // owned; the ball lives for the whole run

private:
    void retire_level();

    bool sound_script_loaded_ = false;
    // Levels replaced by a later load: their objects keep pointers into the
    // set-up trees these hold, so they stay until the module goes.
    std::vector<std::unique_ptr<Level>> retired_levels_;
};
