#pragma once
// The engines: set pieces with no body that smoke and sound the engine loop,
// also while the game is paused behind the menus.

#include <cstdint>

#include "game/actors/machine_actor.h"

class EngineMachine : public MachineActor {
public:
    EngineMachine();

    void init(std::uint32_t phase) override;
    void update(float dt) override;

    EffectHandle exhaust_effect;
};
