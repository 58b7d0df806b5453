#pragma once
// The parameter block of one particle effect: actors fetch it from their
// particle part, change what they drive and hand it back.

#include <cstdint>

#include "scene/matrix4.h"

constexpr std::uint32_t EFFECT_COMMAND_NONE = 0;
constexpr std::uint32_t EFFECT_COMMAND_START = 1;  // emit at the described rate
constexpr std::uint32_t EFFECT_COMMAND_CLEAR = 2;  // drop every particle and stop
constexpr std::uint32_t EFFECT_COMMAND_STOP = 3;   // stop emitting

struct EffectParams {
    Vector3 origin;
    Vector3 position;
    Vector3 acceleration;
    Vector3 local_acceleration;  // turned by the transform
    float dt = 0.0f;
    float speed_scale = 1.0f;
    float emit_radius = 0.0f;
    Matrix4 transform;                            // zero matrix until an actor sets it
    std::uint32_t command = EFFECT_COMMAND_NONE;  // one-shot, cleared when applied
};
