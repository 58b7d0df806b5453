/*
 * Holds the steps both paths' set-ups share: opening an effect with its errors logged, checking
 * required techniques, looking up handles, making square and scene-sized targets, and the bloom,
 * shadow-map, main-lighting and post-process openings. Failures are reported by clearing a
 * RenderFeatures flag or by raising shaders_missing.
 */
#include "render/effects/setup_helpers.h"

#include <string>

#include "backend/gpu/device.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "render/effects/default_setups.h"
#include "render/effects/effect_holders.h"
#include "render/effects/effect_loader.h"
#include "render/renderer.h"
#include "render/resource_loaders.h"

namespace {

// 0.5 + 0.5 / 256: the texel centre of the cloud map.
constexpr float TEXEL_CENTRE = 0.501953125f;

void set_colour(gpu::Effect& effect, gpu::EffectHandle h, float r, float g, float b, float a) {
    effect.set_vector(h, {r, g, b, a});
}

}  // namespace

bool open_setup_effect(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out) {
    std::string errors;
    // When the loader left no text, as with a null device, the file name is logged instead.
    if (load_effect_file(device, file, out, &errors)) return true;
    // The compiler's text is outside data: never a format.
    morvel::trace::error("%s", errors.empty() ? file : errors.c_str());
    return false;
}

bool require_techniques(const EffectSetupContext& context, const gpu::Effect& effect,
                        const char* const* names, std::uint32_t count) {
    bool all = true;
    // Every name is checked rather than stopping at the first gap, so the log lists all missing
    // techniques at once.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (effect.get_technique_by_name(names[i]) != nullptr) continue;
        morvel::trace::error(
            "Effect \"%s\" has no technique \"%s\"; the scene is drawn with the "
            "fixed-function path",
            effect.name().c_str(), names[i]);
        all = false;
    }
    // The flag is raised here, never cleared, so one missing technique in any effect marks the
    // whole path.
    if (!all && context.shaders_missing != nullptr) *context.shaders_missing = true;
    return all;
}

// Fills a row-major 4x4 matrix with the translation in the last row, mapping clip space to texture
// space. x = -1 goes to 0.00195 and x = 1 to 1.00195; y is negated, so +1 lands at v = 0.00195; z
// and w pass through.
void fill_texture_bias(float* m) {
    const float rows[16] = {0.5f,         0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, TEXEL_CENTRE,
                            TEXEL_CENTRE, 0, 1};
    for (int i = 0; i < 16; ++i) m[i] = rows[i];
}

// Takes the holder as void* so every holder type shares one null check.
bool can_set_up(const EffectSetupContext& context, const void* holder) {
    return holder != nullptr && context.device != nullptr && context.features != nullptr;
}

void look_up_parameters(gpu::Effect& effect, const char* const* names, std::uint32_t count,
                        gpu::EffectHandle* out) {
    for (std::uint32_t i = 0; i < count; ++i) out[i] = effect.get_parameter_by_name(names[i]);
}

gpu::Ref<gpu::Texture> square_target(gpu::Device& device, std::uint32_t size, gpu::Format format) {
    return device.create_texture(size, size, 1, gpu::USAGE_RENDERTARGET, format,
                                 gpu::Pool::DEFAULT);
}

bool open_shadow_map_effect(const EffectSetupContext& context, const char* file,
                            const char* const* techniques, std::uint32_t technique_count,
                            gpu::Ref<gpu::Effect>* effect, gpu::EffectHandle* wvp_mtx) {
    if (!open_setup_effect(context.device, file, effect)) {
        context.features->shadow_map_on = false;
        return false;
    }
    // Missing techniques raise shaders_missing, but shadow_map_on stays set.
    require_techniques(context, **effect, techniques, technique_count);
    *wvp_mtx = (*effect)->get_parameter_by_name("g_wvp_mtx");
    return true;
}

bool open_main_lighting(const EffectSetupContext& context, const char* file,
                        MainLightingEffect* holder) {
    // Release followed by a fresh value, so handles and target sizes from an earlier set-up are
    // gone before the new effect is read.
    holder->release();
    *holder = MainLightingEffect{};
    if (!open_setup_effect(context.device, file, &holder->effect)) {
        // Without the lighting effect the shader path draws no scene at all;
        // the fixed-function path can.
        if (context.shaders_missing != nullptr) *context.shaders_missing = true;
        return false;
    }
    gpu::Effect& e = *holder->effect;
    look_up_parameters(e, MAIN_LIGHTING_PARAM_NAMES, ML_PARAM_COUNT, holder->params);
    holder->use_normal_map = e.get_parameter_by_name("g_use_normal_map");
    load_texture_file(context.device, ENV_TEXTURE_FILE, &holder->env_texture);
    // Must follow the parameter lookup, since it writes through params.
    set_light_colours(e, holder->params, *context.features);
    return true;
}

void set_light_colours(gpu::Effect& e, const gpu::EffectHandle* params, const RenderFeatures& f) {
    set_colour(e, params[ML_AMB_LIGHT_COLOR], 0.4f, 0.5f, 0.6f, 1.0f);
    set_colour(e, params[ML_DIFF_LIGHT_COLOR], 1.0f, 0.85f, 0.65f, 1.0f);
    // For example, without HDR the specular colour is (1, 0.9, 0.75, 1). HDR without the
    // measurement option scales it by 1.5 to (1.5, 1.35, 1.125, 1.5), and with the option it is
    // scaled by 2.
    if (!f.hdr_on)
        set_colour(e, params[ML_SPEC_LIGHT_COLOR], 1.0f, 0.9f, 0.75f, 1.0f);
    else if (!f.hdr_option)
        set_colour(e, params[ML_SPEC_LIGHT_COLOR], 1.5f, 1.35f, 1.125f, 1.5f);
    else
        set_colour(e, params[ML_SPEC_LIGHT_COLOR], 2.0f, 1.8f, 1.5f, 2.0f);
}

bool create_scene_target(const EffectSetupContext& context, MainLightingEffect* holder) {
    gpu::Device& d = *context.device;
    holder->target_width = context.back_buffer_width;
    holder->target_height = context.back_buffer_height;
    holder->scene_texture =
        d.create_texture(holder->target_width, holder->target_height, 1, gpu::USAGE_RENDERTARGET,
                         gpu::Format::A8B8G8R8, gpu::Pool::DEFAULT);
    holder->scene_depth = d.create_depth_stencil_surface(holder->target_width,
                                                         holder->target_height, gpu::Format::D24S8);
    // Both or neither: a lone texture or depth surface is dropped so callers see one state, though
    // target_width and target_height stay set.
    if (holder->scene_texture && holder->scene_depth) return true;
    holder->scene_texture.reset();
    holder->scene_depth.reset();
    return false;
}

bool create_bloom_targets(gpu::Device& device, std::uint32_t size, BloomEffect* holder) {
    holder->bloom_target1 = square_target(device, size, gpu::Format::A8B8G8R8);
    holder->bloom_target2 = square_target(device, size, gpu::Format::A8B8G8R8);
    return holder->bloom_target1 && holder->bloom_target2;
}

bool open_bloom_effect(const EffectSetupContext& context, const char* file,
                       std::uint32_t technique_count, BloomEffect* holder) {
    if (!open_setup_effect(context.device, file, &holder->effect)) {
        context.features->bloom_on = false;
        return false;
    }
    // technique_count checks a prefix of BLOOM_TECHNIQUE_NAMES, for example only the two LDR
    // techniques.
    require_techniques(context, *holder->effect, BLOOM_TECHNIQUE_NAMES, technique_count);
    look_up_parameters(*holder->effect, BLOOM_PARAM_NAMES, BLOOM_PARAM_COUNT, holder->params);
    return true;
}

std::uint32_t setup_post_process_effect(const EffectSetupContext& context, const char* file,
                                        PostProcessEffect* holder) {
    if (!can_set_up(context, holder)) return RESULT_FAIL;
    // Reset before opening, so a failed open leaves an empty holder rather than the previous
    // effect.
    holder->release();
    *holder = PostProcessEffect{};
    if (!open_setup_effect(context.device, file, &holder->effect)) {
        context.features->post_process_on = false;
        return RESULT_FAIL;
    }
    require_techniques(context, *holder->effect, POST_PROCESS_TECHNIQUE_NAMES, PP_TECHNIQUE_COUNT);
    look_up_parameters(*holder->effect, POST_PROCESS_PARAM_NAMES, PP_PARAM_COUNT, holder->params);
    return RESULT_OK;
}
