#pragma once
// The pump: draws the air ball's underside onto its nozzle, holds it there
// for two seconds while it charges the ball, and lets it go. All pumps share
// one charge: the pump that charged takes it and gives it back once its ball
// has gone, so a ball cannot be charged twice at one stop.

#include <cstdint>

#include "game/actors/machine_actor.h"

enum PumpState : std::uint32_t {
    PUMP_IDLE = 0,
    PUMP_PULLING = 1,
    PUMP_PUMPING = 6,
    PUMP_RELEASING = 7,
};

constexpr float PUMP_NOZZLE_HEIGHT = 0.2f;
constexpr float PUMP_SEAT_HEIGHT = 0.7f;
// The ball's contact point, fixed on the ball so it turns as the ball rolls.
inline constexpr Vector3 PUMP_BALL_CONTACT{0.0f, -0.3f, 0.0f};
constexpr float PUMP_NEAR = 0.7f;
constexpr float PUMP_SEATED = 0.02f;
constexpr float PUMP_AWAY = 1.0f;
constexpr float PUMP_PULL_FORCE = 2.5f;
constexpr float PUMP_SEAT_FORCE = 0.5f;
constexpr float PUMP_SECONDS = 2.0f;
constexpr float PUMP_TUTORIAL_DISTANCE = 1.0f;

extern bool g_pump_charge_available;

class Pump : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void update(float dt) override;

    std::uint32_t state = PUMP_IDLE;
    float timer = 0.0f;
};
