/*
 * Casts shadows: ShadowReach decides whether a part can throw a shadow into the camera's view,
 * begin_shadow_pass and end_shadow_pass bracket drawing into the shadow map, and
 * draw_shadow_caster draws one part into it. The pass needs begin first, then the casters, then
 * end with the same saved references, since end rebinds the target and depth surface begin stored
 * in them. ShadowReach sweeps a part's bounding sphere, widened by a filter margin, along the
 * light direction and tests it against the view frustum.
 */
#include "render/shadow_pass.h"

#include <algorithm>
#include <cmath>

#include "render/gpu_math.h"
#include "render/render_handles.h"
#include "render/visible_part.h"
#include "scene/camera.h"
#include "scene/mesh_part.h"

namespace {

// A shadow lookup filters over the texels around the one it falls in; two
// texels of margin cover them.
constexpr float SHADOW_FILTER_TEXELS = 2.0f;

}  // namespace

ShadowReach::ShadowReach(Camera* camera, Camera& light_camera, std::uint32_t map_size) {
    const Matrix4* light_view = light_camera.get_view_matrix();
    const Matrix4* light_projection = light_camera.get_projection_matrix();
    // Returns before active_ is assigned; only the last line of the constructor sets it.
    if (camera == nullptr || light_view == nullptr || light_projection == nullptr || map_size == 0)
        return;
    // The light camera looks along its view's z axis, which its view matrix
    // holds in its third column; an orthographic projection spans 2 / m11 by
    // 2 / m22 of the world.
    light_ = vector3_normalize(Vector3(light_view->m[2], light_view->m[6], light_view->m[10]));
    const float sx = light_projection->m[0], sy = light_projection->m[5];
    // The negated tests also stop a NaN scale, and a non-zero m[11] marks a non-orthographic
    // projection, for which one texel size does not hold.
    if (!(sx != 0.0f) || !(sy != 0.0f) || light_projection->m[11] != 0.0f) return;
    // The larger of the two world spans over the map size: a light view spanning 100 by 50 units
    // on a 1024 map gives about 0.098 per texel, so a margin of about 0.195.
    const float texel =
        std::max(2.0f / std::fabs(sx), 2.0f / std::fabs(sy)) / static_cast<float>(map_size);
    margin_ = SHADOW_FILTER_TEXELS * texel;
    view_.build(camera);
    // A non-finite margin or light axis leaves culling off.
    active_ = std::isfinite(margin_) && std::isfinite(light_.x + light_.y + light_.z);
}

bool ShadowReach::reaches_view(const VisiblePart& part) const {
    if (!active_) return true;
    Vector3 centre;
    float radius = 0.0f;
    // A part without a model sphere is always kept.
    if (!part_model_sphere(part, &centre, &radius)) return true;
    // The sphere, grown by the margin, is swept along the light direction; the part is kept when
    // the sweep reaches the view.
    return view_.reaches_sweep(centre.x, centre.y, centre.z, radius + margin_, light_.x, light_.y,
                               light_.z);
}

void begin_shadow_pass(gpu::Device& device, float depth_bias, float slope_scale_bias,
                       std::uint32_t size, gpu::Ref<gpu::Surface>* saved_target,
                       gpu::Ref<gpu::Surface>* saved_depth, gpu::Surface* colour_surface,
                       gpu::Surface* depth_surface, bool depth_texture) {
    // The previous target and depth surface are held in these references until end_shadow_pass
    // rebinds them.
    if (saved_target != nullptr) *saved_target = device.get_render_target(0);
    if (saved_depth != nullptr) *saved_depth = device.get_depth_stencil_surface();
    device.set_render_target(0, colour_surface);
    device.set_depth_stencil_surface(depth_surface);
    // A depth-texture map writes depth only, with the given bias; the float values go to the
    // device as their bit patterns.
    if (depth_texture) {
        device.set_render_state(gpu::RenderState::DEPTHBIAS, gpu::float_bits(depth_bias));
        device.set_render_state(gpu::RenderState::SLOPESCALEDEPTHBIAS,
                                gpu::float_bits(slope_scale_bias));
        device.set_render_state(gpu::RenderState::COLORWRITEENABLE, 0);
    }
    device.set_render_state(gpu::RenderState::ALPHATESTENABLE, 0);
    device.set_render_state(gpu::RenderState::CLIPPLANEENABLE, 0);
    // A depth-only map clears depth alone; a colour map is cleared to all ones along with depth
    // 1.0.
    if (depth_texture)
        device.clear(gpu::CLEAR_ZBUFFER, 0, 1.0f, 0);
    else
        device.clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    // Casters draw inside a one-texel border: a 1024 map gets a 1022-wide viewport starting at (1,
    // 1).
    const std::uint32_t inner = size > 2 ? size - 2 : size;
    device.set_viewport(gpu::Viewport{1, 1, inner, inner, 0.0f, 1.0f});
}

void end_shadow_pass(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                     gpu::Ref<gpu::Surface>* saved_target, gpu::Ref<gpu::Surface>* saved_depth) {
    device.set_viewport(gpu::Viewport{0, 0, width, height, 0.0f, 1.0f});
    device.set_render_state(gpu::RenderState::SLOPESCALEDEPTHBIAS, 0);
    device.set_render_state(gpu::RenderState::DEPTHBIAS, 0);
    // Binding the target resets the viewport to its size; set ours again after.
    if (saved_target != nullptr) device.set_render_target(0, saved_target->get());
    if (saved_depth != nullptr) device.set_depth_stencil_surface(saved_depth->get());
    device.set_viewport(gpu::Viewport{0, 0, width, height, 0.0f, 1.0f});
    // Colour writes are switched fully on whether begin turned them off or not.
    device.set_render_state(gpu::RenderState::COLORWRITEENABLE, 0xF);
    // The saved references are released only after the surfaces are bound again.
    if (saved_depth != nullptr) saved_depth->reset();
    if (saved_target != nullptr) saved_target->reset();
}

void draw_shadow_caster(gpu::Device& device, gpu::Effect& effect, gpu::EffectHandle wvp_mtx,
                        const VisiblePart& part, const Matrix4& view_projection) {
    Matrix4 world, wvp;
    // The part's scale applies before its world matrix, then the view-projection, giving
    // row-vector order.
    matrix4_multiply(&world, &part.scale, part.world);
    matrix4_multiply(&wvp, &world, &view_projection);
    effect.set_matrix(wvp_mtx, to_gpu(wvp));
    // Committed so the running effect pass uses this part's matrix and not the last one.
    effect.commit_changes();
    // Closed models cull counter-clockwise faces; open ones draw both sides so thin sheets still
    // cast.
    device.set_render_state(gpu::RenderState::CULLMODE, model_closed_surface(part.entry->model)
                                                            ? gpu::CULL_CCW
                                                            : gpu::CULL_NONE);
    // One subset per material of the model.
    for (std::uint32_t m = 0; m < part.entry->model->material_count; ++m)
        part.mesh->draw_subset(device, m);
}
