#pragma once
// Lamps whose light glows softly up and down. The quad and the small lamp
// glow; the light-geometry types are lamps that keep the tints of their
// set-up.

#include <cstdint>
#include <optional>

#include "game/actors/machine_actor.h"

constexpr std::uint32_t ACTOR_LAMP_QUAD = 74;
constexpr std::uint32_t ACTOR_LAMP_SMALL = 75;

class Lamp : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void update(float dt) override;

    float glow_time = 0.0f;

private:
    struct Light {
        std::uint32_t model;
        std::uint32_t material;
    };
    std::optional<Light> light();
};
