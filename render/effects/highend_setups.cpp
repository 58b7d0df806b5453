/*
 * Sets up the high-end path's holders: the HDR scene target with its optional luminance chain,
 * bloom, post-process, the shadow map and main lighting. Each set-up empties or fills its holder
 * and turns off the matching RenderFeatures flag when a resource is missing. Main lighting then
 * reads hdr_on, hdr_option, bloom_on and post_process_on to choose its specular colour and whether
 * to draw into an off-screen scene target. It therefore reflects the other set-ups only when it
 * runs after them.
 */
#include "render/effects/highend_setups.h"

#include "backend/gpu/device.h"
#include "kernel/results.h"
#include "render/effects/setup_helpers.h"
#include "render/render_device.h"
#include "render/renderer.h"
#include "render/resource_loaders.h"
#include "scene/camera.h"

namespace {

constexpr const char* PROJECTED_TEXTURE = "data/shaders/knottrig.dds";
// White in every channel: the luminance starts out at 1, not at black.
constexpr gpu::Color LUMINANCE_START = 0xFFFFFFFF;
constexpr gpu::Color SCALED_SCENE_START = 0x80FF8080;

// One candidate scene format. floating_point is copied into HdrEffect::float_scene when this
// format is chosen.
struct SceneFormat {
    gpu::Format format;
    bool floating_point;
};
// Tried in this order, and the first renderable format wins. For example, a device without
// A16B16G16R16F but with A32B32G32R32F gets the 32-bit float scene.
constexpr SceneFormat SCENE_FORMATS[] = {
    {gpu::Format::A16B16G16R16F, true},
    {gpu::Format::A32B32G32R32F, true},
    {gpu::Format::A16B16G16R16, false},
};

// Asks whether format can be a render target with an X8R8G8B8 display format. Returns false when
// there is no render device.
bool renderable(const HighendSetupContext& context, gpu::Format format) {
    return context.render_device != nullptr &&
           context.render_device->supports_render_target_format(gpu::Format::X8R8G8B8, format);
}

// Step 2 of the HDR set-up onwards, with the measurement: false leaves flag 3 to the caller.
bool create_luminance_chain(const HighendSetupContext& context, HdrEffect* holder) {
    gpu::Device& d = *context.device;
    if (!open_setup_effect(&d, HIGHEND_HDR_FILE, &holder->effect)) return false;
    gpu::Effect& e = *holder->effect;
    look_up_parameters(e, HDR_PARAM_NAMES, HDR_PARAM_COUNT, holder->params);
    for (std::uint32_t i = 0; i < HDR_TECHNIQUE_COUNT; ++i)
        holder->techniques[i] = e.get_technique_by_name(HDR_TECHNIQUE_NAMES[i]);
    require_techniques(context, e, HDR_TECHNIQUE_NAMES, HDR_TECHNIQUE_COUNT);
    if (renderable(context, gpu::Format::R32F))
        holder->luminance_format = gpu::Format::R32F;
    else if (renderable(context, gpu::Format::R16F))
        holder->luminance_format = gpu::Format::R16F;
    else
        return false;
    // Level i is 1 << 2i texels square, so i = 0..3 gives 1, 4, 16 and 64, smallest first.
    for (std::uint32_t i = 0; i < LUMINANCE_CHAIN_LENGTH; ++i)
        holder->luminance[i] = square_target(d, 1u << (2 * i), holder->luminance_format);
    holder->adapted_current = square_target(d, 1, holder->luminance_format);
    holder->adapted_previous = square_target(d, 1, holder->luminance_format);
    // Uses the scene format that setup_hdr chose, so that choice must be made before this runs.
    holder->scaled_scene = square_target(d, SCALED_SCENE_SIZE, holder->scene_format);
    // A measurement with a target missing would read or write nothing.
    if (!holder->has_luminance_targets()) return false;
    RenderDevice& rd = *context.render_device;
    rd.clear_texture(holder->adapted_current.get(), LUMINANCE_START);
    rd.clear_texture(holder->adapted_previous.get(), LUMINANCE_START);
    for (auto& l : holder->luminance) rd.clear_texture(l.get(), LUMINANCE_START);
    rd.clear_texture(holder->scaled_scene.get(), SCALED_SCENE_START);
    return true;
}

}  // namespace

std::uint32_t setup_hdr(const HighendSetupContext& context, HdrEffect* holder) {
    // Without features there is no flag to report through, so this fails and changes nothing.
    if (context.features == nullptr) return RESULT_FAIL;
    RenderFeatures& f = *context.features;
    if (!can_set_up(context, holder) || context.render_device == nullptr) {
        f.hdr_on = false;
        return RESULT_FAIL;
    }
    // release drops the old device objects first, and the assignment then resets formats, sizes
    // and handles, so a repeated set-up starts from nothing.
    holder->release();
    *holder = HdrEffect{};
    holder->width = context.back_buffer_width;
    holder->height = context.back_buffer_height;
    for (const SceneFormat& s : SCENE_FORMATS) {
        if (!renderable(context, s.format)) continue;
        holder->scene_format = s.format;
        holder->float_scene = s.floating_point;
        break;
    }
    if (holder->scene_format == gpu::Format::UNKNOWN) {
        f.hdr_on = false;
        return RESULT_FAIL;
    }
    gpu::Device& d = *context.device;
    holder->scene_texture =
        d.create_texture(holder->width, holder->height, 1, gpu::USAGE_RENDERTARGET,
                         holder->scene_format, gpu::Pool::DEFAULT);
    holder->scene_depth =
        d.create_depth_stencil_surface(holder->width, holder->height, gpu::Format::D24S8);
    if (!holder->scene_texture || !holder->scene_depth) {
        // Without its HDR target the scene goes the low-range way, into a
        // target the main-lighting set-up then makes.
        holder->scene_texture.reset();
        holder->scene_depth.reset();
        f.hdr_on = false;
        return RESULT_FAIL;
    }
    // With the measurement option off, the holder has only the scene target and its depth, and
    // that counts as success.
    if (!f.hdr_option) return RESULT_OK;
    // A failed chain turns off only hdr_option: hdr_on and the scene target are left as made.
    if (!create_luminance_chain(context, holder)) {
        f.hdr_option = false;
        return RESULT_FAIL;
    }
    return RESULT_OK;
}

std::uint32_t setup_highend_bloom(const EffectSetupContext& context, BloomEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    holder->release();
    *holder = BloomEffect{};
    // A bloom without its targets would render into nothing.
    if (!create_bloom_targets(*context.device, HIGHEND_BLOOM_TARGET_SIZE, holder)) {
        context.features->bloom_on = false;
        return RESULT_FAIL;
    }
    // open_bloom_effect clears bloom_on itself on failure. This path requires all four techniques,
    // LDR and HDR.
    if (!open_bloom_effect(context, HIGHEND_BLOOM_FILE, BLOOM_TECHNIQUE_COUNT, holder))
        return RESULT_FAIL;
    return RESULT_OK;
}

std::uint32_t setup_highend_post_process(const EffectSetupContext& context,
                                         PostProcessEffect* holder) {
    return setup_post_process_effect(context, HIGHEND_POST_PROCESS_FILE, holder);
}

std::uint32_t setup_highend_shadow_map(const EffectSetupContext& context,
                                       HighendShadowMapEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    gpu::Device& d = *context.device;
    // zero frees any earlier cameras and device objects and resets map_size before the device's
    // size replaces it.
    holder->zero();
    // 2048 on a hardware device and 1024 with the software rasterizer; both textures use this
    // edge.
    const std::uint32_t size = holder->map_size = shadow_map_size(d);
    holder->shadow_depth_texture = d.create_texture(size, size, 1, gpu::USAGE_DEPTHSTENCIL,
                                                    gpu::Format::D24S8, gpu::Pool::DEFAULT);
    holder->shadow_target = square_target(d, size, gpu::Format::R5G6B5);
    // If either texture is missing, shadows are turned off before the effect is opened, so no
    // effect is loaded for a map that cannot be drawn.
    if (!holder->shadow_depth_texture || !holder->shadow_target) {
        context.features->shadow_map_on = false;
        return RESULT_FAIL;
    }
    // Only the single high-end technique is required. On a load failure the helper clears
    // shadow_map_on.
    if (!open_shadow_map_effect(context, HIGHEND_SHADOW_MAP_FILE, &HIGHEND_SHADOW_MAP_TECHNIQUE, 1,
                                &holder->effect, &holder->wvp_mtx))
        return RESULT_FAIL;
    holder->depth_bias = SHADOW_DEPTH_BIAS;
    holder->slope_scale_bias = SHADOW_SLOPE_SCALE_BIAS;
    holder->light_camera.reset(make_light_camera(context.light_direction, SHADOW_CAMERA_DISTANCE));
    holder->cloud_camera.reset(make_light_camera(context.light_direction, CLOUD_CAMERA_DISTANCE));
    fill_texture_bias(holder->texture_bias);
    // The set-up returns RESULT_OK whether or not the cloud texture loads.
    load_texture_file(&d, CLOUD_TEXTURE_FILE, &holder->cloud_texture);
    return RESULT_OK;
}

std::uint32_t setup_highend_main_lighting(const EffectSetupContext& context,
                                          MainLightingEffect* holder,
                                          gpu::EffectHandle (&techniques)[HL_TECHNIQUE_COUNT]) {
    // Cleared first, so every early return leaves the caller with all-null handles.
    for (auto& t : techniques) t = nullptr;
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    RenderFeatures& f = *context.features;
    if (!open_main_lighting(context, HIGHEND_MAIN_LIGHTING_FILE, holder)) return RESULT_FAIL;
    gpu::Effect& e = *holder->effect;
    for (std::uint32_t i = 0; i < HL_TECHNIQUE_COUNT; ++i)
        techniques[i] = e.get_technique_by_name(HIGHEND_LIGHTING_TECHNIQUE_NAMES[i]);
    require_techniques(context, e, HIGHEND_LIGHTING_TECHNIQUE_NAMES, HL_TECHNIQUE_COUNT);
    // The shared holder's skybox slot gets the high-end handle. The other ML technique slots stay
    // null because open_main_lighting reset the holder.
    holder->techniques[ML_SKYBOX] = techniques[HL_SKYBOX];
    // This path's frame never binds the projected texture; it is kept as loaded.
    gpu::Ref<gpu::Texture> projected;
    load_texture_file(context.device, PROJECTED_TEXTURE, &projected);

    const bool wants_target = f.bloom_on || f.scene_target_request || f.effect_slot_5 ||
                              f.effect_slot_7 || f.post_process_on;
    // An off-screen scene reaches the screen only through the post-process
    // composite or the tone-mapped pass; without either it is drawn straight
    // into the back buffer.
    const bool can_compose = f.post_process_on || (f.hdr_on && f.hdr_option && f.bloom_on);
    // For example, bloom_on with hdr_on but hdr_option off and no post-process gives can_compose
    // false, so no target is made and scene_to_target is not set.
    if (!wants_target || !can_compose) return RESULT_OK;
    // Under HDR the scene already has HdrEffect's target, so no A8B8G8R8 target is made here.
    if (f.hdr_on) {
        f.scene_to_target = true;  // the HDR holder's scene target is used
        return RESULT_OK;
    }
    // On failure scene_to_target is left as it was.
    if (!create_scene_target(context, holder)) return RESULT_FAIL;
    f.scene_to_target = true;
    return RESULT_OK;
}
