/*
 * Draws a frame through fixed-function device state, with no effect files. render steps the cloth,
 * clears and lights the frame, and steps the particles. It then draws the cloth, the scene, the
 * sky box and last the particles, each inside a named span. set_up_frame sets one directional
 * light, a white material and stage-0 modulation. set_scene_states then turns on depth, lighting
 * and wrapped linear sampling for the cloth and the scene. The scene walk culls each actor's parts
 * against a frustum built from the active camera, and a repository flag adds wireframe collision
 * spheres.
 */
#include "render/fallback_renderer.h"

#include <algorithm>
#include <cmath>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "render/gpu_math.h"
#include "render/particles/particle_effect_library.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/resource_loaders.h"
#include "render/sky_box_pass.h"
#include "render/view_frustum.h"
#include "render/visible_part.h"
#include "scene/actor.h"
#include "scene/camera.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"

namespace {

constexpr gpu::Color CLEAR_COLOUR = 0xFF64C8FF;
constexpr const char* CLOTH_TEXTURE = "data/shaders/cloth.dds";
// Only the top rows of the cloth move much; the rest keep their normals.
constexpr std::uint32_t CLOTH_NORMAL_ROWS = 5;
// Offset along y that draw_cloth's world transform raises the cloth grid by.
constexpr float CLOTH_LIFT = 0.05f;

// Row-major 4x4 product: element (r, c) is row r of a dotted with column c of b. With the
// row-vector convention, a acts on a point first, so multiply(scale, world) scales in model space
// before placing the part.
gpu::Matrix multiply(const gpu::Matrix& a, const gpu::Matrix& b) {
    gpu::Matrix out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
    }
    return out;
}

}  // namespace

FallbackRenderer::FallbackRenderer() : Renderer(RENDER_PATH_FALLBACK) {}

FallbackRenderer::~FallbackRenderer() = default;

// Always returns RESULT_OK. A missing repository or entry leaves debug_render null, and draw_scene
// treats that as off.
std::uint32_t FallbackRenderer::init(RenderContext* new_context) {
    context = new_context;
    create_particles();
    // Unit-radius sphere of 15 by 15 segments; draw_collision_spheres scales it by each part's
    // sphere radius.
    sphere = gpu::create_sphere(1.0f, 15, 15);
    if (g_repository != nullptr) {
        void* address = nullptr;
        // Only the address is kept and draw_scene reads it afresh each frame, so it must stay
        // valid for the renderer's life.
        g_repository->get_ref("Debug - Render", &address);
        debug_render = static_cast<const bool*>(address);
    }
    create_cloth();
    // With software vertex processing the frustum gets its near/far override; a null context or
    // device skips this.
    if (context != nullptr && context->device != nullptr &&
        context->device->is_software_vertex_processing()) {
        frustum->set_near_far_override(true);
    }
    return RESULT_OK;
}

// Returns at once without a device. The cloth is stepped before the clear and drawn before the
// scene.
void FallbackRenderer::render(float dt) {
    if (device() == nullptr) return;
    in_span("cloth", [&] { update_cloth(); });
    in_span("clear", [&] { set_up_frame(); });
    in_span("particles", [&] { update_particles(dt); });
    // Fog and specular go off here, before the cloth, and stay off for the scene, since
    // set_scene_states touches neither.
    set_sky_states();
    in_span("cloth", [&] { draw_cloth(); });
    in_span("scene", [&] { draw_scene(); });
    // Behind the scene: nothing this path draws before it blends.
    in_span("sky box", [&] { draw_sky(); });
    device()->set_render_state(gpu::RenderState::FOGENABLE, 0);
    if (features->particle_effects_on && particles)
        in_span("particles", [&] { particles->draw(); });
}

// Records the step it handed the particles, or 0, for last_particle_step. In software mode odd
// frames step by 2*dt and even frames skip: with dt = 0.016 the steps run 0.032, 0, 0.032,
// covering the same time with half the updates. With particles off or no library, the counter does
// not move.
void FallbackRenderer::update_particles(float dt) {
    last_particle_dt = 0.0f;
    if (!features->particle_effects_on || !particles) return;
    ++particle_frames;
    // Software vertex processing steps the particles every other frame, twice as far.
    const bool software = context->device->is_software_vertex_processing();
    if (software) {
        if (particle_frames % 2 == 1) last_particle_dt = 2.0f * dt;
    } else {
        last_particle_dt = dt;
    }
    if (last_particle_dt > 0.0f) particles->update(last_particle_dt);
}

// Light 0 is set and enabled every frame. Without an active camera, the view and projection from
// earlier frames stay. Stage 1 is disabled, so only stage 0's texture times diffuse reaches the
// output.
void FallbackRenderer::set_up_frame() {
    gpu::Device* d = device();
    d->clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
    gpu::Material material;
    material.diffuse = material.ambient = material.specular = {1, 1, 1, 1};
    material.power = 8;
    d->set_material(material);
    gpu::Light light;
    light.type = gpu::LightType::DIRECTIONAL;
    light.diffuse = {0.6f, 0.58f, 0.56f, 1.0f};
    light.specular = {0.7f, 0.68f, 0.66f, 1.0f};
    light.ambient = {0.3f, 0.2f, 0.05f, 1.0f};
    // (0.7, -0.5, 1.0) has length sqrt(1.74) ≈ 1.319, giving about (0.53, -0.38, 0.76): a downward
    // light.
    light.direction = gpu_normalised(0.7f, -0.5f, 1.0f);
    d->set_light(0, light);
    d->light_enable(0, true);
    if (Camera* camera = active_camera()) {
        d->set_transform(gpu::TransformType::VIEW, to_gpu(*camera->get_view_matrix()));
        d->set_transform(gpu::TransformType::PROJECTION, to_gpu(*camera->get_projection_matrix()));
    }
    d->set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_MODULATE);
    d->set_texture_stage_state(0, gpu::TextureStageState::COLORARG1, gpu::TA_TEXTURE);
    d->set_texture_stage_state(0, gpu::TextureStageState::COLORARG2, gpu::TA_DIFFUSE);
    d->set_texture_stage_state(1, gpu::TextureStageState::COLOROP, gpu::TOP_DISABLE);
}

void FallbackRenderer::set_sky_states() {
    gpu::Device* d = device();
    d->set_render_state(gpu::RenderState::FOGENABLE, 0);
    d->set_render_state(gpu::RenderState::SPECULARENABLE, 0);
}

void FallbackRenderer::draw_sky() {
    gpu::Device& d = *device();
    // The passes after the sky expect the states the scene left, not the sky's.
    const gpu::DeviceState scene_states = d.state();
    draw_at_far_plane(d, [&] { context->device->draw_sky_box(context->sky_box, active_camera()); });
    d.apply_state(scene_states);
}

// MODULATE2X doubles texture times diffuse, so a material colour of 0.5 shows the texture at its
// own brightness. Both draw_cloth and draw_scene call this, because set_up_frame leaves plain
// MODULATE.
void FallbackRenderer::set_scene_states() {
    gpu::Device* d = device();
    d->set_render_state(gpu::RenderState::ZENABLE, 1);
    d->set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
    d->set_render_state(gpu::RenderState::LIGHTING, 1);
    d->set_sampler_state(0, gpu::SamplerState::ADDRESSU, gpu::TADDRESS_WRAP);
    d->set_sampler_state(0, gpu::SamplerState::ADDRESSV, gpu::TADDRESS_WRAP);
    d->set_sampler_state(0, gpu::SamplerState::MINFILTER, gpu::TEXF_LINEAR);
    d->set_sampler_state(0, gpu::SamplerState::MAGFILTER, gpu::TEXF_LINEAR);
    d->set_sampler_state(0, gpu::SamplerState::MIPFILTER, gpu::TEXF_LINEAR);
    d->set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_MODULATE2X);
}

// Skipped without a camera. No material is set here, so the cloth uses set_up_frame's white
// material. Only subsets 0 and 1 of the cloth mesh are drawn.
void FallbackRenderer::draw_cloth() {
    Camera* camera = active_camera();
    if (camera == nullptr) return;
    gpu::Device* d = device();
    set_scene_states();
    d->set_texture(0, cloth_texture.get());
    d->set_transform(gpu::TransformType::WORLD, gpu_translation(0.0f, CLOTH_LIFT, 0.0f));
    d->set_transform(gpu::TransformType::VIEW, to_gpu(*camera->get_view_matrix()));
    d->set_transform(gpu::TransformType::PROJECTION, to_gpu(*camera->get_projection_matrix()));
    if (gpu::Mesh* mesh = cloth.mesh()) {
        mesh->draw_subset(*d, 0);
        mesh->draw_subset(*d, 1);
    }
}

// The scene states are set even when no camera or core lets anything draw.
void FallbackRenderer::draw_scene() {
    gpu::Device* d = device();
    set_scene_states();
    Camera* camera = active_camera();
    if (camera == nullptr || g_core == nullptr) return;
    // draw_collision_spheres later culls against this same frustum.
    frustum->build(camera);

    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        Actor* actor = visible_actor(object);
        if (actor == nullptr) continue;
        ObjectParts& parts = *actor->parts;
        // When take_cloth_sail returns true for these parts (it is given the cloth grid), the
        // actor draws none of them here.
        if (take_cloth_sail(parts, cloth)) continue;
        for_each_visible_part(parts, *frustum, ROPE_MODEL_STRETCH, [&](const VisiblePart& part) {
            d->set_transform(gpu::TransformType::WORLD,
                             multiply(to_gpu(part.scale), to_gpu(*part.world)));
            const ModelHandle& model = *part.entry->model;
            // Without a colour table each material uses a default ColourRGBA{}. Specular is half
            // the diffuse with the same alpha: diffuse (0.8, 0.6, 0.4, 1) gives (0.4, 0.3, 0.2,
            // 1). A material with no texture keeps the one set before it.
            for (std::uint32_t i = 0; i < model.material_count; ++i) {
                const ColourRGBA colour =
                    part.entry->colours != nullptr ? part.entry->colours[i] : ColourRGBA{};
                if (model.diffuse != nullptr) {
                    if (gpu::Texture* texture = handle_texture(model.diffuse[i])) {
                        d->set_texture(0, texture);
                    }
                }
                gpu::Material material;
                material.diffuse = {colour.r, colour.g, colour.b, colour.a};
                material.ambient = material.diffuse;
                material.specular = {colour.r / 2, colour.g / 2, colour.b / 2, colour.a};
                material.power = 16;
                d->set_material(material);
                part.mesh->draw_subset(*d, i);
            }
        });
    }
    // Drawn only when the flag exists and is true.
    if (debug_render != nullptr && *debug_render) draw_collision_spheres();
}

// Wireframe is set for the spheres and solid is restored after them.
void FallbackRenderer::draw_collision_spheres() {
    gpu::Device* d = device();
    d->set_render_state(gpu::RenderState::FILLMODE, gpu::FILL_WIREFRAME);
    g_core->begin_iteration();
    while (EngineObject* object = g_core->next_object()) {
        if (object->parts == nullptr || !sphere) continue;
        ObjectParts& parts = *object->parts;
        // The index is bounded by the shorter of part_count and the stored transforms, so
        // world_transforms[p] stays in range.
        const std::uint32_t count = std::min<std::uint32_t>(
            parts.part_count, static_cast<std::uint32_t>(parts.world_transforms.size()));
        for (std::uint32_t p = 0; p < count; ++p) {
            Vector3 centre;
            float radius = 0.0f;
            const Vector3 position = part_sphere_position(parts, p, &centre, &radius);
            if (!frustum->contains_sphere(position.x, position.y, position.z, radius)) continue;
            // The unit sphere is scaled by the radius and moved to the centre in part space, then
            // placed by the part's world transform. For example, radius 2 at centre (0, 1, 0)
            // surrounds the part's local point (0, 1, 0).
            const gpu::Matrix local = multiply(gpu_scaling(radius, radius, radius),
                                               gpu_translation(centre.x, centre.y, centre.z));
            d->set_transform(gpu::TransformType::WORLD,
                             multiply(local, to_gpu(parts.world_transforms[p])));
            sphere->draw_subset(*d, 0);
        }
    }
    d->set_render_state(gpu::RenderState::FILLMODE, gpu::FILL_SOLID);
}

void FallbackRenderer::create_cloth() {
    cloth.create();
    load_texture_file(device(), CLOTH_TEXTURE, &cloth_texture);
}

// Runs each frame before the clear, so draw_cloth later in the frame draws the grid as updated.
void FallbackRenderer::update_cloth() { cloth.update(CLOTH_NORMAL_ROWS); }
