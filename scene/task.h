#pragma once
// Base of every task: the HUD console here, the game task and the menus in
// the game module. The GameInterface runs the current task's update.

#include <cstdint>

#include "kernel/module_interface.h"

class Task : public ModuleInterface {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void update(float dt) = 0;
    virtual bool is_active() { return active != 0; }
    virtual void set_active(bool value) { active = value ? 1 : 0; }

    std::uint8_t active = 0;
};
