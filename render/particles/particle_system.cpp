/*
 * Implements an emitter whose frame work runs through member-function pointers. The constructor
 * fills a table of operations, and setup copies the description's fields and picks five entries
 * from that table by index. Each update then runs emit, integrate, remove and upload in that
 * order, and render runs the render entry. Births are counted into to_emit by a timer that falls
 * by the frame time and is refilled one interval per birth. Textures and models need both a device
 * and resources, and the point buffer needs a device; without them the particles still simulate.
 */
#include "render/particles/particle_system.h"

#include <algorithm>
#include <cmath>

ParticleSystemBase::~ParticleSystemBase() = default;

// set_texture joins this folder with one of the file names below; a texture index is a position in
// that list.
const char* const PARTICLE_TEXTURE_FOLDER = "data\\levels\\skyworld\\textures\\particle\\";
const char* const PARTICLE_TEXTURE_FILES[PARTICLE_TEXTURE_COUNT] = {
    "metalball_hologram_blue.bmp",
    "torch.tga",
    "airball_hologram_pink.bmp",
    "marbleball_hologram_yellow.bmp",
    "powerball_hologram_green.bmp",
    "water.tga",
    "soup_bubble.bmp",
    "f24.BMP",
    "spark.bmp",
    "f17.BMP",
    "dust_zoom.jpg",
};

namespace {

// The hardware point-sprite buffer: write-only, points, dynamic.
constexpr std::uint32_t POINT_BUFFER_USAGE =
    gpu::USAGE_WRITEONLY | gpu::USAGE_POINTS | gpu::USAGE_DYNAMIC;

}  // namespace

// Each slot holds a member of this class; the description's operation indices are positions in
// this table, read by get_operation during setup.
ParticleSystem::ParticleSystem() {
    matrix4_identity(&transform);
    operations[OP_EMIT_POINTS] = &ParticleSystem::emit_points;
    operations[OP_EMIT_SHELL] = &ParticleSystem::emit_shell;
    operations[OP_EMIT_MESH] = &ParticleSystem::emit_mesh;
    operations[OP_INTEGRATE_POINTS] = &ParticleSystem::integrate_points;
    operations[OP_INTEGRATE_ORBIT] = &ParticleSystem::integrate_orbit;
    operations[OP_INTEGRATE_MESHES] = &ParticleSystem::integrate_meshes;
    operations[OP_REMOVE_DEAD] = &ParticleSystem::remove_dead;
    operations[OP_REMOVE_DEAD_BYTES] = &ParticleSystem::remove_dead_bytes;
    operations[OP_REMOVE_DEAD_WORDS] = &ParticleSystem::remove_dead_words;
    operations[OP_UPLOAD] = &ParticleSystem::upload;
    operations[OP_RENDER_POINTS] = &ParticleSystem::render_points;
    operations[OP_RENDER_MESHES] = &ParticleSystem::render_meshes;
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::setup(EmitterDesc* description, gpu::Device* device_,
                           ParticleResources* resources_) {
    if (description == nullptr) return;
    desc = description;
    resources = resources_;
    // This value is provisional: set_layouts below overwrites it with the capacity the arrays
    // actually hold.
    max_particles_ = description->max_particles;
    birth_colour = description->birth_colour;
    death_colour = description->death_colour;
    birth_colour_variation = description->birth_colour_variation;
    death_colour_variation = description->death_colour_variation;
    render_kind = description->render_kind;
    colour_arg1 = description->colour_arg1;
    colour_arg2 = description->colour_arg2;
    colour_op = description->colour_op;
    alpha_arg1 = description->alpha_arg1;
    alpha_arg2 = description->alpha_arg2;
    alpha_op = description->alpha_op;
    src_blend = description->src_blend;
    dest_blend = description->dest_blend;
    emit_offset = description->emit_offset;
    origin = description->origin;
    position = description->position;
    orbit_axis = description->orbit_axis;
    acceleration = description->acceleration;
    azimuth = description->azimuth;
    polar = description->polar;
    azimuth_rate = description->azimuth_rate;
    polar_rate = description->polar_rate;
    radius = description->radius;
    polar_spread = description->polar_spread;
    azimuth_spread = description->azimuth_spread;
    polar_offset = description->polar_offset;
    azimuth_offset = description->azimuth_offset;
    speed = description->speed;
    speed_spread = description->speed_spread;
    life = description->life;
    life_spread = description->life_spread;
    rotation = description->rotation;
    rotation_rate = description->rotation_rate;
    end_size = description->end_size;
    end_size_spread = description->end_size_spread;
    start_size = description->start_size;
    start_size_spread = description->start_size_spread;
    orbit_radius = description->orbit_radius;
    orbit_radius_spread = description->orbit_radius_spread;
    yaw_rate = description->yaw_rate;
    pitch_rate = description->pitch_rate;
    roll_rate = description->roll_rate;
    yaw_rate_spread = description->yaw_rate_spread;
    pitch_rate_spread = description->pitch_rate_spread;
    roll_rate_spread = description->roll_rate_spread;
    mesh_file = description->mesh_file;
    speed_scale = 1.0f;
    count_ = 0;

    // An index outside the table leaves the step null, and update and render then skip it.
    get_operation(description->remove_op, &remove);
    get_operation(description->upload_op, &upload_step);
    get_operation(description->emit_op, &emit);
    get_operation(description->integrate_op, &integrate);
    get_operation(description->render_op, &render_step);

    // Rate -1 marks a single-particle emitter; set_emission turns every negative rate into it.
    set_emission(description->rate);
    set_layouts(description->max_particles, description->particle_layout,
                description->vertex_layout);
    // The device must be stored before set_texture, which loads nothing unless both it and the
    // resources are set.
    device = device_;
    set_texture(description->texture_index);

    switch (render_kind) {
        case RENDER_KIND_POINTS:
            // The buffer is sized from the clamped capacity at one 20-byte vertex per particle, so
            // 100 particles give 2000 bytes; with no device or a capacity of 0 it stays null.
            if (device != nullptr && max_particles_ > 0) {
                vertex_buffer = device->create_vertex_buffer(
                    std::uint32_t(max_particles_) * sizeof(ParticleVertex), POINT_BUFFER_USAGE, 0,
                    gpu::Pool::DEFAULT);
            }
            // A single-particle emitter gets its one birth here, and rate -1 then keeps update
            // from scheduling more.
            if (description->rate == -1) {
                to_emit = 1;
                emit_points();
                set_emission(-1);
            }
            break;
        case RENDER_KIND_NONE:
            if (description->rate == -1) {
                to_emit = 1;
                set_emission(-1);
            }
            break;
        case RENDER_KIND_MESH:
            // The model is fetched before emit_mesh runs; with no resources it stays empty.
            if (resources != nullptr) model = resources->get_model(mesh_file);
            if (description->rate == -1) {
                to_emit = 1;
                emit_mesh();
                set_emission(-1);
            }
            break;
        default:
            break;
    }
}

void ParticleSystem::set_vertex_declaration(gpu::VertexDeclaration* declaration) {
    vertex_declaration = gpu::Ref<gpu::VertexDeclaration>::share(declaration);
}

// Because resources are cleared too, a later set_texture loads nothing until setup runs again.
void ParticleSystem::detach_device() {
    device = nullptr;
    resources = nullptr;
    texture = nullptr;
    vertex_buffer = nullptr;
    vertex_declaration = nullptr;
    // A model keeps its copy on the device it was first drawn on.
    model = ParticleModel{};
}

void ParticleSystem::update(EffectParams* params) {
    if (params == nullptr) return;
    // A frame time that is no number would poison every particle for good.
    dt = std::isfinite(params->dt) ? params->dt : 0.0f;
    // This is recomputed every frame, so a changed transform takes effect on the next update.
    rotated_acceleration = vector3_transform_normal(params->local_acceleration, &transform);

    to_emit = 0;
    emission_timer -= dt;
    refresh_size_scale();

    // A stopped emitter holds the timer at 0, so once a positive rate is restored, the first
    // update gives at least one birth.
    if (rate == 0) {
        emission_timer = 0.0f;
    } else if (rate > 0) {
        // For example, rate 30 gives an interval of 0.0333; with the timer at 0.01 and dt 0.1, the
        // timer drops to -0.09, then climbs to -0.0567, -0.0233 and 0.01, so to_emit is 3.
        while (emission_timer <= 0.0f) {
            emission_timer += interval;
            ++to_emit;
            if (to_emit >= max_particles_) {
                // Births past the capacity are dropped anyway; skip the rest
                // of the count at once so a long frame cannot spin here.
                if (emission_timer <= 0.0f) {
                    // For example, with capacity 2 the second birth leaves -0.0233; ceil(0.0233 /
                    // 0.0333) = 1 interval is added, which leaves 0.01.
                    emission_timer += std::ceil(-emission_timer / interval) * interval;
                    if (emission_timer <= 0.0f) emission_timer = interval;
                }
                break;
            }
        }
    }

    azimuth += azimuth_rate * dt;
    polar += polar_rate * dt;
    rotation.x += rotation_rate.x * dt;
    rotation.y += rotation_rate.y * dt;
    rotation.z += rotation_rate.z * dt;

    if (emit != nullptr) (this->*emit)();
    if (integrate != nullptr) (this->*integrate)();
    if (remove != nullptr) (this->*remove)();
    if (upload_step != nullptr) (this->*upload_step)();
}

void ParticleSystem::render() {
    if (render_step != nullptr) (this->*render_step)();
}

// The texture is cleared first, so an index outside 0 .. PARTICLE_TEXTURE_COUNT - 1, or a missing
// device or resources, leaves the system untextured; the index is kept either way.
bool ParticleSystem::set_texture(std::int32_t index) {
    texture_index = index;
    texture = nullptr;
    if (index >= 0 && index < PARTICLE_TEXTURE_COUNT && resources != nullptr && device != nullptr) {
        texture = resources->load_texture(
            device, std::string(PARTICLE_TEXTURE_FOLDER) + PARTICLE_TEXTURE_FILES[index]);
    }
    return true;
}

void ParticleSystem::get_operation(std::int32_t index, ParticleOperation* out) {
    if (out == nullptr) return;
    // An index outside the table selects nothing rather than reading past it.
    *out = (index >= 0 && index < PARTICLE_OP_COUNT) ? operations[std::size_t(index)] : nullptr;
}

// For example, rate 20 gives an interval of 0.05 seconds; 0 stops births, and any negative rate
// becomes the single-particle marker -1 with interval -1.
void ParticleSystem::set_emission(std::int32_t new_rate) {
    if (new_rate > 0) {
        rate = new_rate;
        interval = 1.0f / float(new_rate);
    } else if (new_rate == 0) {
        rate = 0;
        interval = 0.0f;
    } else {
        rate = -1;
        interval = -1.0f;
    }
}

void ParticleSystem::set_layouts(std::int32_t max, std::int32_t particle_layout_,
                                 std::int32_t vertex_layout_) {
    const std::size_t records = max > 0 ? std::size_t(max) : 0;
    // Only a recognised layout replaces an array; an unknown one keeps the previous array. On a
    // first setup that array is empty, so max 100 with an unknown particle layout gives held 0 and
    // a capacity of 0.
    if (particle_layout_ == LAYOUT_PARTICLE || particle_layout_ == LAYOUT_PARTICLE_BYTE) {
        particle_layout = particle_layout_;
        particles.assign(records, Particle{});
    }
    if (vertex_layout_ == LAYOUT_VERTEX || vertex_layout_ == LAYOUT_VERTEX_BYTE ||
        vertex_layout_ == LAYOUT_VERTEX_WORD) {
        vertex_layout = vertex_layout_;
        vertices.assign(records, ParticleVertex{});
    }
    // The capacity never exceeds what the arrays hold.
    const std::int32_t held = std::int32_t(std::min(particles.size(), vertices.size()));
    max_particles_ = std::min(max > 0 ? max : 0, held);
    if (count_ > max_particles_) count_ = max_particles_;
}

void ParticleSystem::start() {
    if (desc == nullptr) return;
    if (desc->rate == -1) {
        // The single particle is still in slot 0: it simply becomes live again.
        count_ = std::min<std::int32_t>(1, max_particles_);
    } else {
        // This restores the description's rate after stop_and_clear set it to 0.
        set_emission(desc->rate);
    }
}

// The system is emptied first, then rate 0 makes update pin the timer and schedule no births until
// start.
void ParticleSystem::stop_and_clear() {
    clear();
    set_emission(0);
}
