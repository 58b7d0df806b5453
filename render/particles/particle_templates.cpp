// The built-in particle effect templates: every effect the game asks for by
// name. Angles are written in degrees and stored in radians.

#include <memory>
#include <numbers>

#include "backend/gpu/types.h"
#include "render/particles/particle_effect.h"
#include "render/particles/particle_effect_library.h"
#include "render/particles/particle_effect_manager.h"

namespace {

// Multiplies in double and narrows to float at the end, e.g. deg(90) = 1.5708f and deg(-270) =
// -4.7124f.
float deg(double degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); }

// Keeps only v's direction and gives it length `scale`, e.g. {0, 10, 3.75} has length 10.68, so
// with 0.5 it becomes about {0, 0.468, 0.176}.
Vector3 normalised_times(Vector3 v, float scale) {
    return vector3_mul_scalar(vector3_normalize(v), scale);
}

using gpu::BLEND_DESTCOLOR, gpu::BLEND_ONE, gpu::BLEND_SRCALPHA, gpu::BLEND_SRCCOLOR;
using gpu::TA_DIFFUSE, gpu::TA_TEXTURE;
using gpu::TOP_MODULATE, gpu::TOP_MODULATE2X, gpu::TOP_SELECTARG1;

// How an emitter's particles look: texture stage 0 takes colour and alpha
// from the texture with these two ops, then the blend lays them on the frame.
struct Look {
    // Copied field by field into an EmitterDesc by set_look.
    std::uint32_t colour_op, alpha_op, src_blend, dest_blend;
};

// Texture times particle colour, added by its alpha: smoke, flames, sparks.
constexpr Look ADDED = {TOP_MODULATE, TOP_MODULATE, BLEND_SRCALPHA, BLEND_ONE};
// Twice as bright, added by its colour: dust and the brightest steering jet.
constexpr Look GLOWING = {TOP_MODULATE2X, TOP_MODULATE, BLEND_SRCCOLOR, BLEND_ONE};
// Alpha from the texture alone: the holograms' spark streams.
constexpr Look HOLOGRAM_SPARKS = {TOP_MODULATE, TOP_SELECTARG1, BLEND_SRCALPHA, BLEND_ONE};
// The texture as it is, blended with the frame's colour: the hologram models.
constexpr Look HOLOGRAM_MODEL = {TOP_SELECTARG1, TOP_SELECTARG1, BLEND_SRCALPHA, BLEND_DESTCOLOR};

// Writes only these six fields and always takes arg1 from the texture; arg2 is left alone, which
// is why hologram_mesh sets alpha_arg2 itself.
void set_look(EmitterDesc& d, const Look& look) {
    d.colour_arg1 = TA_TEXTURE;
    d.colour_op = look.colour_op;
    d.alpha_arg1 = TA_TEXTURE;
    d.alpha_op = look.alpha_op;
    d.src_blend = look.src_blend;
    d.dest_blend = look.dest_blend;
}

// ---- ball holograms: the turning ball model and two mirrored spark streams

struct Hologram {
    const char* name;
    // Texture of the turning model; spark_texture is the streams' texture.
    std::int32_t mesh_texture;
    std::uint32_t mesh_alpha_arg2;
    const char* mesh_file;
    // The "first" colours go to the stream with side +1, the "second" ones to its mirror.
    std::uint32_t birth_first, birth_second, death_first, death_second;
    std::int32_t spark_texture;
    // Degrees. `spread` is used for both polar and azimuth spread, and `azimuth` is mirrored by
    // side.
    float spread, azimuth, life, life_spread, start_size, end_size;
};

// One template per row, each with three emitters: the model and two spark streams. Each death
// colour differs from its birth colour only in the top byte.
const Hologram HOLOGRAMS[] = {
    {"power ball hologram", 4, TA_TEXTURE, "data/models/power_ball.x", 0xFF00D0C7, 0xFF11D0C7,
     0x2200D0C7, 0x2211D0C7, 1, 47.5f, 24.5f, 1.0f, 0.5f, 0.15f, 0.0f},
    {"marble ball hologram", 3, TA_TEXTURE, "data/models/marbleball.x", 0xFF66DDDD, 0xFF66DDDD,
     0x2266DDDD, 0x2266DDDD, 1, 39.5f, 24.5f, 0.75f, 0.3f, 0.05f, 0.2f},
    {"air ball hologram", 2, TA_DIFFUSE, "data/models/airball.x", 0xFF3333FF, 0xFF3333FF,
     0x223333FF, 0x223333FF, 1, 77.5f, 24.5f, 0.65f, 0.3f, 0.05f, 0.2f},
    {"metal ball hologram", 0, TA_DIFFUSE, "data/models/metal_ball.x", 0xFF00FFFF, 0xFF00FFFF,
     0x0000FFFF, 0x0000FFFF, 5, 60.5f, 20.5f, 0.65f, 0.3f, 0.05f, 0.2f},
};

// One mesh particle placed 0.375 above the origin, living 30.5 and turning deg(10) = 0.1745 rad on
// the first rotation axis.
EmitterDesc hologram_mesh(const Hologram& h) {
    EmitterDesc d;
    d.integrate_op = OP_INTEGRATE_MESHES;
    d.emit_op = 6;
    d.upload_op = 19;
    d.remove_op = 16;
    d.render_op = OP_RENDER_MESHES;
    d.particle_layout = LAYOUT_PARTICLE;
    d.vertex_layout = LAYOUT_VERTEX_WORD;
    d.max_particles = 1;
    d.rate = -1;
    d.birth_colour = 0x88888888;
    d.death_colour = 0x88888888;
    d.render_kind = RENDER_KIND_MESH;
    set_look(d, HOLOGRAM_MODEL);
    d.texture_index = h.mesh_texture;
    d.alpha_arg2 = h.mesh_alpha_arg2;
    d.emit_offset = {0.0f, 0.375f, 0.0f};
    d.life = 30.5f;
    d.rotation_rate = {deg(10), 0.0f, 0.0f};
    d.start_size = 0.1f;
    d.mesh_file = h.mesh_file;
    return d;
}

// side +1: the first stream (emitter 2), -1 its mirror image (emitter 3).
EmitterDesc hologram_sparks(const Hologram& h, int side) {
    // Starts from point_emitter's defaults; every field below overrides one of them.
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_POINTS);
    d.max_particles = 100;
    d.rate = 50;
    // Any non-positive side picks the second colours, not only -1.
    d.birth_colour = side > 0 ? h.birth_first : h.birth_second;
    d.death_colour = side > 0 ? h.death_first : h.death_second;
    set_look(d, HOLOGRAM_SPARKS);
    d.texture_index = h.spark_texture;
    // Mirrored in x: side +1 emits at x = 0.375 and -1 at x = -0.375, both at height 0.525.
    d.emit_offset = {side * 0.375f, 0.525f, 0.0f};
    // Side +1 gives 4.712 rad and -1 gives -4.712 rad.
    d.polar_offset = deg(side * 270.0);
    // For the power ball, 24.5 degrees gives ±0.4276 rad.
    d.azimuth_offset = deg(side * h.azimuth);
    // For the power ball, 47.5 degrees gives 0.829 rad on both axes.
    d.polar_spread = d.azimuth_spread = deg(h.spread);
    d.speed = 0.4f;
    d.speed_spread = 0.1f;
    d.life = h.life;
    d.life_spread = h.life_spread;
    d.start_size = h.start_size;
    d.end_size = h.end_size;
    return d;
}

// ---- engine exhausts: two smoke puffs and a flame

struct ExhaustRow {
    // The table rows follow this field order. End size and its spread come before start size, so a
    // row reads offset, speed, speed spread, life, life spread, end, end spread, start, start
    // spread.
    Vector3 emit_offset;
    float speed, speed_spread, life, life_spread, end_size, end_size_spread, start_size,
        start_size_spread;
};

// Shared by smoke and flame: ADDED look and a 90-degree azimuth.
EmitterDesc exhaust_base() {
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_POINTS);
    set_look(d, ADDED);
    d.azimuth_offset = deg(90);
    return d;
}

// Called last by both builders, so a row's speed, life and size values win over anything set
// before it.
void apply_row(EmitterDesc& d, const ExhaustRow& row) {
    d.emit_offset = row.emit_offset;
    d.speed = row.speed;
    d.speed_spread = row.speed_spread;
    d.life = row.life;
    d.life_spread = row.life_spread;
    d.end_size = row.end_size;
    d.end_size_spread = row.end_size_spread;
    d.start_size = row.start_size;
    d.start_size_spread = row.start_size_spread;
}

EmitterDesc exhaust_smoke(const ExhaustRow& row, float drift) {
    EmitterDesc d = exhaust_base();
    d.max_particles = 10;
    d.rate = 1;
    d.birth_colour = 0xFF888888;
    d.death_colour = 0x22888888;
    d.birth_colour_variation = 0x00FFFFFF;
    d.death_colour_variation = 0x00FFFFFF;
    d.texture_index = 6;
    // Smoke leaves at 90 degrees polar and flame at 270, opposite ways from the same base.
    d.polar_offset = deg(90);
    d.polar_spread = d.azimuth_spread = deg(30);
    d.acceleration = normalised_times({4.0f, 10.0f, 1.75f}, drift);
    apply_row(d, row);
    return d;
}

// Sets no acceleration, so the flame keeps whatever point_emitter gives.
EmitterDesc exhaust_flame(const ExhaustRow& row) {
    EmitterDesc d = exhaust_base();
    d.max_particles = 50;
    d.rate = 60;
    d.birth_colour = 0xFF0044FF;
    d.death_colour = 0x00FFFE98;
    d.texture_index = 7;
    d.polar_offset = deg(270);
    d.polar_spread = d.azimuth_spread = deg(7.5);
    apply_row(d, row);
    return d;
}

// Rows 0 and 1 feed the two smoke emitters and row 2 feeds the flame, in the order
// define_templates uses them.
const ExhaustRow SMALL_EXHAUST[3] = {
    {{0.0f, 1.3f, -0.4f}, 0.25f, 0.2f, 4.0f, 4.0f, 1.25f, 1.5f, 0.2f, 0.15f},
    {{0.0f, 1.3f, -0.4f}, 0.2f, 0.15f, 3.0f, 2.5f, 1.25f, 1.75f, 0.2f, 0.1f},
    {{0.0f, 0.075f, 0.0f}, 2.0f, 0.25f, 0.35f, 0.25f, 2.5f, 0.0f, 1.25f, 0.0f},
};
// Same layout as SMALL_EXHAUST, with a higher and farther-back smoke origin and larger sizes.
const ExhaustRow LARGE_EXHAUST[3] = {
    {{0.0f, 2.0f, -0.6f}, 0.25f, 0.2f, 4.0f, 4.0f, 1.75f, 2.0f, 0.4f, 0.15f},
    {{0.0f, 2.0f, -0.6f}, 0.2f, 0.25f, 3.0f, 2.5f, 1.25f, 1.75f, 0.3f, 0.1f},
    {{0.0f, 0.0f, 0.0f}, 2.0f, 0.25f, 0.35f, 0.25f, 2.5f, 0.5f, 1.5f, 0.5f},
};

// ---- the fan's puffs and its dust

EmitterDesc fan_puff() {
    // Leaves rate, speed and sizes at point_emitter's values; define_templates sets them
    // separately for each of the fan's two puffs.
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_POINTS);
    d.max_particles = 10;
    d.birth_colour = 0xFF888888;
    d.death_colour = 0x66888888;
    d.birth_colour_variation = 0x00FFFFFF;
    d.death_colour_variation = 0x00FFFFFF;
    set_look(d, ADDED);
    d.texture_index = 6;
    d.emit_offset = {0.0f, 0.75f, 0.3f};
    // Length 0.5 along {0, 10, 3.75}, about {0, 0.468, 0.176}.
    d.acceleration = normalised_times({0.0f, 10.0f, 3.75f}, 0.5f);
    d.polar_spread = d.azimuth_spread = deg(65);
    d.polar_offset = deg(90);
    d.azimuth_offset = deg(90);
    d.life = 0.75f;
    return d;
}

EmitterDesc fan_dust() {
    EmitterDesc d = point_emitter(OP_INTEGRATE_ORBIT, OP_EMIT_SHELL);
    d.max_particles = 50;
    d.rate = 20;
    d.birth_colour = 0x802222FF;
    d.death_colour = 0x809090FF;
    set_look(d, GLOWING);
    d.texture_index = 10;
    d.emit_offset = {0.0f, 0.5f, 0.0f};
    d.orbit_axis = {0.0f, 0.0f, 1.0f};
    d.radius = 0.2f;
    d.polar_spread = d.azimuth_spread = deg(360);
    d.speed = 1.0f;
    d.life = 1.0f;
    d.life_spread = 1.0f;
    d.end_size = 0.02f;
    d.end_size_spread = 0.01f;
    d.start_size = 0.15f;
    d.start_size_spread = 0.05f;
    d.orbit_radius = 0.2f;
    d.orbit_radius_spread = 0.4f;
    // Each turn rate is 1 with a spread of 3 on all three axes.
    d.yaw_rate = 1.0f;
    d.pitch_rate = 1.0f;
    d.roll_rate = 1.0f;
    d.yaw_rate_spread = 3.0f;
    d.pitch_rate_spread = 3.0f;
    d.roll_rate_spread = 3.0f;
    return d;
}

// ---- morph stations: three stages of sparks on a shell, per ball

struct MorphBall {
    // Goes into the template name, e.g. "morph metal stage 1".
    const char* kind;
    float radius;
    // Indexed by stage 0 to 2. Births have top byte 0x00 and deaths 0xFF in every row.
    std::uint32_t birth[3], death[3];
    float burst_speed, burst_speed_spread;  // stage 3
};

// Four balls times three stages make twelve templates.
const MorphBall MORPH_BALLS[] = {
    {"metal",
     0.35f,
     {0x00000088, 0x008888FF, 0x00000088},
     {0xFF2288FF, 0xFF2222FF, 0xFFFFFFFF},
     4.0f,
     3.0f},
    {"air",
     0.35f,
     {0x00000088, 0x00FF97E4, 0x00FF97E4},
     {0xFFFF97E4, 0xFFFF88EE, 0xFFFFFFFF},
     6.0f,
     4.0f},
    {"marble",
     0.25f,
     {0x00222244, 0x00F0FD99, 0x00F0FD99},
     {0xFFF0FD99, 0xFFFF88EE, 0xFFFFFFFF},
     6.0f,
     4.0f},
    {"power",
     0.25f,
     {0x00225544, 0x0075EB66, 0x0075EB66},
     {0xFF75EB66, 0xFFAAEE88, 0xFFFFFFFF},
     6.0f,
     4.0f},
};

struct MorphStage {
    std::int32_t max_particles, rate;
    float life, life_spread, start_size, end_size;
};

// Indexed by stage 0 to 2; the third row has the largest pool (2000) but the lowest rate (1000).
const MorphStage MORPH_STAGES[3] = {
    {450, 3000, 0.15f, 0.2f, 0.01f, 0.25f},
    {1500, 7500, 0.3f, 0.0f, 0.01f, 0.75f},
    {2000, 1000, 0.3f, 0.4f, 0.5f, 0.05f},
};

// `stage` must be 0, 1 or 2: it indexes MORPH_STAGES and the ball's colour arrays unchecked.
EmitterDesc morph_stage(const MorphBall& ball, int stage) {
    const MorphStage& s = MORPH_STAGES[stage];
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_SHELL);
    d.max_particles = s.max_particles;
    d.rate = s.rate;
    d.birth_colour = ball.birth[stage];
    d.death_colour = ball.death[stage];
    set_look(d, ADDED);
    d.texture_index = 8;
    d.emit_offset = {0.0f, 0.375f, 0.0f};
    d.radius = ball.radius;
    d.polar_spread = d.azimuth_spread = deg(360);
    // Only the last stage gets a speed, e.g. metal bursts at 4 with spread 3. Stages 0 and 1 keep
    // point_emitter's speed.
    if (stage == 2) {
        d.speed = ball.burst_speed;
        d.speed_spread = ball.burst_speed_spread;
    }
    d.life = s.life;
    d.life_spread = s.life_spread;
    d.start_size = s.start_size;
    d.end_size = s.end_size;
    return d;
}

// ---- hover platforms: a main jet and four steering jets, large and small

EmitterDesc hover_base(const Look& look) {
    // Shared by the main and steering jets: a narrow 7.5-degree cone and a start size spread of
    // 0.5.
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_POINTS);
    set_look(d, look);
    d.polar_spread = d.azimuth_spread = deg(7.5);
    d.start_size_spread = 0.5f;
    return d;
}

EmitterDesc hover_main(bool large) {
    EmitterDesc d = hover_base(ADDED);
    d.max_particles = 50;
    d.rate = 80;
    d.birth_colour = 0xFF0044FF;
    d.death_colour = 0x00FFFE98;
    d.texture_index = 7;
    d.polar_offset = deg(270);
    d.azimuth_offset = deg(90);
    d.speed = 1.0f;
    d.life = 0.4f;
    d.life_spread = 0.25f;
    d.end_size_spread = 1.5f;
    // Large and small differ only here: the small jet sits lower (-0.4 against -0.05) and starts
    // and ends at half the size.
    d.emit_offset = large ? Vector3{0.0f, -0.05f, 0.0f} : Vector3{0.0f, -0.4f, 0.0f};
    d.end_size = large ? 2.0f : 1.0f;
    d.start_size = large ? 1.5f : 0.75f;
    return d;
}

struct SteerRow {
    Vector3 large_offset, small_offset;
    // Degrees, converted by hover_steer.
    float polar_offset, azimuth_offset;
};

// Row index is the engine number minus one. Engines 1 and 2 sit at ±x with azimuths 135 and 45.
// Engines 3 and 4 sit at ±z with polar angles 314 and 225.
const SteerRow STEER_ENGINES[4] = {
    {{1.4f, 0.275f, 0.0f}, {0.9f, 0.225f, 0.0f}, 270.0f, 135.0f},
    {{-1.4f, 0.275f, 0.0f}, {-0.9f, 0.225f, 0.0f}, 270.0f, 45.0f},
    {{0.0f, 0.275f, 1.4f}, {0.0f, 0.225f, 0.9f}, 314.0f, 90.0f},
    {{0.0f, 0.275f, -1.4f}, {0.0f, 0.225f, -0.9f}, 225.0f, 90.0f},
};

// `engine` must be 0 to 3; it indexes STEER_ENGINES unchecked.
EmitterDesc hover_steer(bool large, int engine) {
    const SteerRow& row = STEER_ENGINES[engine];
    // The fourth engine burns brighter, independent of alpha.
    EmitterDesc d = hover_base(engine == 3 ? GLOWING : ADDED);
    d.max_particles = 70;
    d.rate = 240;
    d.birth_colour = 0xFF0853B8;
    d.death_colour = 0x006688FF;
    d.texture_index = 9;
    d.life = 0.3f;
    d.life_spread = 0.2f;
    d.end_size = 0.5f;
    d.end_size_spread = 1.0f;
    // Large engines fire faster (3 against 2.5) and start bigger (3.75 against 2.5).
    d.speed = large ? 3.0f : 2.5f;
    d.start_size = large ? 3.75f : 2.5f;
    d.emit_offset = large ? row.large_offset : row.small_offset;
    d.polar_offset = deg(row.polar_offset);
    d.azimuth_offset = deg(row.azimuth_offset);
    return d;
}

// ---- magnet: dust drawn into a pole from a shell cap

struct MagnetRow {
    const char* name;
    Vector3 emit_offset;
    float polar_offset, azimuth_offset;
};

// Each row becomes its own single-emitter template, registered under `name`.
const MagnetRow MAGNETS[] = {
    {"magnet left", {0.0f, 0.5f, 0.4f}, 0.0f, 0.0f},
    {"magnet right", {0.0f, 0.5f, -0.4f}, 180.0f, 0.0f},
    {"magnet down", {-0.4f, 0.5f, 0.0f}, 90.0f, 180.0f},
    {"magnet up", {0.4f, 0.5f, 0.0f}, 270.0f, 180.0f},
    {"magnet sky", {0.0f, 0.975f, 0.0f}, 90.0f, 90.0f},
};

// Emits from a cap of a radius-2 shell, 90 degrees wide on both axes, with a negative speed of -1
// ± 0.4.
EmitterDesc magnet(const MagnetRow& row) {
    EmitterDesc d = point_emitter(OP_INTEGRATE_POINTS, OP_EMIT_SHELL);
    d.max_particles = 500;
    d.rate = 100;
    d.birth_colour = 0x80202020;
    d.death_colour = 0x80FFFFFF;
    set_look(d, GLOWING);
    d.texture_index = 10;
    d.radius = 2.0f;
    d.polar_spread = d.azimuth_spread = deg(90);
    d.speed = -1.0f;
    d.speed_spread = 0.4f;
    d.life = 0.75f;
    d.end_size = 0.015f;
    d.end_size_spread = 0.01f;
    d.start_size = 0.1f;
    d.start_size_spread = 0.05f;
    d.emit_offset = row.emit_offset;
    d.polar_offset = deg(row.polar_offset);
    d.azimuth_offset = deg(row.azimuth_offset);
    return d;
}

// Emitters are added in list order, so their index in the effect is their position in the list.
// Ownership of the effect passes to the manager.
void add(ParticleEffectManager& manager, const std::string& name,
         std::initializer_list<EmitterDesc> emitters) {
    auto effect = std::make_unique<ParticleEffect>(name);
    for (const EmitterDesc& d : emitters) effect->add_emitter(d);
    manager.register_template(std::move(effect));
}

}  // namespace

// Registers 35 templates when a manager is set and none without one. They are 4 holograms, 2
// engines, the fan, 12 morph stages, 10 hover jets, the fan dust and 5 magnets.
void ParticleEffectLibrary::define_templates() {
    if (manager == nullptr) return;
    ParticleEffectManager& m = *manager;
    for (const Hologram& h : HOLOGRAMS) {
        add(m, h.name, {hologram_mesh(h), hologram_sparks(h, 1), hologram_sparks(h, -1)});
    }
    add(m, "engine small",
        {exhaust_smoke(SMALL_EXHAUST[0], 0.25f), exhaust_smoke(SMALL_EXHAUST[1], 0.2f),
         exhaust_flame(SMALL_EXHAUST[2])});
    add(m, "engine large",
        {exhaust_smoke(LARGE_EXHAUST[0], 0.25f), exhaust_smoke(LARGE_EXHAUST[1], 0.2f),
         exhaust_flame(LARGE_EXHAUST[2])});

    // The two puffs share fan_puff's base. The first emits faster (rate 3) and smaller; the second
    // emits at rate 1 and is larger, with size spreads.
    EmitterDesc puff1 = fan_puff();
    puff1.rate = 3;
    puff1.speed = 0.5f;
    puff1.speed_spread = 0.25f;
    puff1.end_size = 0.25f;
    puff1.start_size = 0.05f;
    EmitterDesc puff2 = fan_puff();
    puff2.rate = 1;
    puff2.speed = 0.6f;
    puff2.speed_spread = 0.3f;
    puff2.end_size = 0.3f;
    puff2.end_size_spread = 0.2f;
    puff2.start_size = 0.1f;
    puff2.start_size_spread = 0.05f;
    add(m, "fan effect", {puff1, puff2});

    for (const MorphBall& ball : MORPH_BALLS) {
        for (int stage = 0; stage < 3; ++stage) {
            // Stage index 0 is named "stage 1", so names run from 1 to 3.
            add(m, std::string("morph ") + ball.kind + " stage " + std::to_string(stage + 1),
                {morph_stage(ball, stage)});
        }
    }

    // Large first, then small, e.g. "large hover main" and then "large hover steer engine 1" to
    // "4".
    for (bool large : {true, false}) {
        const std::string size = large ? "large" : "small";
        add(m, size + " hover main", {hover_main(large)});
        for (int engine = 0; engine < 4; ++engine) {
            add(m, size + " hover steer engine " + std::to_string(engine + 1),
                {hover_steer(large, engine)});
        }
    }

    // Registered under this exact name, with an underscore, unlike "fan effect".
    add(m, "fan_dust", {fan_dust()});
    for (const MagnetRow& row : MAGNETS) add(m, row.name, {magnet(row)});
}
