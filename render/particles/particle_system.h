#pragma once
// One emitter of a particle effect, animated and drawn: set up once from its
// description, then updated and drawn every frame by the effect manager.
// The description picks five operations (emit, integrate, remove, upload,
// render) by index from a table every system carries.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/gpu/device.h"
#include "render/particles/emitter_desc.h"
#include "render/particles/particle_records.h"
#include "render/particles/particle_resources.h"
#include "scene/effect_params.h"
#include "scene/matrix4.h"

class ParticleSystem;
class SpriteReach;
using ParticleOperation = void (ParticleSystem::*)();

class ParticleSystemBase {
public:
    virtual ~ParticleSystemBase();
    virtual std::int32_t count() const = 0;
    virtual std::int32_t max_particles() const = 0;
    virtual void update(EffectParams* params) = 0;
    virtual void render() = 0;
    virtual bool set_texture(std::int32_t index) = 0;
    virtual void refresh_size_scale() = 0;
    virtual void integrate_points() = 0;
    virtual void emit_points() = 0;
    virtual void clear() = 0;
    virtual void remove_dead() = 0;
    virtual void remove_dead_bytes() = 0;
    virtual void remove_dead_words() = 0;
    virtual void upload() = 0;
    virtual void get_operation(std::int32_t index, ParticleOperation* out) = 0;
    virtual void set_emission(std::int32_t rate) = 0;
    virtual void set_layouts(std::int32_t max, std::int32_t particle_layout,
                             std::int32_t vertex_layout) = 0;
};

// The particle textures by index; any other index leaves a system untextured.
constexpr std::int32_t PARTICLE_TEXTURE_COUNT = 11;
extern const char* const PARTICLE_TEXTURE_FOLDER;
extern const char* const PARTICLE_TEXTURE_FILES[PARTICLE_TEXTURE_COUNT];

class ParticleSystem : public ParticleSystemBase {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem() override;

    // Keeps the description's address (the owning effect's copy). Textures
    // and models come from `resources`; without a device or resources the
    // system simulates but draws nothing.
    void setup(EmitterDesc* desc, gpu::Device* device, ParticleResources* resources);
    void set_vertex_declaration(gpu::VertexDeclaration* declaration);
    // Lets go of the device and everything made on it or for it; the system
    // goes on simulating but draws nothing.
    void detach_device();

    std::int32_t count() const override { return count_; }
    std::int32_t max_particles() const override { return max_particles_; }
    void update(EffectParams* params) override;
    void render() override;
    bool set_texture(std::int32_t index) override;
    void refresh_size_scale() override { size_scale = distance_factor; }
    void integrate_points() override;
    void emit_points() override;
    void clear() override { count_ = 0; }
    void remove_dead() override;
    void remove_dead_bytes() override;
    void remove_dead_words() override;
    void upload() override;
    void get_operation(std::int32_t index, ParticleOperation* out) override;
    void set_emission(std::int32_t rate) override;
    void set_layouts(std::int32_t max, std::int32_t particle_layout,
                     std::int32_t vertex_layout) override;

    void emit_shell();
    void emit_mesh();
    void integrate_orbit();
    void integrate_meshes();
    void render_points();
    void render_meshes();
    // The sphere around the points about to be uploaded.
    void bound_points();

    // The commands of an effect.
    void start();
    void stop_and_clear();

    const Particle& particle(std::int32_t i) const { return particles[std::size_t(i)]; }
    const ParticleVertex& vertex(std::int32_t i) const { return vertices[std::size_t(i)]; }

    std::int32_t to_emit = 0;
    std::uint32_t birth_colour = 0, death_colour = 0;
    std::uint32_t birth_colour_variation = 0, death_colour_variation = 0;
    std::int32_t render_kind = RENDER_KIND_POINTS;
    std::uint32_t colour_arg1 = 0, colour_arg2 = 0, colour_op = 0;
    std::uint32_t alpha_arg1 = 0, alpha_arg2 = 0, alpha_op = 0;
    std::uint32_t src_blend = 0, dest_blend = 0;
    std::int32_t rate = 0;
    std::int32_t texture_index = 0;
    Vector3 emit_offset, origin, orbit_axis, position, acceleration;
    Vector3 extra_acceleration;    // from the effect's acceleration
    Vector3 rotated_acceleration;  // the effect's local acceleration, turned by the transform
    float interval = 0.0f;         // seconds between births; -1 for a single particle
    float azimuth = 0.0f, polar = 0.0f, azimuth_rate = 0.0f, polar_rate = 0.0f;
    float radius = 0.0f;
    float azimuth_spread = 0.0f, polar_spread = 0.0f, azimuth_offset = 0.0f, polar_offset = 0.0f;
    float speed = 0.0f, speed_spread = 0.0f, speed_scale = 0.0f;
    float life = 0.0f, life_spread = 0.0f;
    Vector3 rotation, rotation_rate;
    float start_size = 0.0f, start_size_spread = 0.0f, end_size = 0.0f, end_size_spread = 0.0f;
    float orbit_radius = 0.0f, orbit_radius_spread = 0.0f;
    float yaw_rate = 0.0f, pitch_rate = 0.0f, roll_rate = 0.0f;
    float yaw_rate_spread = 0.0f, pitch_rate_spread = 0.0f, roll_rate_spread = 0.0f;
    float size_scale = 0.0f;
    float distance_factor = 0.0f;  // 0 until the effect's first apply: sprites of size 0
    std::string mesh_file;
    std::int32_t particle_layout = -1, vertex_layout = -1;

    ParticleOperation emit = nullptr, integrate = nullptr, remove = nullptr;
    ParticleOperation upload_step = nullptr, render_step = nullptr;

    EmitterDesc* desc = nullptr;  // not owned: the effect's copy
    float emission_timer = 0.0f;
    float dt = 0.0f;
    Matrix4 transform;  // identity until the first apply

    gpu::Device* device = nullptr;
    // Set by the manager for its pass: the points of a system that cannot
    // reach the screen are not drawn.
    const SpriteReach* reach = nullptr;
    // A sphere around the points last uploaded, in the system's own space;
    // a radius below 0 before the first upload.
    Vector3 points_centre;
    float points_radius = -1.0f;
    gpu::Ref<gpu::Texture> texture;
    gpu::Ref<gpu::VertexBuffer> vertex_buffer;
    gpu::Ref<gpu::VertexDeclaration> vertex_declaration;  // the manager's
    ParticleModel model;

private:
    // Births common to the three emitters: the range of new indices.
    std::int32_t begin_births();
    void remove_dead_records();

    std::int32_t count_ = 0;
    std::int32_t max_particles_ = 0;
    std::array<ParticleOperation, PARTICLE_OP_COUNT> operations{};
    ParticleResources* resources = nullptr;
    // Whatever the layout numbers say, both arrays hold whole records, so no
    // combination of operations and layouts reads or writes past them.
    std::vector<Particle> particles;
    std::vector<ParticleVertex> vertices;
};
