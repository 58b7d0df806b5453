/*
 * Builds the holders of the default shader set, each set-up returning RESULT_OK or RESULT_FAIL.
 * The shadow map holder tries a depth texture with a colour target first, then falls back to a
 * float target with a depth surface. When both fail it clears the shadow feature. Main lighting
 * opens its effect, looks up every technique, and makes an off-screen scene target only when the
 * post-process composite is on. Bloom and post-process open their effect files through the shared
 * helpers.
 */
#include "render/effects/default_setups.h"

#include "backend/gpu/device.h"
#include "kernel/results.h"
#include "render/effects/setup_helpers.h"
#include "render/renderer.h"
#include "render/resource_loaders.h"
#include "scene/camera.h"

namespace {

constexpr const char* CLOTH_TEXTURE = "data/shaders/cloth.dds";
// z behind the camera for a height h: the light looks down at about 45 degrees.
constexpr float CAMERA_BACK_OFFSET = 0.583f;

}  // namespace

// The camera is aimed along the light from the origin, then moved to height `distance` and back by
// distance + CAMERA_BACK_OFFSET. Its view starts as a 15 x 15 orthographic square. The camera is
// allocated with new and returned to the caller.
Camera* make_light_camera(const Vector3& light_direction, float distance) {
    auto* camera = new Camera();
    camera->set_position(0.0f, 0.0f, 0.0f, true, 0);
    camera->look_at(light_direction.x, light_direction.y, light_direction.z, 0);
    camera->set_position(0.0f, distance, -(distance + CAMERA_BACK_OFFSET), true, 0);
    camera->set_orthographic(15.0f, 15.0f, 0.1f, 200.0f);
    return camera;
}

// Resets the holder to a default EmptyEffect; only a null holder fails.
std::uint32_t setup_empty_effect(EmptyEffect* holder) {
    if (holder == nullptr) return RESULT_FAIL;
    *holder = EmptyEffect{};
    return RESULT_OK;
}

// The holder is zeroed first, so a failure leaves its pieces null. The render pass tests those
// pieces, and the light camera is made last, only after the effect opens.
std::uint32_t setup_default_shadow_map(const EffectSetupContext& context, ShadowMapEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    gpu::Device& d = *context.device;
    holder->zero();
    load_texture_file(&d, CLOUD_TEXTURE_FILE, &holder->cloud_texture);
    load_texture_file(&d, CLOTH_TEXTURE, &holder->cloth_texture);
    holder->cloud_camera = make_light_camera(context.light_direction, CLOUD_CAMERA_DISTANCE);
    fill_texture_bias(holder->texture_bias);

    holder->shadow_mode = SHADOW_MODE_DEPTH_TEXTURE;
    // map_size keeps the size chosen here for the light camera's reach and the pass matrices.
    const std::uint32_t size = holder->map_size = shadow_map_size(d);
    holder->shadow_depth_texture = d.create_texture(size, size, 1, gpu::USAGE_DEPTHSTENCIL,
                                                    gpu::Format::D24S8, gpu::Pool::DEFAULT);
    holder->shadow_target = square_target(d, size, gpu::Format::R5G6B5);
    if (!holder->shadow_depth_texture || !holder->shadow_target) {
        holder->shadow_depth_texture.reset();
        holder->shadow_target.reset();
        holder->shadow_mode = SHADOW_MODE_FLOAT_TARGET;
        holder->shadow_target = square_target(d, size, gpu::Format::R32F);
        holder->shadow_depth_surface =
            d.create_depth_stencil_surface(size, size, gpu::Format::D24S8);
        if (!holder->shadow_target || !holder->shadow_depth_surface) {
            holder->shadow_target.reset();
            holder->shadow_depth_surface.reset();
            // Clearing shadow_map_on makes render_shadow_map skip itself from then on.
            context.features->shadow_map_on = false;
            holder->shadow_mode = SHADOW_MODE_FAILED;
            return RESULT_FAIL;
        }
    }
    if (!open_shadow_map_effect(context, DEFAULT_SHADOW_MAP_FILE, SHADOW_MAP_TECHNIQUE_NAMES,
                                SM_TECHNIQUE_COUNT, &holder->effect, &holder->wvp_mtx))
        return RESULT_FAIL;
    holder->depth_bias = SHADOW_DEPTH_BIAS;
    holder->slope_scale_bias = SHADOW_SLOPE_SCALE_BIAS;
    holder->light_camera = make_light_camera(context.light_direction, SHADOW_CAMERA_DISTANCE);
    return RESULT_OK;
}

std::uint32_t setup_default_main_lighting(const EffectSetupContext& context,
                                          MainLightingEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    RenderFeatures& f = *context.features;
    if (!open_main_lighting(context, DEFAULT_MAIN_LIGHTING_FILE, holder)) return RESULT_FAIL;
    for (std::uint32_t i = 0; i < ML_TECHNIQUE_COUNT; ++i)
        holder->techniques[i] =
            holder->effect->get_technique_by_name(MAIN_LIGHTING_TECHNIQUE_NAMES[i]);
    require_techniques(context, *holder->effect, MAIN_LIGHTING_TECHNIQUE_NAMES, ML_TECHNIQUE_COUNT);

    // Only one of these flags leads anywhere: the early return below demands post_process_on, so
    // the others alone never create a target.
    const bool wants_target = f.bloom_on || f.scene_target_request || f.effect_slot_5 ||
                              f.effect_slot_7 || f.post_process_on;
    // Only the post-process composite brings an off-screen scene to the
    // screen; without it the scene is drawn straight into the back buffer.
    if (!wants_target || !f.post_process_on) return RESULT_OK;
    if (!create_scene_target(context, holder)) return RESULT_FAIL;
    // scene_to_target is set only after the target exists, so begin_scene_target and the composite
    // never see it without one.
    f.scene_to_target = true;
    return RESULT_OK;
}

std::uint32_t setup_default_bloom(const EffectSetupContext& context, BloomEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    // The old holder's device objects are released before it is reset to defaults.
    holder->release();
    *holder = BloomEffect{};
    // Missing targets leave the effect in place; the bloom pass then skips itself.
    create_bloom_targets(*context.device, bloom_target_size(*context.device), holder);
    if (!open_bloom_effect(context, DEFAULT_BLOOM_FILE, BLOOM_LDR_TECHNIQUE_COUNT, holder))
        return RESULT_FAIL;
    return RESULT_OK;
}

std::uint32_t setup_default_post_process(const EffectSetupContext& context,
                                         PostProcessEffect* holder) {
    return setup_post_process_effect(context, DEFAULT_POST_PROCESS_FILE, holder);
}
