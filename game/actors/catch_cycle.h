#pragma once
// The catch cycle shared by the generator and the power station: a base
// (body 0), two side bodies on sideways sliders (bodies 1 and 2) and a lift on
// a vertical slider (body 3). A power ball that rolls within reach of the
// catch point above the base is pulled onto it; the lift rises, the sides
// close, the ball is snapped onto the point and held frozen for a moment,
// then ball and controls are given back. The generator adds a charge, a sound
// and a tutorial page; the station only catches.

#include <cstdint>

#include "game/actors/machine_actor.h"

enum CatchState : std::uint32_t {
    CATCH_IDLE = 0,
    CATCH_PULL = 1,
    CATCH_RAISE = 3,
    CATCH_EASE = 4,
    CATCH_HOLD = 5,
    CATCH_LOWER = 6,
    CATCH_RELEASED = 7,
};

inline constexpr Vector3 CATCH_POINT_OFFSET{0.0f, 0.38f, 0.0f};
constexpr float CATCH_INSIDE = 0.4f;
constexpr float CATCH_OUTSIDE = 0.6f;
constexpr float CATCH_SETTLED = 0.1f;
constexpr float CATCH_CENTRED = 0.01f;
constexpr float CATCH_PULL_SECONDS = 1.0f;
constexpr float CATCH_RAISE_SECONDS = 1.5f;
constexpr float CATCH_EASE_SECONDS = 1.7f;
constexpr float CATCH_LOWER_SECONDS = 2.0f;
constexpr float CATCH_HOLD_SECONDS = 3.5f;
constexpr float CATCH_BALL_PULL = 2.0f;
constexpr float CATCH_SIDE_TRAVEL = 0.034f;
constexpr float CATCH_LIFT_TRAVEL = 0.12f;

struct CatchConfig {
    // Only a power ball without a charge is caught.
    bool needs_uncharged_ball = false;
    // Raising ends early once the ball sits within CATCH_CENTRED of the point;
    // a ball still off it at CATCH_EASE_SECONDS is snapped there.
    bool raise_ends_when_centred = false;
    float tint[4] = {0.0f, 1.0f, 1.0f, 1.0f};  // material 3 of model 0
};

class CatchCycle : public MachineActor {
public:
    explicit CatchCycle(const CatchConfig& config) : config_(config) {}

    void init(std::uint32_t phase) override;
    void update(float dt) override;

    std::uint32_t state = CATCH_IDLE;
    float timer = 0.0f;

protected:
    // Before the kind check, every frame; the ball's distance from the base.
    virtual void on_near_base(Player*, float) {}
    // The ball has just been frozen on the point.
    virtual void on_hold() {}
    // The cycle is over and the ball is free again.
    virtual void on_release(Player*) {}

private:
    void snap(PhysicObject* ball, const Vector3& point);
    void freeze_ball(PhysicObject* ball, bool frozen);
    void push(std::uint32_t body, Vector3 force);
    void apply_forces(PhysicObject* ball, const Vector3& pull);

    CatchConfig config_;
};
