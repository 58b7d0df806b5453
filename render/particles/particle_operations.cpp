// The operations a particle system runs in the steps of its frame: births,
// motion and ageing, removal of the dead, upload and drawing.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backend/gpu/mesh.h"
#include "render/particles/particle_random.h"
#include "render/particles/particle_system.h"
#include "render/particles/sprite_reach.h"
#include "scene/matrix4.h"

namespace {

// v plus a uniform offset in [-s/2, s/2): one draw.
float random_spread(float value, float spread) {
    const float draw = float(particle_random().next() % 10000 - 5000);
    return value + draw * spread * 0.0001f;
}

// Each channel, alpha first, moved by up to half its variation byte either
// way; a channel that leaves 0..255 wraps around. Four draws.
std::uint32_t jitter_colour(std::uint32_t colour, std::uint32_t variation) {
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float draw = float(particle_random().next() % 10000 - 5000);
        const float spread = float((variation >> shift) & 0xFFu);
        const auto offset = static_cast<std::int32_t>(std::trunc(draw * spread * 0.0001f));
        const std::int32_t channel = std::int32_t((colour >> shift) & 0xFFu) + offset;
        result |= (std::uint32_t(channel) & 0xFFu) << shift;
    }
    return result;
}

// The low byte of a channel value. Values past a particle's death run below
// 0, and a value out of the integer range (or not a number) would be
// undefined to convert, so such values give 0.
std::uint32_t channel_bits(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return std::uint32_t(static_cast<std::int32_t>(value)) & 0xFFu;
}

std::uint32_t lerp_colour(std::uint32_t birth, std::uint32_t death, float t) {
    std::uint32_t result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float b = float((birth >> shift) & 0xFFu);
        const float d = float((death >> shift) & 0xFFu);
        result |= channel_bits(d + (b - d) * t) << shift;
    }
    return result;
}

// Measured from +Z (polar) and from +X towards +Y (azimuth). Two draws, azimuth first.
Vector3 birth_direction(const ParticleSystem& s) {
    const float a = random_spread(s.azimuth + s.azimuth_offset, s.azimuth_spread);
    const float b = random_spread(s.polar + s.polar_offset, s.polar_spread);
    const float sin_b = std::sin(b);
    return {std::cos(a) * sin_b, std::sin(a) * sin_b, std::cos(b)};
}

Vector3 scaled(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vector3 sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A particle born with no life left is at its end at once: t = 0.
float inverse_of_life(float life) { return life > 0.0f ? 1.0f / life : 0.0f; }

// A point sprite born at `at`, heading along `direction` (drawn already).
// The sixteen draws after the direction come in this order, which fixes
// which sparks a run shows.
void birth_point(const ParticleSystem& s, const Vector3& direction, const Vector3& at, Particle& p,
                 ParticleVertex& v) {
    p = Particle{};
    v = ParticleVertex{};
    p.velocity = scaled(direction, random_spread(s.speed, s.speed_spread));
    p.orbit_offset = scaled(s.orbit_axis, random_spread(s.orbit_radius, s.orbit_radius_spread));
    p.yaw_rate = random_spread(s.yaw_rate, s.yaw_rate_spread);
    p.roll_rate = random_spread(s.roll_rate, s.roll_rate_spread);
    p.pitch_rate = random_spread(s.pitch_rate, s.pitch_rate_spread);
    p.position = at;
    v.position = p.position;
    p.birth_colour = jitter_colour(s.birth_colour, s.birth_colour_variation);
    p.death_colour = jitter_colour(s.death_colour, s.death_colour_variation);
    v.colour = p.birth_colour;
    p.end_size = random_spread(s.end_size, s.end_size_spread);
    p.start_size = random_spread(s.start_size, s.start_size_spread);
    p.life = random_spread(s.life, s.life_spread);
    p.inverse_life = inverse_of_life(p.life);
}

// One frame's move: `step` is the frame time, scaled by the effect's speed.
void advance(Vector3& at, const Vector3& velocity, float step) {
    at.x += velocity.x * step;
    at.y += velocity.y * step;
    at.z += velocity.z * step;
}

// What one frame adds to every particle's velocity; the same for all of them.
Vector3 frame_gain(const ParticleSystem& s) {
    return scaled(sum(sum(s.acceleration, s.extra_acceleration), s.rotated_acceleration), s.dt);
}

// Speeds the particle up and sets its sprite's size and colour for where it
// is in its life: t is 1 at birth, 0 at death.
void age_point(Vector3 gain, float size_scale, float t, Particle& p, ParticleVertex& v) {
    p.velocity.x += gain.x;
    p.velocity.y += gain.y;
    p.velocity.z += gain.z;
    v.size = (p.end_size + (p.start_size - p.end_size) * t) * size_scale;
    v.colour = lerp_colour(p.birth_colour, p.death_colour, t);
}

gpu::Matrix device_matrix(const Matrix4& m) {
    gpu::Matrix out;
    std::memcpy(out.data(), m.m, sizeof m.m);
    return out;
}

}  // namespace

std::int32_t ParticleSystem::begin_births() {
    const std::int32_t first = count_;
    const std::int64_t wanted = std::int64_t(count_) + std::max(to_emit, 0);
    count_ = std::int32_t(std::min<std::int64_t>(wanted, max_particles_));
    return first;
}

void ParticleSystem::emit_points() {
    for (std::int32_t i = begin_births(); i < count_; ++i) {
        const Vector3 d = birth_direction(*this);
        birth_point(*this, d, sum(emit_offset, origin), particles[std::size_t(i)],
                    vertices[std::size_t(i)]);
    }
}

void ParticleSystem::emit_shell() {
    for (std::int32_t i = begin_births(); i < count_; ++i) {
        // On a sphere of the system's radius; the speed scales with it too.
        const Vector3 d = scaled(birth_direction(*this), radius);
        birth_point(*this, d, sum(sum(emit_offset, origin), d), particles[std::size_t(i)],
                    vertices[std::size_t(i)]);
    }
}

void ParticleSystem::emit_mesh() {
    for (std::int32_t i = begin_births(); i < count_; ++i) {
        Particle& p = particles[std::size_t(i)];
        p = Particle{};
        vertices[std::size_t(i)] = ParticleVertex{};
        const Vector3 d = birth_direction(*this);
        p.velocity = scaled(d, random_spread(speed, speed_spread));
        p.position = sum(emit_offset, origin);
        p.life = random_spread(life, life_spread);
        p.inverse_life = inverse_of_life(p.life);
    }
}

void ParticleSystem::integrate_points() {
    const Vector3 gain = frame_gain(*this);
    const float step = speed_scale * dt;
    for (std::int32_t i = 0; i < count_; ++i) {
        Particle& p = particles[std::size_t(i)];
        ParticleVertex& v = vertices[std::size_t(i)];
        // Only the vertex moves: the particle keeps its birth point.
        advance(v.position, p.velocity, step);
        p.life -= dt;
        age_point(gain, size_scale, p.life * p.inverse_life, p, v);
    }
}

void ParticleSystem::integrate_orbit() {
    const Vector3 gain = frame_gain(*this);
    const float step = speed_scale * dt;
    for (std::int32_t i = 0; i < count_; ++i) {
        Particle& p = particles[std::size_t(i)];
        ParticleVertex& v = vertices[std::size_t(i)];
        advance(p.position, p.velocity, step);
        p.life -= dt;
        p.pitch += p.pitch_rate * dt;
        p.roll += p.roll_rate * dt;
        p.yaw += p.yaw_rate * dt;
        Matrix4 tumble;
        matrix4_rotation_yaw_pitch_roll(&tumble, p.yaw, p.pitch, p.roll);
        v.position = sum(p.position, vector3_transform_normal(p.orbit_offset, &tumble));
        age_point(gain, size_scale, p.life * p.inverse_life, p, v);
    }
}

void ParticleSystem::integrate_meshes() {
    for (std::int32_t i = 0; i < count_; ++i) {
        Particle& p = particles[std::size_t(i)];
        p.position = sum(p.position, scaled(p.velocity, dt));
        p.life -= dt;
        p.velocity = sum(p.velocity, scaled(acceleration, dt));
    }
}

void ParticleSystem::remove_dead_records() {
    std::int32_t i = 0;
    while (i < count_) {
        if (particles[std::size_t(i)].life <= 0.0f) {
            // The last live one fills the hole, and the slot is looked at again.
            particles[std::size_t(i)] = particles[std::size_t(count_ - 1)];
            vertices[std::size_t(i)] = vertices[std::size_t(count_ - 1)];
            --count_;
        } else {
            ++i;
        }
    }
}

// The three removers differ only in the record size of the vertex array they
// were written for; the arrays here always hold whole records.
void ParticleSystem::remove_dead() { remove_dead_records(); }
void ParticleSystem::remove_dead_bytes() { remove_dead_records(); }
void ParticleSystem::remove_dead_words() { remove_dead_records(); }

void ParticleSystem::upload() {
    if (!vertex_buffer) return;
    bound_points();
    const std::uint32_t bytes = std::uint32_t(max_particles_) * sizeof(ParticleVertex);
    void* target = vertex_buffer->lock(0, bytes, gpu::LOCK_DISCARD);
    if (target == nullptr) return;
    std::memcpy(target, vertices.data(), std::size_t(count_) * sizeof(ParticleVertex));
    vertex_buffer->unlock();
}

void ParticleSystem::bound_points() {
    points_radius = -1.0f;
    gpu::Vector3 lo, hi;
    if (count_ <= 0 || !gpu::compute_bounding_box(vertices.data(), std::uint32_t(count_),
                                                  sizeof(ParticleVertex), lo, hi))
        return;
    const Vector3 low(lo.x, lo.y, lo.z), high(hi.x, hi.y, hi.z);
    points_centre = vector3_mul_scalar(vector3_add(low, high), 0.5f);
    // Half the box's diagonal, a hair over for the rounding of the sum.
    points_radius = 0.5f * vector3_length(vector3_sub(high, low)) * 1.0001f + 1e-5f;
}

namespace {

void set_stage_and_blend(gpu::Device& device, const ParticleSystem& system) {
    using gpu::TextureStageState;
    device.set_texture_stage_state(0, TextureStageState::COLORARG1, system.colour_arg1);
    device.set_texture_stage_state(0, TextureStageState::COLORARG2, system.colour_arg2);
    device.set_texture_stage_state(0, TextureStageState::COLOROP, system.colour_op);
    device.set_texture_stage_state(0, TextureStageState::ALPHAARG1, system.alpha_arg1);
    device.set_texture_stage_state(0, TextureStageState::ALPHAARG2, system.alpha_arg2);
    device.set_texture_stage_state(0, TextureStageState::ALPHAOP, system.alpha_op);
    device.set_render_state(gpu::RenderState::SRCBLEND, system.src_blend);
    device.set_render_state(gpu::RenderState::DESTBLEND, system.dest_blend);
}

}  // namespace

void ParticleSystem::render_points() {
    // Without a buffer there is nothing uploaded to draw.
    if (count_ == 0 || device == nullptr || !vertex_buffer) return;
    Matrix4 spin;
    matrix4_rotation_yaw_pitch_roll(&spin, rotation.x, rotation.z, rotation.y);
    Matrix4 world;
    matrix4_multiply(&world, &spin, &transform);
    device->set_render_state(gpu::RenderState::ZENABLE, 1);
    set_stage_and_blend(*device, *this);
    device->set_texture(0, texture.get());
    device->set_stream_source(vertex_buffer.get(), 0, sizeof(ParticleVertex));
    device->set_vertex_declaration(vertex_declaration.get());
    device->set_transform(gpu::TransformType::WORLD, device_matrix(world));
    // The states above are set either way, so that what the pass leaves on
    // the device does not depend on which systems were seen.
    if (reach != nullptr && points_radius >= 0.0f &&
        !reach->may_show(vector3_transform_coord(points_centre, &world),
                         points_radius * matrix4_max_axis_scale(&world)))
        return;
    device->draw_primitive(gpu::PrimitiveType::POINTLIST, 0, std::uint32_t(count_));
}

void ParticleSystem::render_meshes() {
    // A model that did not load leaves the system undrawn.
    if (count_ == 0 || device == nullptr || !model.mesh) return;
    device->set_render_state(gpu::RenderState::ZENABLE, 1);
    device->set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
    set_stage_and_blend(*device, *this);
    for (std::int32_t i = 0; i < count_; ++i) {
        const Particle& p = particles[std::size_t(i)];
        const Vector3 at = sum(p.position, position);
        Matrix4 place;
        matrix4_translation(&place, at.x, at.y, at.z);
        Matrix4 turn;
        matrix4_rotation_yaw_pitch_roll(&turn, p.yaw + rotation.x, p.pitch + rotation.z,
                                        p.roll + rotation.y);
        Matrix4 world;
        matrix4_multiply(&world, &turn, &place);
        device->set_transform(gpu::TransformType::WORLD, device_matrix(world));
        device->set_texture(0, texture.get());
        for (std::uint32_t subset = 0; subset < model.material_count; ++subset) {
            model.mesh->draw_subset(*device, subset);
        }
    }
    device->set_render_state(gpu::RenderState::ZWRITEENABLE, 0);
}
