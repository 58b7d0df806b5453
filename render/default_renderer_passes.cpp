/*
 * Draws one frame of path 1. render calls the passes in a fixed order, and they share state
 * through members. frame_dt drives how far the clouds drift. sky_drawn makes sure the sky box is
 * drawn once, inside or after the lit scene. The two cloud offsets keep the scene's and the
 * cloth's cloud projections apart. begin_scene_target saves the back buffer and depth surface in
 * the main lighting holder, and compose_to_back_buffer restores and releases them. The shadow pass
 * leaves its map in the shadow holder, and the scene and cloth passes then sample it.
 */
#include <cmath>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "render/default_renderer.h"
#include "render/gpu_math.h"
#include "render/lit_material.h"
#include "render/lit_pass_order.h"
#include "render/particles/particle_effect_library.h"
#include "render/render_device.h"
#include "render/render_handles.h"
#include "render/screen_quad.h"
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

// Height by which the cloth is raised in the lit pass; the shadow pass draws it without this lift.
constexpr float CLOTH_LIFT = 0.05f;
// This path culls a stretched rope with its length alone, not the model's stretch.
constexpr float ROPE_CULL_SCALE = 1.0f;

// One side's light colours for the cloth, as set on the ambient and diffuse parameters before its
// subset is drawn.
struct AmbientDiffuse {
    float ambient[4];
    float diffuse[4];
};

// Multiplies a by b in the matrix library's order; the shadow pass uses it as view x projection.
Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    matrix4_multiply(&out, &a, &b);
    return out;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    matrix4_translation(&m, x, y, z);
    return m;
}

void set_matrix(gpu::Effect& e, gpu::EffectHandle h, const Matrix4& m) {
    e.set_matrix(h, to_gpu(m));
}

}  // namespace

// The cloth is updated before the shadow map, so this frame's sail casts the shadow. frame_dt is
// stored first because pass_matrices reads it. Particles are updated only when the feature is on
// and the library exists, and the same test gates their drawing.
void DefaultRenderer::render(float dt) {
    if (device() == nullptr) return;
    frame_dt = dt;
    const bool with_particles = features->particle_effects_on && particles;
    in_span("clear", [&] { begin_scene_target(); });
    in_span("cloth", [&] { update_cloth_mesh(); });
    in_span("shadow map", [&] { render_shadow_map(); });
    if (with_particles) in_span("particles", [&] { particles->update(dt); });
    // The sky goes behind the opaque scene, before whatever blends with it.
    sky_drawn = false;
    in_span("lit scene", [&] { render_scene(); });
    if (!sky_drawn) in_span("sky box", [&] { render_sky_box(); });
    in_span("cloth", [&] { render_cloth(); });
    if (with_particles) in_span("particles", [&] { particles->draw(); });
    in_span("bloom", [&] { render_bloom(); });
    in_span("composite", [&] { compose_to_back_buffer(); });
}

// The hardware variant is taken only when a shadow map exists in depth-texture mode. The
// float-target mode and having no shadow holder at all both take the software variant.
gpu::EffectHandle DefaultRenderer::main_technique(MainLightingTechnique hw,
                                                  MainLightingTechnique sw) const {
    const bool depth_texture = shadow_map && shadow_map->shadow_mode == SHADOW_MODE_DEPTH_TEXTURE;
    return main_lighting->techniques[depth_texture ? hw : sw];
}

// The map the lit passes sample: the depth texture in depth-texture mode, otherwise the float
// colour target; null without a shadow holder.
gpu::Texture* DefaultRenderer::shadow_texture() const {
    if (!shadow_map) return nullptr;
    return shadow_map->shadow_mode == SHADOW_MODE_DEPTH_TEXTURE
               ? shadow_map->shadow_depth_texture.get()
               : shadow_map->shadow_target.get();
}

// The back buffer and depth surface are saved whenever the scene goes to a target, even if the
// scene texture or depth is missing, because compose_to_back_buffer restores from them. Only the
// z-buffer is cleared; colour is left for the sky box and the scene to cover.
void DefaultRenderer::begin_scene_target() {
    gpu::Device& d = *device();
    if (features->scene_to_target && main_lighting) {
        MainLightingEffect& ml = *main_lighting;
        ml.saved_back_buffer = d.get_render_target(0);
        ml.saved_depth = d.get_depth_stencil_surface();
        if (ml.scene_texture && ml.scene_depth) {
            ml.scene_surface = ml.scene_texture->get_surface_level(0);
            d.set_render_target(0, ml.scene_surface.get());
            d.set_depth_stencil_surface(ml.scene_depth.get());
        }
    }
    d.clear(gpu::CLEAR_ZBUFFER, 0, 1.0f, 0);
    set_scene_states();
}

// Skips the whole pass unless the feature, holder, effect, colour target and light camera all
// exist. Each mode also needs its own depth resource.
void DefaultRenderer::render_shadow_map() {
    if (!features->shadow_map_on || !shadow_map || !shadow_map->effect ||
        !shadow_map->shadow_target || shadow_map->light_camera == nullptr)
        return;
    ShadowMapEffect& sm = *shadow_map;
    const bool depth_texture = sm.shadow_mode == SHADOW_MODE_DEPTH_TEXTURE;
    if (depth_texture ? !sm.shadow_depth_texture : !sm.shadow_depth_surface) return;
    gpu::Device& d = *device();
    d.set_render_state(gpu::RenderState::ZENABLE, 1);
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);

    // Without an active camera the light camera keeps last frame's size and position.
    if (Camera* camera = active_camera())
        aim_light_camera(*sm.light_camera, *camera, light->direction);

    gpu::Ref<gpu::Surface> colour = sm.shadow_target->get_surface_level(0);
    gpu::Ref<gpu::Surface> depth =
        depth_texture ? sm.shadow_depth_texture->get_surface_level(0) : sm.shadow_depth_surface;
    gpu::Ref<gpu::Surface> saved_target, saved_depth;
    // begin_shadow_pass stores the bound target and depth in saved_target and saved_depth;
    // end_shadow_pass restores them from there.
    begin_shadow_pass(d, sm.depth_bias, sm.slope_scale_bias, sm.map_size, &saved_target,
                      &saved_depth, colour.get(), depth.get(), depth_texture);
    // The frustum is rebuilt from the light camera, so the caster culling below is done against
    // the light's view, not the player's camera.
    frustum->build(sm.light_camera);
    const Matrix4 view_projection =
        *sm.light_camera->get_view_matrix() * *sm.light_camera->get_projection_matrix();
    gpu::Effect& e = *sm.effect;
    e.set_technique(e.get_technique_by_name(
        SHADOW_MAP_TECHNIQUE_NAMES[depth_texture ? SM_GENERATION_HW : SM_GENERATION_SW]));
    d.set_texture(0, nullptr);
    draw_shadow_casters(e, view_projection,
                        ShadowReach(active_camera(), *sm.light_camera, sm.map_size));
    end_shadow_pass(d, context->device->get_back_buffer_width(),
                    context->device->get_back_buffer_height(), &saved_target, &saved_depth);
}

// In every effect pass, draws each visible scene part that the ShadowReach accepts. Then it draws
// both cloth subsets with the light's view-projection alone, since the grid's vertices are already
// moved by the cloth matrices. Returns at once when the effect fails to begin.
void DefaultRenderer::draw_shadow_casters(gpu::Effect& e, const Matrix4& view_projection,
                                          const ShadowReach& reach) {
    gpu::Device& d = *device();
    const gpu::EffectHandle wvp = shadow_map->wvp_mtx;
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    for (std::uint32_t p = 0; p < passes; ++p) {
        e.begin_pass(p);
        for_each_visible_scene_part(*frustum, ROPE_CULL_SCALE, [&](const VisiblePart& part) {
            if (reach.reaches_view(part)) draw_shadow_caster(d, e, wvp, part, view_projection);
        });
        if (gpu::Mesh* mesh = cloth.mesh()) {
            set_matrix(e, wvp, view_projection);
            e.commit_changes();
            mesh->draw_subset(d, 0);
            mesh->draw_subset(d, 1);
        }
        e.end_pass();
    }
    e.end();
}

// Marks the sky as drawn so render and the scene pass do not draw it a second time.
void DefaultRenderer::render_sky_box() {
    sky_drawn = true;
    draw_sky_box(*device(), main_lighting.get(), active_camera(),
                 context != nullptr ? context->sky_box : nullptr);
}

// Each call advances *cloud_offset by frame_dt x CLOUD_DRIFT_SPEED before building the matrices.
// Without a shadow holder the shadow and cloud projections get null inputs and the default
// SHADOW_MAP_SIZE.
PassMatrices DefaultRenderer::pass_matrices(Camera& camera, float* cloud_offset) const {
    *cloud_offset += frame_dt * CLOUD_DRIFT_SPEED;
    if (!shadow_map)
        return make_pass_matrices(camera, nullptr, nullptr, nullptr, SHADOW_MAP_SIZE,
                                  *cloud_offset);
    return make_pass_matrices(camera, shadow_map->texture_bias, shadow_map->light_camera,
                              shadow_map->cloud_camera, shadow_map->map_size, *cloud_offset);
}

void DefaultRenderer::set_part_matrices(const Matrix4& world, const Matrix4& scale,
                                        const PassMatrices& pass) {
    ::set_part_matrices(*main_lighting->effect, *main_lighting, light->direction, world, scale,
                        pass);
}

// Needs an active camera and the main lighting effect; it also stops when the technique cannot be
// set or the effect fails to begin. The shadow, cloud and environment textures are set once for
// all passes. Each pass then collects the objects again and draws them in the order LitPassOrder
// chooses for the eye.
void DefaultRenderer::render_scene() {
    Camera* camera = active_camera();
    if (camera == nullptr || !main_lighting || !main_lighting->effect) return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Effect& e = *ml.effect;
    begin_depth_tested_view(*camera);
    if (!e.set_technique(main_technique(ML_MAINLIGHTING_HW, ML_MAINLIGHTING_SW))) return;
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    e.set_texture(ml.params[ML_SHADOW_TEX], shadow_texture());
    e.set_texture(ml.params[ML_PROJ_TEX], shadow_map ? shadow_map->cloud_texture.get() : nullptr);
    e.set_texture(ml.params[ML_ENV_TEX], ml.env_texture.get());
    for (std::uint32_t p = 0; p < passes; ++p) {
        e.begin_pass(p);
        // Each pass drifts the scene's clouds on once more.
        const PassMatrices pass = pass_matrices(*camera, &scene_cloud_offset);
        LitPassOrder order(pass.eye);
        // With no core, no parts are drawn, but the passes still begin and end.
        if (g_core != nullptr) {
            g_core->begin_iteration();
            while (EngineObject* object = g_core->next_object()) collect_object(object, order);
        }
        // The first callback draws each part with its matrices and the material table. The second
        // draws the sky inside the pass, and only until render_sky_box has set sky_drawn.
        order.draw(
            [&](const VisiblePart& part) {
                set_part_matrices(*part.world, part.scale, pass);
                draw_lit_materials(*device(), *main_lighting, material_table, part);
            },
            [&](const VisiblePart&) {
                if (!sky_drawn)
                    draw_sky_within_pass(*device(), *main_lighting->effect, p,
                                         [&] { in_span("sky box", [&] { render_sky_box(); }); });
            });
        e.end_pass();
    }
    e.end();
}

// Objects without a visible actor are skipped. A cloth sail's parts feed the cloth grid's matrices
// through take_cloth_sail and are not lit as parts. Every other visible part is queued, flagged by
// whether it is drawn see-through.
void DefaultRenderer::collect_object(EngineObject* object, LitPassOrder& order) {
    Actor* actor = visible_actor(object);
    if (actor == nullptr) return;
    ObjectParts& parts = *actor->parts;
    if (take_cloth_sail(parts, cloth)) return;
    for_each_visible_part(parts, *frustum, ROPE_CULL_SCALE, [&](const VisiblePart& part) {
        order.add(part, draws_see_through(part));
    });
}

// Draws the sail after the lit scene with the cloth technique and cloth texture, depth tested and
// written. The textures and pass matrices are set before the effect begins.
void DefaultRenderer::render_cloth() {
    Camera* camera = active_camera();
    gpu::Mesh* mesh = cloth.mesh();
    if (camera == nullptr || mesh == nullptr || !main_lighting || !main_lighting->effect) return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Effect& e = *ml.effect;
    gpu::Device& d = *device();
    d.set_render_state(gpu::RenderState::ZENABLE, 1);
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
    if (!e.set_technique(main_technique(ML_CLOTH_HW, ML_CLOTH_SW))) return;
    e.set_texture(ml.params[ML_PROJ_TEX], shadow_map ? shadow_map->cloud_texture.get() : nullptr);
    e.set_texture(ml.params[ML_ENV_TEX], ml.env_texture.get());
    e.set_texture(ml.params[ML_DIFFUSE_TEX],
                  shadow_map ? shadow_map->cloth_texture.get() : nullptr);
    e.set_texture(ml.params[ML_SHADOW_TEX], shadow_texture());
    // Unlike the scene's, the cloth's clouds drift once a frame, whatever the passes.
    const PassMatrices pass = pass_matrices(*camera, &cloth_cloud_offset);
    // The cloth is given no scale of its own: identity, with only the CLOTH_LIFT translation as
    // its world matrix.
    Matrix4 identity;
    matrix4_identity(&identity);
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    for (std::uint32_t p = 0; p < passes; ++p) {
        e.begin_pass(p);
        set_part_matrices(translation(0.0f, CLOTH_LIFT, 0.0f), identity, pass);
        // Both sides share one ambient; the front (subset 0) gets a brighter diffuse than the back
        // (subset 1), and commit_changes sends each before its subset is drawn.
        const AmbientDiffuse sides[2] = {
            {{0.36f, 0.24f, 0.36f, 0.6f}, {0.72f, 0.72f, 0.54f, 0.9f}},
            {{0.36f, 0.24f, 0.36f, 0.6f}, {0.48f, 0.48f, 0.36f, 0.6f}},
        };
        for (std::uint32_t side = 0; side < 2; ++side) {
            e.set_floats(ml.params[ML_AMB_LIGHT_COLOR], sides[side].ambient, 4);
            e.set_floats(ml.params[ML_DIFF_LIGHT_COLOR], sides[side].diffuse, 4);
            e.commit_changes();
            mesh->draw_subset(d, side);
        }
        e.end_pass();
    }
    e.end();
}

void DefaultRenderer::render_bloom() {
    // Bloom reads the off-screen scene; without it there is nothing to
    // bloom, and leaving a bloom target bound would keep the frame off the screen.
    if (!features->bloom_on || !features->scene_to_target || !bloom || !bloom->effect ||
        !bloom->bloom_target1 || !bloom->bloom_target2 || !main_lighting ||
        !main_lighting->scene_texture)
        return;
    gpu::Device& d = *device();
    BloomEffect& b = *bloom;
    gpu::Effect& e = *b.effect;
    float offsets[16][2] = {};
    float weights[16] = {};
    // The quads test no depth, and a depth surface smaller than a bloom
    // target would clip what is drawn into it; the composite binds the
    // saved one again.
    d.set_depth_stencil_surface(nullptr);

    // Binds level 0 of `target`, samples `source`, and draws one full quad with the named
    // technique.
    auto run = [&](gpu::Texture* target, gpu::Texture* source, BloomTechnique technique) {
        gpu::Ref<gpu::Surface> surface = target->get_surface_level(0);
        d.set_render_target(0, surface.get());
        e.set_texture(b.params[BLOOM_TEX_RENDERTARGET], source);
        draw_effect_quad(d, e, e.get_technique_by_name(BLOOM_TECHNIQUE_NAMES[technique]),
                         surface.get());
    };

    // Three runs, ending in bloom_target1, which the composite reads. First the scene is
    // downsampled into target 1 with a 4 x 4 grid spread by 5. Then target 1 is blurred into
    // target 2 with 128 x 128 Gaussian offsets (deviation 1.1). Finally target 2 is blurred back
    // into target 1 with 64 x 64 offsets (deviation 1.3).
    grid_4x4_offsets(context->device->get_back_buffer_width(),
                     context->device->get_back_buffer_height(), 5.0f, offsets);
    e.set_value(b.params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
    run(b.bloom_target1.get(), main_lighting->scene_texture.get(), BLOOM_DOWNSAMPLE_LDR);

    gauss_blur_5x5_offsets(128, 128, offsets, weights, 1.1f);
    e.set_value(b.params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
    e.set_value(b.params[BLOOM_SAMPLE_WEIGHTS], weights, sizeof weights);
    run(b.bloom_target2.get(), b.bloom_target1.get(), BLOOM_BLUR_GAUSS_LDR);

    gauss_blur_5x5_offsets(64, 64, offsets, weights, 1.3f);
    e.set_value(b.params[BLOOM_SAMPLE_OFFSETS], offsets, sizeof offsets);
    e.set_value(b.params[BLOOM_SAMPLE_WEIGHTS], weights, sizeof weights);
    run(b.bloom_target1.get(), b.bloom_target2.get(), BLOOM_BLUR_GAUSS_LDR);
}

// Runs only when the scene went to a target. It puts back the saved back buffer and depth and
// drops the scene surface reference taken in begin_scene_target. The off-screen scene reaches the
// screen only through the post-process quad: the bloom composite when bloom is on, otherwise
// PP_WIGGLE.
void DefaultRenderer::compose_to_back_buffer() {
    if (!features->scene_to_target || !main_lighting) return;
    MainLightingEffect& ml = *main_lighting;
    gpu::Device& d = *device();
    if (ml.saved_back_buffer) d.set_render_target(0, ml.saved_back_buffer.get());
    d.set_depth_stencil_surface(ml.saved_depth.get());
    ml.scene_surface.reset();
    if (post_process && post_process->effect && ml.saved_back_buffer) {
        PostProcessEffect& pp = *post_process;
        gpu::Effect& e = *pp.effect;
        e.set_texture(pp.params[PP_TEX_RENDERTARGET], ml.scene_texture.get());
        const bool with_bloom = features->bloom_on && bloom && bloom->effect;
        if (with_bloom) e.set_texture(pp.params[PP_TEX_BLOOM], bloom->bloom_target1.get());
        draw_effect_quad(
            d, e,
            e.get_technique_by_name(
                POST_PROCESS_TECHNIQUE_NAMES[with_bloom ? PP_COMPOSITE_BLOOM : PP_WIGGLE]),
            ml.saved_back_buffer.get());
    }
    // The saved references are released each frame; begin_scene_target takes them again on the
    // next one.
    ml.saved_back_buffer.reset();
    ml.saved_depth.reset();
}

void DefaultRenderer::draw_screen_quad(gpu::Surface* target, float u_min, float v_min, float u_max,
                                       float v_max) {
    ::draw_screen_quad(*device(), target, u_min, v_min, u_max, v_max);
}
