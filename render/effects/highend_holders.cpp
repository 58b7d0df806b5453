/*
 * Holds the high-end name tables and the teardown of the shadow-map and HDR holders. The cameras
 * are unique_ptrs here, so zero frees them by reset and the defaulted destructor is enough.
 */
#include "render/effects/highend_holders.h"

#include "scene/camera.h"

const char* const HDR_PARAM_NAMES[HDR_PARAM_COUNT] = {
    "g_sample_offsets", "g_sample_weights", "g_middle_gray", "g_white_cutoff",
    "g_elapsed_time",   "g_diff_tex",       "g_bloom_tex",   "g_adapt_tex",
    "g_diff_samp",      "g_bloom_samp",     "g_adapt_samp"};

const char* const HDR_TECHNIQUE_NAMES[HDR_TECHNIQUE_COUNT] = {
    "sample_lum_initial", "sample_lum_iterative", "sample_lum_final", "calculate_adapted_lum",
    "final_scene_pass"};

const char* const HIGHEND_LIGHTING_TECHNIQUE_NAMES[HL_TECHNIQUE_COUNT] = {
    "shadowed_pplight",
    "soft_shadowed_pplight",
    "proj_soft_shadowed_pplight",
    "proj_soft_shadowed_pplight_bump",
    "pplight",
    "skybox"};

HighendShadowMapEffect::HighendShadowMapEffect() = default;
HighendShadowMapEffect::~HighendShadowMapEffect() = default;

void HighendShadowMapEffect::release() {
    effect.reset();
    shadow_target.reset();
    shadow_depth_texture.reset();
    cloud_texture.reset();
}

void HighendShadowMapEffect::zero() {
    release();
    wvp_mtx = nullptr;
    depth_bias = slope_scale_bias = 0.0f;
    light_camera.reset();
    cloud_camera.reset();
    for (float& f : texture_bias) f = 0.0f;
    map_size = SHADOW_MAP_SIZE;
}

// Only device objects are dropped; formats, sizes and handles stay until setup_hdr assigns a fresh
// HdrEffect.
void HdrEffect::release() {
    effect.reset();
    scene_surface.reset();
    scene_texture.reset();
    scene_depth.reset();
    adapted_current.reset();
    adapted_previous.reset();
    for (auto& l : luminance) l.reset();
    scaled_scene.reset();
}

// Checks seven targets: the four luminance levels, both adaptation textures and the scaled scene.
// The scene texture itself is not part of this check.
bool HdrEffect::has_luminance_targets() const {
    for (const auto& l : luminance)
        if (!l) return false;
    return adapted_current && adapted_previous && scaled_scene;
}
