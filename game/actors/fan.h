#pragma once
// The wall fan: a housing and a propeller on a hinge. While on, it drives the
// propeller, and the faster that turns the harder the fan blows objects in a
// cone in front of the housing. A switch turns it on and off.

#include <cstdint>

#include "game/actors/machine_actor.h"

constexpr float FAN_DRIVE_TORQUE = 0.74f;
constexpr float FAN_REACH = 3.0f;
constexpr float FAN_CONE_COS = 0.86f;
constexpr float FAN_CONE_SCALE = 7.142858f;  // 1 / (1 - FAN_CONE_COS)
constexpr float FAN_PUSH = 0.25f;
constexpr float PROPELLER_DAMPING = 20.0f;
constexpr float PROPELLER_DENSITY = 20.0f;
constexpr float PROPELLER_MAX_SPIN = 15.0f;
// The loop sounds only from a propeller turning faster than this.
constexpr float FAN_SOUND_SPIN = 1.0f;

class Fan : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    // Radians per second of the propeller; 0 without one.
    float spin();

    bool active = true;
    // Starts as if running: effects emit from their creation, so a fan that
    // starts off must send them a stop in its first update.
    bool effects_running = true;
    EffectHandle blow_effect;
    EffectHandle dust_effect;
};

// Hinges the propeller part and gives it the damping, mass and top speed
// shared by both kinds of fan; `world_y` hinges about the world's up axis.
void setup_propeller(PhysicObject* physic, std::uint32_t part, bool world_y);
