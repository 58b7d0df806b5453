#pragma once
// The floor fan: a base flush with the floor and a propeller on a vertical
// hinge. While on, it drives the propeller and lifts movable objects in a
// narrow upright cone above the base; a lifted ball steers harder.

#include <cstdint>

#include "game/actors/machine_actor.h"

constexpr float FLOORFAN_DRIVE_TORQUE = 0.055f;
constexpr float FLOORFAN_REACH = 3.0f;
constexpr float FLOORFAN_APEX_DEPTH = 3.0f;
constexpr float FLOORFAN_CONE_COS = 0.99f;
constexpr float FLOORFAN_CONE_SCALE = 100.0001f;  // 1 / (1 - FLOORFAN_CONE_COS)
constexpr float FLOORFAN_LIFT = 0.8f;
constexpr float FLOORFAN_BALL_FORCE_FACTOR = 1.8f;

class FloorFan : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    bool active = true;
};
