#pragma once
// The magnet: while switched on it draws magnetic bodies toward the nearest of
// five points around its head; a metal ball held close for three seconds in
// all is lost and respawns. A switch turns it on and off.

#include <cstdint>

#include "game/actors/machine_actor.h"

// Attraction points around the head, in world axes.
inline constexpr Vector3 MAGNET_POINT_OFFSETS[5] = {{0.5f, 0.5f, 0.0f},
                                                    {-0.5f, 0.5f, 0.0f},
                                                    {0.0f, 1.0f, 0.0f},
                                                    {0.0f, 0.5f, -0.5f},
                                                    {0.0f, 0.5f, 0.5f}};
inline constexpr const char* MAGNET_EFFECTS[5] = {"magnet left", "magnet right", "magnet down",
                                                  "magnet up", "magnet sky"};
constexpr float MAGNET_QUERY_RADIUS = 7.0f;
constexpr float MAGNET_REACH = 5.0f;
constexpr float MAGNET_STRENGTH = 160.0f;
constexpr float MAGNET_HOLD_DISTANCE = 2.0f;
constexpr float MAGNET_HOLD_SECONDS = 3.0f;
constexpr float MAGNET_STOP_DISTANCE = 0.5f;

// Share of the full pull a part of this type gets.
float magnet_strength_factor(std::uint32_t type_id);

class Magnet : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void reset(std::uint32_t game_over) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    bool active = false;
    bool active_on_startup = false;
    float hold_timer = 0.0f;
    EffectHandle effects[5];

private:
    void command_effects(std::uint32_t command);
};
