#pragma once
// The records a particle system keeps per particle: the simulated particle
// and the point-sprite vertex that is uploaded as it stands.

#include <cstdint>

#include "scene/vector3.h"

struct Particle {
    Vector3 position;  // effect space; for meshes the offset from the effect position
    Vector3 velocity;
    Vector3 orbit_offset;
    float life = 0.0f;  // dead at 0 or below
    float inverse_life = 0.0f;
    float pitch = 0.0f;
    float pitch_rate = 0.0f;
    float yaw = 0.0f;
    float yaw_rate = 0.0f;
    float roll = 0.0f;
    float roll_rate = 0.0f;
    float start_size = 0.0f;
    float end_size = 0.0f;
    std::uint32_t birth_colour = 0;
    std::uint32_t death_colour = 0;
};

// The hardware vertex: position, point size, ARGB colour; 20 bytes.
struct ParticleVertex {
    Vector3 position;
    float size = 0.0f;
    std::uint32_t colour = 0;
};

static_assert(sizeof(ParticleVertex) == 20, "the point-sprite buffer is read with a stride of 20");
