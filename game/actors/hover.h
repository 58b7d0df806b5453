#pragma once
// The hover platform: a free body that flies itself. A main engine lifts it
// toward the height of its target and four steering engines at its sides hold
// it level or lean it a little toward the target, so that the lift carries it
// there. It patrols a waypoint chain, carries the ball along the chain as an
// elevator, holds its start, or holds its height while the ball pushes it
// around for as long as its fuel lasts.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/actors/machine_actor.h"

enum HoverBehaviour : std::uint32_t {
    HOVER_PATROL = 0,
    HOVER_STEERABLE = 1,
    HOVER_ELEVATOR = 2,
    HOVER_STATIONARY = 3,
};

constexpr std::uint32_t ACTOR_HOVER_SMALL = 72;
constexpr std::uint32_t ACTOR_HOVER_LARGE = 73;

constexpr float HOVER_FUEL = 30.0f;
constexpr float HOVER_RIDE_RADIUS_LARGE = 1.6f;
constexpr float HOVER_RIDE_RADIUS_SMALL = 1.3f;
constexpr float HOVER_NEAR_TARGET = 1.0f;
constexpr float HOVER_END_WAIT = 4.0f;
constexpr float HOVER_ELEVATOR_LEFT = 2.0f;
constexpr float HOVER_LIFT_GAIN = 600.0f;
constexpr float HOVER_LIFT_MIN = 350.0f;
constexpr float HOVER_LIFT_MAX = 450.0f;
constexpr float HOVER_STEER_GAIN = 600.0f;
constexpr float HOVER_LEAN = 0.1f;
constexpr float HOVER_LEAN_STOP = 0.2f;
constexpr float HOVER_ENGINE_OFF = 0.1f;
constexpr float HOVER_ENGINE_ON = 0.15f;
constexpr float HOVER_ENGINE_MAX = 0.75f;
// Waypoints a hover's path may hold. Every hover copies its whole chain, so a
// level of thousands of hovers on one chain of thousands of waypoints would
// hold millions; a path is a handful of points.
constexpr std::size_t HOVER_PATH_MAX = 256;

// The main engine's force along the hover's up axis Y toward target T from
// H; 0 when it applies none.
float hover_lift(const Vector3& up_axis, const Vector3& hover, const Vector3& target);
// The up direction the hover tries to hold.
Vector3 hover_desired_up(std::uint32_t behaviour, const Vector3& hover, const Vector3& target);

class Hover : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    void reset(std::uint32_t game_over) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;

    // The point the hover flies to: the path element at target_index, or the
    // start past the end of the path.
    Vector3 current_target() const;

    bool engine_on[4] = {false, false, false, false};
    std::uint32_t behaviour = HOVER_STATIONARY;
    Vector3 start_position;
    float fuel = HOVER_FUEL;
    float fuel_capacity = HOVER_FUEL;
    float end_wait = 0.0f;
    bool running = true;
    float ride_radius = HOVER_RIDE_RADIUS_SMALL;
    EffectHandle main_effect;
    EffectHandle steer_effect[4];
    // Element 0 is the start; the rest the level's waypoint chain.
    std::vector<Vector3> path;
    std::uint32_t target_index = 0;
    std::int32_t direction = 1;

private:
    void read_chain(std::int32_t first_id);
    void step_path(float dt, bool ridden, float to_ball);
    void show_effects(const Vector3& hover, float lift, const float steer[4]);
};
