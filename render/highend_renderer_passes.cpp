/*
 * Draws the high-end frame. First it binds the off-screen scene target and renders the shadow map
 * from the light camera. Then it lights the scene by one of two paths, draws the sky if lighting
 * did not, and finishes with the particles, the bloom and the composite. Per-frame state passes
 * between steps through frame_dt, scene_target_bound and sky_drawn. The soft-shadow path orders
 * parts with LitPassOrder and may draw the sky inside its pass; the plain path draws parts in
 * scene order.
 */
#include <cstddef>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "render/gpu_math.h"
#include "render/highend_renderer.h"
#include "render/lit_material.h"
#include "render/lit_pass_order.h"
#include "render/particles/particle_effect_library.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/shadow_pass.h"
#include "render/shadow_sampling.h"
#include "render/sky_box_pass.h"
#include "render/view_frustum.h"
#include "render/visible_part.h"
#include "scene/actor.h"
#include "scene/camera.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"

namespace {

// Like the default path, this path culls a stretched rope with its length alone.
constexpr float ROPE_CULL_SCALE = 1.0f;

// Wraps matrix4_multiply; with row vectors, view * projection applies the view first.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    matrix4_multiply(&out, &a, &b);
    return out;
}

// Runs `draw` with every visible part of the scene, in one effect pass.
template <class Draw>
void walk_scene(const ViewFrustum& frustum, Draw&& draw, bool mark_drawn = false) {
    for_each_visible_scene_part(frustum, ROPE_CULL_SCALE, draw, mark_drawn);
}

}  // namespace

// Particles update before the lit scene and draw after the sky.
void HighendRenderer::render(float dt) {
    if (device() == nullptr) return;
    frame_dt = dt;
    const bool with_particles = features->particle_effects_on && particles;
    in_span("clear", [&] { begin_scene_target(); });
    in_span("shadow map", [&] { render_shadow_map(); });
    if (with_particles) in_span("particles", [&] { particles->update(dt); });
    // The sky goes behind the opaque scene, before whatever blends with it.
    sky_drawn = false;
    in_span("lit scene", [&] {
        // Soft shadows also need the shadow map; otherwise render_scene picks shadowed or
        // unshadowed itself.
        if (features->soft_shadows_on && features->shadow_map_on)
            render_scene_soft_shadows();
        else
            render_scene();
    });
    // Only if the soft-shadow pass did not already draw it, so the sky is drawn at most once a
    // frame.
    if (!sky_drawn) in_span("sky box", [&] { render_sky_box(); });
    if (with_particles) in_span("particles", [&] { particles->draw(); });
    in_span("bloom", [&] { render_bloom(); });
    in_span("composite", [&] { compose_to_back_buffer(); });
}

void HighendRenderer::begin_scene_target() {
    gpu::Device& d = *device();
    scene_target_bound = false;
    // The back buffer and depth are saved in main lighting. With hdr_on the HDR scene is bound,
    // and a null HDR holder binds nothing; otherwise the low-range scene is bound. Both need
    // texture and depth, else drawing stays on the back buffer and scene_target_bound stays false.
    if (features->scene_to_target && main_lighting) {
        MainLightingEffect& ml = *main_lighting;
        ml.saved_back_buffer = d.get_render_target(0);
        ml.saved_depth = d.get_depth_stencil_surface();
        gpu::Texture* texture = nullptr;
        gpu::Surface* depth = nullptr;
        gpu::Ref<gpu::Surface>* surface = nullptr;
        if (features->hdr_on && hdr) {
            texture = hdr->scene_texture.get();
            depth = hdr->scene_depth.get();
            surface = &hdr->scene_surface;
        } else if (!features->hdr_on) {
            texture = ml.scene_texture.get();
            depth = ml.scene_depth.get();
            surface = &ml.scene_surface;
        }
        if (texture != nullptr && depth != nullptr) {
            *surface = texture->get_surface_level(0);
            if (*surface) {
                d.set_render_target(0, surface->get());
                d.set_depth_stencil_surface(depth);
                scene_target_bound = true;
            }
        }
    }
    // The clear and the scene states apply to whichever target ended up bound.
    d.clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    set_scene_states();
}

void HighendRenderer::render_shadow_map() {
    // Skipped unless the flag, the holder, its effect, both textures and the light camera all
    // exist.
    if (!features->shadow_map_on || !shadow_map || !shadow_map->effect ||
        !shadow_map->shadow_target || !shadow_map->shadow_depth_texture ||
        !shadow_map->light_camera)
        return;
    HighendShadowMapEffect& sm = *shadow_map;
    Camera& light_camera = *sm.light_camera;
    gpu::Device& d = *device();
    d.set_render_state(gpu::RenderState::ZENABLE, 1);
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);

    // Without an active camera, the light camera keeps its last aim.
    if (Camera* camera = active_camera())
        DefaultRenderer::aim_light_camera(light_camera, *camera, light->direction);

    gpu::Ref<gpu::Surface> colour = sm.shadow_target->get_surface_level(0);
    gpu::Ref<gpu::Surface> depth = sm.shadow_depth_texture->get_surface_level(0);
    gpu::Ref<gpu::Surface> saved_target, saved_depth;
    // Depth only, into the depth texture: this path has no float-target fallback.
    begin_shadow_pass(d, sm.depth_bias, sm.slope_scale_bias, sm.map_size, &saved_target,
                      &saved_depth, colour.get(), depth.get(), true);
    // The shared frustum now culls from the light camera.
    frustum->build(&light_camera);
    const Matrix4 view_projection =
        *light_camera.get_view_matrix() * *light_camera.get_projection_matrix();
    gpu::Effect& e = *sm.effect;
    d.set_texture(0, nullptr);
    const ShadowReach reach(active_camera(), light_camera, sm.map_size);
    std::uint32_t passes = 0;
    if (e.set_technique(e.get_technique_by_name(HIGHEND_SHADOW_MAP_TECHNIQUE)) &&
        e.begin(&passes, 0)) {
        for (std::uint32_t p = 0; p < passes; ++p) {
            e.begin_pass(p);
            walk_scene(*frustum, [&](const VisiblePart& part) {
                // Parts whose reach test fails cast nothing into the map.
                if (reach.reaches_view(part))
                    draw_shadow_caster(d, e, sm.wvp_mtx, part, view_projection);
            });
            e.end_pass();
        }
        e.end();
    }
    // Runs even when the technique or begin fails, so the saved target and depth are put back
    // every time.
    end_shadow_pass(d, context->device->get_back_buffer_width(),
                    context->device->get_back_buffer_height(), &saved_target, &saved_depth);
}

void HighendRenderer::render_sky_box() {
    // Set first so that render and the soft-shadow pass see the sky as drawn.
    sky_drawn = true;
    draw_sky_box(*device(), main_lighting.get(), active_camera(),
                 context != nullptr ? context->sky_box : nullptr);
}

PassMatrices HighendRenderer::lighting_pass(Camera& camera, bool drift_clouds) {
    // Each call with drift adds frame_dt * CLOUD_DRIFT_SPEED to the shared offset. Without a
    // shadow map, the bias and cameras are null and the size is SHADOW_MAP_SIZE.
    if (drift_clouds) soft_scene_cloud_offset += frame_dt * CLOUD_DRIFT_SPEED;
    if (!shadow_map)
        return make_pass_matrices(camera, nullptr, nullptr, nullptr, SHADOW_MAP_SIZE,
                                  soft_scene_cloud_offset);
    return make_pass_matrices(camera, shadow_map->texture_bias, shadow_map->light_camera.get(),
                              shadow_map->cloud_camera.get(), shadow_map->map_size,
                              soft_scene_cloud_offset);
}

void HighendRenderer::render_scene() {
    Camera* camera = active_camera();
    if (camera == nullptr || !main_lighting || !main_lighting->effect) return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Effect& e = *ml.effect;
    begin_depth_tested_view(*camera);
    // Shadowed needs the flag, the holder and its depth texture. Unshadowed binds the cloud
    // texture, or null, as the projected texture and uses normal maps.
    const bool shadowed = features->shadow_map_on && shadow_map && shadow_map->shadow_depth_texture;
    if (!e.set_technique(lighting_techniques[shadowed ? HL_SHADOWED_PPLIGHT : HL_PPLIGHT])) return;
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    for (std::uint32_t p = 0; p < passes; ++p) {
        e.begin_pass(p);
        // No drift here, so the clouds hold still on this path.
        const PassMatrices pass = lighting_pass(*camera, false);
        if (shadowed) {
            e.set_texture(ml.params[ML_SHADOW_TEX], shadow_map->shadow_depth_texture.get());
        } else {
            e.set_texture(ml.params[ML_PROJ_TEX],
                          shadow_map ? shadow_map->cloud_texture.get() : nullptr);
        }
        // Nothing of these techniques blends: the scene's own order serves,
        // and the sky follows it.
        walk_scene(
            *frustum,
            [&](const VisiblePart& part) {
                set_part_matrices(e, ml, light->direction, *part.world, part.scale, pass);
                draw_textured_materials(part, !shadowed);
            },
            !shadowed);
        e.end_pass();
    }
    e.end();
}

void HighendRenderer::render_scene_soft_shadows() {
    Camera* camera = active_camera();
    if (camera == nullptr || !features->shadow_map_on || !shadow_map || !main_lighting ||
        !main_lighting->effect)
        return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Effect& e = *ml.effect;
    gpu::Device& d = *device();
    begin_depth_tested_view(*camera);
    // The textures are set after begin and before the first pass.
    if (!e.set_technique(lighting_techniques[HL_PROJ_SOFT_SHADOWED_PPLIGHT_BUMP])) return;
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    e.set_texture(ml.params[ML_SHADOW_TEX], shadow_map->shadow_depth_texture.get());
    e.set_texture(ml.params[ML_PROJ_TEX], shadow_map->cloud_texture.get());
    e.set_texture(ml.params[ML_ENV_TEX], ml.env_texture.get());
    for (std::uint32_t p = 0; p < passes; ++p) {
        e.begin_pass(p);
        // Each pass drifts the clouds on once more.
        const PassMatrices pass = lighting_pass(*camera, true);
        // Each pass collects the visible parts ordered from the eye, each flagged as see-through
        // or not, then draws them in that order.
        LitPassOrder order(pass.eye);
        walk_scene(*frustum,
                   [&](const VisiblePart& part) { order.add(part, draws_see_through(part)); });
        order.draw(
            [&](const VisiblePart& part) {
                set_part_matrices(e, ml, light->direction, *part.world, part.scale, pass);
                draw_lit_materials(d, ml, material_table, part);
            },
            [&](const VisiblePart&) {
                // The second callback is where the sky may go inside the pass, while sky_drawn is
                // still false; render_sky_box then sets it.
                if (!sky_drawn)
                    draw_sky_within_pass(d, e, p,
                                         [&] { in_span("sky box", [&] { render_sky_box(); }); });
            });
        e.end_pass();
    }
    e.end();
}

// Needs main_lighting and its effect, which both callers check. Without a normal map,
// use_normal_map is set to 0 for that material.
void HighendRenderer::draw_textured_materials(const VisiblePart& part, bool normal_maps) {
    MainLightingEffect& ml = *main_lighting;
    gpu::Effect& e = *ml.effect;
    const ModelHandle& model = *part.entry->model;
    for (std::uint32_t m = 0; m < model.material_count; ++m) {
        // A material without a diffuse texture keeps the textures of the one before.
        if (model.diffuse != nullptr && model.diffuse[m] != nullptr) {
            e.set_texture(ml.params[ML_DIFFUSE_TEX], handle_texture(model.diffuse[m]));
            if (normal_maps) {
                gpu::Texture* normal =
                    model.normal_maps != nullptr ? handle_texture(model.normal_maps[m]) : nullptr;
                e.set_texture(ml.params[ML_NORMAL_TEX], normal);
                e.set_float(ml.use_normal_map, normal != nullptr ? 1.0f : 0.0f);
            }
        }
        // Committed per material so texture and matrix changes reach the pass before each subset
        // draws.
        e.commit_changes();
        part.mesh->draw_subset(*device(), m);
    }
}
