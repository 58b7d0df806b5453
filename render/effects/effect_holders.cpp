/*
 * Holds the name tables the set-ups look up in effect files, plus the teardown of the default
 * path's holders. Each table is indexed by its enum, so name i yields handle i. release drops
 * device objects, and ShadowMapEffect::zero also frees the two cameras that holder owns and
 * restores the defaults of a new holder.
 */
#include "render/effects/effect_holders.h"

#include "scene/camera.h"

// The order must match MainLightingParam: look_up_parameters stores the handle for name i in
// params[i], so swapping two names binds values to the wrong shader parameters.
const char* const MAIN_LIGHTING_PARAM_NAMES[ML_PARAM_COUNT] = {
    "g_wvp_mtx",          "g_wv_mtx",           "g_proj_tex_mtx", "g_cloud_tex_mtx",
    "g_light_dir",        "g_light_dir2",       "g_eye_pos",      "g_amb_light_color",
    "g_diff_light_color", "g_spec_light_color", "g_env_factor",   "g_alpha_factor",
    "g_diff_samp",        "g_shadow_samp",      "g_proj_samp",    "g_normal_samp",
    "g_env_samp",         "g_diffuse_tex",      "g_shadow_tex",   "g_proj_tex",
    "g_normal_tex",       "g_env_tex"};

const char* const MAIN_LIGHTING_TECHNIQUE_NAMES[ML_TECHNIQUE_COUNT] = {
    "mainlighting_hw", "mainlighting_sw", "cloth_hw", "cloth_sw", "skybox"};

const char* const SHADOW_MAP_TECHNIQUE_NAMES[SM_TECHNIQUE_COUNT] = {"shadow_map_generation_hw",
                                                                    "shadow_map_generation_sw"};

const char* const BLOOM_TECHNIQUE_NAMES[BLOOM_TECHNIQUE_COUNT] = {
    "downsample_ldr", "blur_gauss_ldr", "downsample_hdr", "blur_gauss_hdr"};

const char* const POST_PROCESS_TECHNIQUE_NAMES[PP_TECHNIQUE_COUNT] = {"composite_bloom", "wiggle"};

// Bloom and post-process both use g_tex_rendertarget and its sampler, but at different indices, so
// each table is read only with its own enum.
const char* const BLOOM_PARAM_NAMES[BLOOM_PARAM_COUNT] = {
    "g_tex_rendertarget",   "g_tex_rendertarget2",  "g_tex_rendertarget3", "g_samp_rendertarget",
    "g_samp_rendertarget2", "g_samp_rendertarget3", "g_sample_offsets",    "g_sample_weights"};

const char* const POST_PROCESS_PARAM_NAMES[PP_PARAM_COUNT] = {
    "g_tex_rendertarget",  "g_samp_rendertarget",  "g_tex_bloom",         "g_samp_bloom",
    "g_tex_rendertarget2", "g_samp_rendertarget2", "g_tex_rendertarget3", "g_samp_rendertarget3"};

// Destruction goes through zero so the raw cameras are deleted. Copying is deleted, which keeps
// two holders from deleting the same camera.
ShadowMapEffect::~ShadowMapEffect() { zero(); }

void ShadowMapEffect::release() {
    effect.reset();
    shadow_target.reset();
    shadow_depth_texture.reset();
    shadow_depth_surface.reset();
    cloud_texture.reset();
    cloth_texture.reset();
}

void ShadowMapEffect::zero() {
    release();
    wvp_mtx = nullptr;
    depth_bias = slope_scale_bias = 0.0f;
    // The light cameras belong to no object list, so nothing else frees them.
    delete light_camera;
    delete cloud_camera;
    // Nulling after the deletes makes a second zero, or zero followed by the destructor, leave the
    // cameras alone.
    light_camera = cloud_camera = nullptr;
    for (float& f : texture_bias) f = 0.0f;
    shadow_mode = SHADOW_MODE_FAILED;
    map_size = SHADOW_MAP_SIZE;
}

std::uint32_t shadow_map_size(const gpu::Device& device) {
    // For example, a software-rasterizer device gets 1024 here and any other device gets 2048;
    // bloom_target_size likewise gives 128 against 256.
    return device.caps().software_rasterizer ? SOFTWARE_SHADOW_MAP_SIZE : SHADOW_MAP_SIZE;
}

std::uint32_t bloom_target_size(const gpu::Device& device) {
    return device.caps().software_rasterizer ? SOFTWARE_BLOOM_TARGET_SIZE : BLOOM_TARGET_SIZE;
}

void MainLightingEffect::release() {
    effect.reset();
    scene_depth.reset();
    scene_surface.reset();
    scene_texture.reset();
    env_texture.reset();
    saved_back_buffer.reset();
    saved_depth.reset();
}

void BloomEffect::release() {
    effect.reset();
    bloom_target1.reset();
    bloom_target2.reset();
}

void PostProcessEffect::release() { effect.reset(); }
