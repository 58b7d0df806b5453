#pragma once
// The game-mode frame driver: makes the game window from the game script,
// starts sound and input on it, runs one game frame in a fixed order, and
// holds the current task.

#include <cstdint>
#include <memory>

#include "kernel/module_interface.h"

class FrameTimer;
class GameSetup;
class Task;

class GameInterface : public ModuleInterface {
public:
    GameInterface();
    ~GameInterface() override;
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    virtual std::uint32_t init(Kernel* kernel);
    virtual std::uint32_t shutdown();
    virtual std::uint32_t activate();
    virtual std::uint32_t deactivate();
    // One game frame; false once this frame's pump has seen a close.
    virtual bool frame(float dt);
    virtual std::uint32_t activate_task(std::uint32_t type_id);

    Task* get_task() const { return task; }
    GameSetup* get_game_setup() const { return game_setup.get(); }

private:
    void update_listener();

    bool running = false;
    bool first_init = true;
    const bool* pause = nullptr;    // the Repository's live "Debug - Pause Physic"
    FrameTimer* timer = nullptr;    // not owned
    Task* task = nullptr;           // owned by its factory
    std::unique_ptr<GameSetup> game_setup;
};
