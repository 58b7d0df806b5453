#pragma once
// The checkpoint: a cup in which the ball can rest. Resting there makes the
// spawn point that carries this object's id the ball's respawn point, lights
// the checkpoint and, the first time, plays its sound. Only a game over puts
// it out again.

#include <cstdint>

#include "game/actors/machine_actor.h"

inline constexpr Vector3 MELTER_CUP_OFFSET{0.0f, 0.4f, 0.0f};
constexpr float MELTER_CUP_REACH = 0.2f;
constexpr float MELTER_TUTORIAL_DISTANCE = 1.0f;
inline constexpr float MELTER_DARK_TINT[4] = {0.7f, 0.7f, 0.7f, 1.0f};
inline constexpr float MELTER_LIT_TINT[4] = {15.0f, 15.0f, 5.0f, 1.0f};

class Melter : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void reset(std::uint32_t game_over) override;
    void update(float dt) override;

    bool active = false;
    bool sound_played = false;

private:
    void tint(const float colour[4]);
};
