#pragma once
// What a level file holds besides objects: the paths of hover platforms, the
// chains ropes and sails hang on, and the places the ball starts from.

#include <cstdint>
#include <vector>

#include "scene/vector3.h"

// Type ids of the ball kinds, as spawn points name them.
constexpr std::uint32_t BALL_AIR = 28;
constexpr std::uint32_t BALL_MARBLE = 79;
constexpr std::uint32_t BALL_METAL = 85;
constexpr std::uint32_t BALL_POWER = 98;

struct Waypoint {
    Vector3 pos;
    std::uint32_t next_waypoint_id = 0;
};

struct FitPoint {
    std::uint32_t next_fitpoint_id = 0;
    std::uint32_t attached_to_id = 0;  // the object a rope end is fixed to; 0 for cloth
    Vector3 pos;
};

// Fields a level file leaves out keep these values: not the first spawn
// point, no checkpoint, and no default ball (0), which the ball reads as
// "choose your own".
struct SpawnPoint {
    std::uint8_t first_spawnpoint = 0;
    float view_yaw = 0.0f;
    Vector3 pos;
    std::uint32_t checkpoint_id = 0;
    std::uint32_t default_ball = 0;
    std::vector<std::uint32_t> allowed_balls;
};
