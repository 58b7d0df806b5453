#include "render/effects/default_setups.h"

#include <string>

#include "backend/gpu/device.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "render/effects/setup_helpers.h"
#include "render/renderer.h"
#include "render/resource_loaders.h"
#include "scene/camera.h"

namespace {

constexpr const char* CLOUD_TEXTURE = "data/shaders/moln.dds";
constexpr const char* CLOTH_TEXTURE = "data/shaders/cloth.dds";
constexpr const char* ENV_TEXTURE = "data/shaders/envmap2.dds";
constexpr float DEPTH_BIAS = 0.00004f;
constexpr float SLOPE_SCALE_BIAS = 1.8f;
// Heights of the light cameras: the cloud camera sees further than the shadow one.
constexpr float SHADOW_CAMERA_DISTANCE = 10.0f;
constexpr float CLOUD_CAMERA_DISTANCE = 30.0f;
// z behind the camera for a height h: the light looks down at about 45 degrees.
constexpr float CAMERA_BACK_OFFSET = 0.583f;

void set_colour(gpu::Effect& effect, gpu::EffectHandle h, float r, float g, float b, float a) {
    effect.set_vector(h, {r, g, b, a});
}

}  // namespace

Camera* make_light_camera(const Vector3& light_direction, float distance) {
    auto* camera = new Camera();
    camera->set_position(0.0f, 0.0f, 0.0f, true, 0);
    camera->look_at(light_direction.x, light_direction.y, light_direction.z, 0);
    camera->set_position(0.0f, distance, -(distance + CAMERA_BACK_OFFSET), true, 0);
    camera->set_orthographic(15.0f, 15.0f, 0.1f, 200.0f);
    return camera;
}

std::uint32_t setup_empty_effect(EmptyEffect* holder) {
    if (holder == nullptr) return RESULT_FAIL;
    *holder = EmptyEffect{};
    return RESULT_OK;
}

std::uint32_t setup_default_shadow_map(const EffectSetupContext& context, ShadowMapEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    gpu::Device& d = *context.device;
    holder->zero();
    load_texture_file(&d, CLOUD_TEXTURE, &holder->cloud_texture);
    load_texture_file(&d, CLOTH_TEXTURE, &holder->cloth_texture);
    holder->cloud_camera = make_light_camera(context.light_direction, CLOUD_CAMERA_DISTANCE);
    fill_texture_bias(holder->texture_bias);

    holder->shadow_mode = SHADOW_MODE_DEPTH_TEXTURE;
    holder->shadow_depth_texture =
        d.create_texture(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 1, gpu::USAGE_DEPTHSTENCIL,
                         gpu::Format::D24S8, gpu::Pool::DEFAULT);
    holder->shadow_target = square_target(d, SHADOW_MAP_SIZE, gpu::Format::R5G6B5);
    if (!holder->shadow_depth_texture || !holder->shadow_target) {
        holder->shadow_depth_texture.reset();
        holder->shadow_target.reset();
        holder->shadow_mode = SHADOW_MODE_FLOAT_TARGET;
        holder->shadow_target = square_target(d, SHADOW_MAP_SIZE, gpu::Format::R32F);
        holder->shadow_depth_surface =
            d.create_depth_stencil_surface(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, gpu::Format::D24S8);
        if (!holder->shadow_target || !holder->shadow_depth_surface) {
            holder->shadow_target.reset();
            holder->shadow_depth_surface.reset();
            context.features->shadow_map_on = false;
            holder->shadow_mode = SHADOW_MODE_FAILED;
            return RESULT_FAIL;
        }
    }
    if (!open_setup_effect(&d, DEFAULT_SHADOW_MAP_FILE, &holder->effect)) {
        // Without its effect the shadow pass cannot run: say so through the flag.
        context.features->shadow_map_on = false;
        return RESULT_FAIL;
    }
    holder->wvp_mtx = holder->effect->get_parameter_by_name("g_wvp_mtx");
    holder->depth_bias = DEPTH_BIAS;
    holder->slope_scale_bias = SLOPE_SCALE_BIAS;
    holder->light_camera = make_light_camera(context.light_direction, SHADOW_CAMERA_DISTANCE);
    return RESULT_OK;
}

std::uint32_t setup_default_main_lighting(const EffectSetupContext& context,
                                          MainLightingEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    gpu::Device& d = *context.device;
    RenderFeatures& f = *context.features;
    holder->release();
    *holder = MainLightingEffect{};
    if (!open_setup_effect(&d, DEFAULT_MAIN_LIGHTING_FILE, &holder->effect)) return RESULT_FAIL;
    gpu::Effect& e = *holder->effect;
    look_up_parameters(e, MAIN_LIGHTING_PARAM_NAMES, ML_PARAM_COUNT, holder->params);
    for (std::uint32_t i = 0; i < ML_TECHNIQUE_COUNT; ++i)
        holder->techniques[i] = e.get_technique_by_name(MAIN_LIGHTING_TECHNIQUE_NAMES[i]);
    holder->use_normal_map = e.get_parameter_by_name("g_use_normal_map");
    load_texture_file(&d, ENV_TEXTURE, &holder->env_texture);

    set_colour(e, holder->params[ML_AMB_LIGHT_COLOR], 0.4f, 0.5f, 0.6f, 1.0f);
    set_colour(e, holder->params[ML_DIFF_LIGHT_COLOR], 1.0f, 0.85f, 0.65f, 1.0f);
    if (!f.hdr_on)
        set_colour(e, holder->params[ML_SPEC_LIGHT_COLOR], 1.0f, 0.9f, 0.75f, 1.0f);
    else if (!f.hdr_option)
        set_colour(e, holder->params[ML_SPEC_LIGHT_COLOR], 1.5f, 1.35f, 1.125f, 1.5f);
    else
        set_colour(e, holder->params[ML_SPEC_LIGHT_COLOR], 2.0f, 1.8f, 1.5f, 2.0f);

    const bool wants_target = f.bloom_on || f.scene_target_request || f.effect_slot_5 ||
                              f.effect_slot_7 || f.post_process_on;
    // Only the post-process composite brings an off-screen scene to the
    // screen; without it the scene is drawn straight into the back buffer.
    if (!wants_target || !f.post_process_on) return RESULT_OK;
    holder->target_width = context.back_buffer_width;
    holder->target_height = context.back_buffer_height;
    holder->scene_texture =
        d.create_texture(holder->target_width, holder->target_height, 1, gpu::USAGE_RENDERTARGET,
                         gpu::Format::A8B8G8R8, gpu::Pool::DEFAULT);
    holder->scene_depth = d.create_depth_stencil_surface(holder->target_width,
                                                         holder->target_height, gpu::Format::D24S8);
    if (!holder->scene_texture || !holder->scene_depth) return RESULT_FAIL;
    f.scene_to_target = true;
    return RESULT_OK;
}

std::uint32_t setup_default_bloom(const EffectSetupContext& context, BloomEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    gpu::Device& d = *context.device;
    holder->release();
    *holder = BloomEffect{};
    holder->bloom_target1 = square_target(d, BLOOM_TARGET_SIZE, gpu::Format::A8B8G8R8);
    holder->bloom_target2 = square_target(d, BLOOM_TARGET_SIZE, gpu::Format::A8B8G8R8);
    if (!open_setup_effect(&d, DEFAULT_BLOOM_FILE, &holder->effect)) {
        context.features->bloom_on = false;
        return RESULT_FAIL;
    }
    look_up_parameters(*holder->effect, BLOOM_PARAM_NAMES, BLOOM_PARAM_COUNT, holder->params);
    return RESULT_OK;
}

std::uint32_t setup_default_post_process(const EffectSetupContext& context,
                                         PostProcessEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    holder->release();
    *holder = PostProcessEffect{};
    if (!open_setup_effect(context.device, DEFAULT_POST_PROCESS_FILE, &holder->effect)) {
        context.features->post_process_on = false;
        return RESULT_FAIL;
    }
    look_up_parameters(*holder->effect, POST_PROCESS_PARAM_NAMES, PP_PARAM_COUNT, holder->params);
    return RESULT_OK;
}
