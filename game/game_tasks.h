#pragma once
// The game's three tasks. The game task runs the engine's object update once
// a frame; the two menu tasks are registered but empty, as the ball runs the
// menus itself.

#include "scene/task.h"

class MainMenuTask : public Task {
public:
    void start() override {}
    void stop() override {}
    void update(float) override {}
};

class IngameMenuTask : public Task {
public:
    void start() override {}
    void stop() override {}
    void update(float) override {}
};

class GameTask : public Task {
public:
    void start() override {}
    void stop() override {}
    void update(float dt) override;
};
