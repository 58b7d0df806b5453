/*
 * Builds path 1's effect holders in the order the features ask for them, fills the per-material
 * lighting table and creates the cloth grid. Every holder set-up goes through setup_context, which
 * hands the shared set-up helpers the device, the back buffer size, the features, the sun's
 * direction and the flag for missing shaders. Each frame, aim_light_camera sizes the shadow map's
 * light camera from the active camera's distance to its target. It then places that camera with
 * light_camera_position, between the camera and the player's tagged object.
 */
#include "render/default_renderer.h"

#include <cmath>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/results.h"
#include "render/render_device.h"
#include "render/visible_part.h"
#include "scene/camera.h"

namespace {

// The tag of the player's object, which the shadow map follows.
constexpr std::uint32_t PLAYER_TAG = 1;

// Every specular colour of the table is k x this.
constexpr float SPECULAR_TINT[4] = {1.0f, 0.6f, 0.5f, 1.0f};

// One row that overrides the default lighting: `k` scales SPECULAR_TINT into the row's specular
// colour, and `env_factor` is copied as it stands.
struct ShinyMaterial {
    std::uint32_t id;
    float k;
    float env_factor;
};
// FLOOR, PLANKWOOD .. POWERBALL; ids 8 and 24.. keep the default row.
constexpr ShinyMaterial SHINY_MATERIALS[] = {
    {7, 0.2f, 0.0f},  {9, 0.4f, 0.0f},  {10, 0.6f, 0.0f},  {11, 0.7f, 0.1f},
    {12, 0.1f, 0.0f}, {13, 0.3f, 0.2f}, {14, 1.5f, 0.9f},  {15, 1.5f, 0.9f},
    {16, 0.3f, 0.2f}, {17, 0.2f, 0.0f}, {18, 0.05f, 0.0f}, {19, 0.09f, 0.0f},
    {20, 2.0f, 0.0f}, {21, 1.5f, 0.5f}, {22, 1.0f, 0.7f},  {23, 1.0f, 0.4f},
};

void set4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

}  // namespace

// The renderer owns its LightSetup, so `light` is never null once constructed; setup_context and
// the passes dereference it without a check.
DefaultRenderer::DefaultRenderer()
    : Renderer(RENDER_PATH_DEFAULT), light(std::make_unique<LightSetup>()) {}

// The holders drop their device objects (and the light cameras) as they go.
DefaultRenderer::~DefaultRenderer() = default;

// With no context or no device on it, the back buffer width and height are left as
// EffectSetupContext starts them.
EffectSetupContext DefaultRenderer::setup_context() {
    EffectSetupContext c;
    c.device = device();
    if (context != nullptr && context->device != nullptr) {
        c.back_buffer_width = context->device->get_back_buffer_width();
        c.back_buffer_height = context->device->get_back_buffer_height();
    }
    c.features = features.get();
    c.light_direction = light->direction;
    c.shaders_missing = &shaders_missing;
    return c;
}

std::uint32_t DefaultRenderer::setup_empty_effect(EmptyEffect* holder) {
    return ::setup_empty_effect(holder);
}
std::uint32_t DefaultRenderer::setup_shadow_map(ShadowMapEffect* holder) {
    return setup_default_shadow_map(setup_context(), holder);
}
std::uint32_t DefaultRenderer::setup_main_lighting(MainLightingEffect* holder) {
    return setup_default_main_lighting(setup_context(), holder);
}
std::uint32_t DefaultRenderer::setup_bloom(BloomEffect* holder, std::uint32_t /*parameter*/) {
    return setup_default_bloom(setup_context(), holder);
}
std::uint32_t DefaultRenderer::setup_post_process(PostProcessEffect* holder,
                                                  std::uint32_t /*parameter*/) {
    return setup_default_post_process(setup_context(), holder);
}

// Without a device no effect holder is made, but the material table and the cloth grid are still
// set up. The set-ups' results are not checked and init returns RESULT_OK in every case; the
// passes test the pieces of each holder before using them instead.
std::uint32_t DefaultRenderer::init(RenderContext* new_context) {
    context = new_context;
    RenderFeatures& f = *features;
    if (device() != nullptr) {
        if (f.bloom_on) {
            bloom = std::make_unique<BloomEffect>();
            setup_bloom(bloom.get(), f.bloom_parameter);
        }
        if (f.effect_slot_5) setup_empty_effect((empty5 = std::make_unique<EmptyEffect>()).get());
        if (f.effect_slot_0) setup_empty_effect((empty0 = std::make_unique<EmptyEffect>()).get());
        if (f.effect_slot_7) setup_empty_effect((empty7 = std::make_unique<EmptyEffect>()).get());
        if (f.post_process_on) {
            post_process = std::make_unique<PostProcessEffect>();
            setup_post_process(post_process.get(), f.post_process_parameter);
        }
        if (f.effect_slot_4) setup_empty_effect((empty4 = std::make_unique<EmptyEffect>()).get());
        if (f.shadow_map_on) {
            shadow_map = std::make_unique<ShadowMapEffect>();
            setup_shadow_map(shadow_map.get());
        }
        create_particles();
        // The main lighting holder is made whenever there is a device, whatever the features say.
        // Its set-up reads bloom_on and post_process_on to decide whether the scene is drawn
        // off-screen.
        main_lighting = std::make_unique<MainLightingEffect>();
        setup_main_lighting(main_lighting.get());
    }
    init_material_table();
    create_cloth_mesh();
    return RESULT_OK;
}

void DefaultRenderer::init_material_table() { fill_material_table(material_table); }

// Runs in two passes. First every one of the MATERIAL_TABLE_SIZE rows gets the default ambient and
// diffuse, no specular and no environment. Then each SHINY_MATERIALS id gets a brighter diffuse, k
// x SPECULAR_TINT as specular, and its own env_factor; ambient stays the default. Example: id 14
// (k 1.5) gets specular {1.5, 0.9, 0.75, 1.5} and env 0.9. `material_table` must hold at least
// MATERIAL_TABLE_SIZE rows.
void fill_material_table(MaterialLighting* material_table) {
    for (std::uint32_t id = 0; id < MATERIAL_TABLE_SIZE; ++id) {
        MaterialLighting& row = material_table[id];
        set4(row.ambient, 0.24f, 0.16f, 0.24f, 0.4f);
        set4(row.diffuse, 0.8f, 0.8f, 0.6f, 1.0f);
        set4(row.specular, 0.0f, 0.0f, 0.0f, 0.0f);
        row.env_factor = 0.0f;
    }
    for (const ShinyMaterial& m : SHINY_MATERIALS) {
        MaterialLighting& row = material_table[m.id];
        set4(row.diffuse, 1.2f, 1.2f, 0.9f, 1.5f);
        for (int i = 0; i < 4; ++i) row.specular[i] = m.k * SPECULAR_TINT[i];
        row.env_factor = m.env_factor;
    }
}

// The result of create is ignored; when it fails, cloth.mesh() is null and both the shadow pass
// and render_cloth skip the cloth.
void DefaultRenderer::create_cloth_mesh() { cloth.create(); }

// Every row is recomputed: the sail moves along its whole height.
void DefaultRenderer::update_cloth_mesh() { cloth.update(CLOTH_ROWS - 1); }

// The size rises toward 15 as the distance grows. Examples: distance 2 gives 15 x (1 - 1.1/4) =
// 10.875, and distance 3 gives about 13.17. Written as !(d > 1), the test also sends NaN to
// SMALLEST.
float DefaultRenderer::light_frustum_size(float target_distance) {
    constexpr float SMALLEST = 10.0f;
    // Closer than about 1.3 units the formula drops below the smallest size
    // anyway; this also keeps a distance of 0 from dividing.
    if (!(target_distance > 1.0f)) return SMALLEST;
    const float size = 15.0f * (1.0f - 1.1f / (target_distance * target_distance));
    return size < SMALLEST ? SMALLEST : size;
}

// Starts from the camera's x and z and leads toward the player in the horizontal plane by `lead`.
// Example: size 10 gives about 7.5 - 2.375 = 5.125, and size 15 gives about 8.04. Height comes
// from the player (or the camera). The result is then moved BACK units against the light; with the
// default light y of -0.5 that lifts it by 7.5.
Vector3 DefaultRenderer::light_camera_position(const Vector3& camera, const Vector3* player,
                                               float size, const Vector3& light_dir) {
    constexpr float BACK = 15.0f;
    float x = camera.x, z = camera.z;
    const float y = (player != nullptr ? player->y : camera.y) - BACK * light_dir.y;
    if (player != nullptr) {
        const float dx = player->x - camera.x, dz = player->z - camera.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        // Straight above the player there is no horizontal direction to lead along.
        if (length > 1e-4f) {
            const float lead = (size - 1.0f) * 0.1111111f * 7.5f - (size - 0.5f) * 0.25f;
            x += lead * dx / length;
            z += lead * dz / length;
        }
    }
    return Vector3(x - BACK * light_dir.x, y, z - BACK * light_dir.z);
}

// The light camera's view is a size x size orthographic square with near 0.1 and far 200, so it
// grows with the camera's target distance.
void DefaultRenderer::aim_light_camera(Camera& light_camera, Camera& camera, const Vector3& light) {
    const float size = light_frustum_size(camera.get_target_distance());
    light_camera.set_orthographic(size, size, 0.1f, 200.0f);
    EngineObject* player = g_core != nullptr ? g_core->find_tagged_object(PLAYER_TAG) : nullptr;
    Vector3 player_at;
    if (player != nullptr) player_at = object_position(*player);
    const Vector3 at = light_camera_position(object_position(camera),
                                             player != nullptr ? &player_at : nullptr, size, light);
    light_camera.set_position(at.x, at.y, at.z, true, 0);
}
