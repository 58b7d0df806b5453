#pragma once
// The controller that steers the ball: it reads the mouse, the joystick and
// the arrow keys, turns them into a torque that rolls the ball and a force
// that pushes it, both relative to the active camera's heading, and takes
// away the part of the input that would make a fast ball faster.

#include <cstdint>

#include "scene/camera_controller.h"

class Player;

// How each ball kind answers the input.
struct BallControl {
    std::uint32_t type_id;
    float max_speed;          // above this speed the input along the travel is cut
    float input_limit;        // one arrow key's input; the bound of each input axis
    float mouse_sensitivity;  // input per mouse count
    float force_coefficient;  // force per unit of input
};

// Looked up in the order marble, metal, air, power; the last row, which
// moves nothing, answers any other type.
inline constexpr BallControl ball_control_table[5] = {
    {98, 2.4f, 0.17f, 0.02f, 3.2f},   // power ball
    {28, 2.0f, 0.15f, 0.002f, 1.0f},  // air ball
    {85, 2.0f, 2.3f, 0.02f, 1.2f},    // metal ball: the game's own 2.3, not 0.23
    {79, 2.2f, 0.21f, 0.02f, 2.9f},   // marble ball
    {0, 3.0f, 0.0f, 0.0f, 0.0f},      // anything else
};

const BallControl& ball_control_for(std::uint32_t type_id);

class PlayerController : public CameraController {
public:
    // Keeps nothing: the ball is handed in on every step.
    std::uint32_t set_target(EngineObject*) override { return RESULT_OK; }
    // As a camera's controller it moves nothing.
    void update(float, Camera*, bool) override {}
    void set_view(const Vector3*, const Vector3*, float) override {}

    // One steering step for the ball; nothing is read or pushed unless
    // active. Without a published camera there is no heading to steer by,
    // so nothing is pushed.
    void update(float dt, Player* owner, bool active);
};
