#pragma once
// The plain description of one emitter of a particle effect, and the numbers
// it selects its operations, record layouts and drawing by.

#include <cstdint>
#include <string>

#include "scene/vector3.h"

// Indices into a particle system's table of operations; every index not
// named here (and any index outside the table) does nothing.
constexpr std::int32_t OP_NONE = 0;
constexpr std::int32_t OP_EMIT_POINTS = 1;
constexpr std::int32_t OP_EMIT_SHELL = 2;
constexpr std::int32_t OP_EMIT_MESH = 5;
constexpr std::int32_t OP_INTEGRATE_POINTS = 7;
constexpr std::int32_t OP_INTEGRATE_ORBIT = 8;
constexpr std::int32_t OP_INTEGRATE_MESHES = 10;
constexpr std::int32_t OP_REMOVE_DEAD = 11;
constexpr std::int32_t OP_REMOVE_DEAD_BYTES = 13;
constexpr std::int32_t OP_REMOVE_DEAD_WORDS = 15;
constexpr std::int32_t OP_UPLOAD = 17;
constexpr std::int32_t OP_RENDER_POINTS = 20;
constexpr std::int32_t OP_RENDER_MESHES = 22;
constexpr std::int32_t PARTICLE_OP_COUNT = 23;

// What the particle and vertex arrays hold.
constexpr std::int32_t LAYOUT_PARTICLE = 0;
constexpr std::int32_t LAYOUT_PARTICLE_BYTE = 1;
constexpr std::int32_t LAYOUT_VERTEX = 2;
constexpr std::int32_t LAYOUT_VERTEX_BYTE = 3;
constexpr std::int32_t LAYOUT_VERTEX_WORD = 4;

constexpr std::int32_t RENDER_KIND_POINTS = 0;  // point sprites from a vertex buffer
constexpr std::int32_t RENDER_KIND_NONE = 1;    // neither vertex buffer nor model
constexpr std::int32_t RENDER_KIND_MESH = 2;    // one model per particle

// Angles in radians, times in seconds, colours ARGB words (alpha in the top
// byte). A spread s of a value v gives v plus a uniform offset in [-s/2, s/2).
struct EmitterDesc {
    std::int32_t integrate_op = 0;
    std::int32_t emit_op = 0;
    std::int32_t upload_op = 0;
    std::int32_t remove_op = 0;
    std::int32_t render_op = 0;
    std::int32_t particle_layout = 0;
    std::int32_t vertex_layout = 0;
    std::int32_t max_particles = 0;
    std::int32_t rate = 0;  // per second; 0 none; -1 one single particle
    std::uint32_t birth_colour = 0;
    std::uint32_t death_colour = 0;
    std::uint32_t birth_colour_variation = 0;  // per channel: spread of that channel
    std::uint32_t death_colour_variation = 0;
    std::int32_t render_kind = 0;
    std::uint32_t colour_arg1 = 0;  // texture stage 0 combiner values
    std::uint32_t colour_arg2 = 0;
    std::uint32_t colour_op = 0;
    std::int32_t texture_index = 0;
    std::uint32_t alpha_arg1 = 0;
    std::uint32_t alpha_arg2 = 0;
    std::uint32_t alpha_op = 0;
    std::uint32_t src_blend = 0;
    std::uint32_t dest_blend = 0;
    Vector3 emit_offset;
    Vector3 origin;    // taken from the effect's parameters when applied
    Vector3 position;  // likewise
    Vector3 orbit_axis;
    Vector3 acceleration;
    float azimuth = 0.0f;
    float polar = 0.0f;
    float azimuth_rate = 0.0f;
    float polar_rate = 0.0f;
    float radius = 0.0f;
    float polar_spread = 0.0f;
    float azimuth_spread = 0.0f;
    float polar_offset = 0.0f;
    float azimuth_offset = 0.0f;
    float speed = 0.0f;
    float speed_spread = 0.0f;
    float life = 0.0f;
    float life_spread = 0.0f;
    Vector3 rotation;  // x yaw, y roll, z pitch
    Vector3 rotation_rate;
    float end_size = 0.0f;
    float end_size_spread = 0.0f;
    float start_size = 0.0f;
    float start_size_spread = 0.0f;
    float orbit_radius = 0.0f;
    float orbit_radius_spread = 0.0f;
    float yaw_rate = 0.0f;
    float pitch_rate = 0.0f;
    float roll_rate = 0.0f;
    float yaw_rate_spread = 0.0f;
    float pitch_rate_spread = 0.0f;
    float roll_rate_spread = 0.0f;
    std::string mesh_file;
};

// A point-sprite emitter with the given integrate and emit steps that removes
// its dead, uploads and draws from its vertex buffer; every other value zero.
inline EmitterDesc point_emitter(std::int32_t integrate_op, std::int32_t emit_op) {
    EmitterDesc d;
    d.integrate_op = integrate_op;
    d.emit_op = emit_op;
    d.upload_op = OP_UPLOAD;
    d.remove_op = OP_REMOVE_DEAD;
    d.render_op = OP_RENDER_POINTS;
    d.particle_layout = LAYOUT_PARTICLE;
    d.vertex_layout = LAYOUT_VERTEX;
    d.render_kind = RENDER_KIND_POINTS;
    return d;
}
