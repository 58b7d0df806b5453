#pragma once
// What the shader render paths keep per effect file: the effect, the handles
// of the parameters the passes set, and the textures and render targets the
// effect works with. A holder starts zeroed; its set-up fills it; release
// drops every device object it holds.

#include <cstdint>

#include "backend/gpu/device.h"
#include "backend/gpu/effect.h"

class Camera;

constexpr std::uint32_t SHADOW_MODE_DEPTH_TEXTURE = 0;  // depth texture + R5G6B5 target
constexpr std::uint32_t SHADOW_MODE_FLOAT_TARGET = 1;   // R32F target + depth surface
constexpr std::uint32_t SHADOW_MODE_FAILED = 2;         // no shadow map

constexpr std::uint32_t SHADOW_MAP_SIZE = 2048;
constexpr std::uint32_t CLOUD_MAP_SIZE = 256;
constexpr std::uint32_t BLOOM_TARGET_SIZE = 256;
// On a device that draws on the CPU (gpu::Caps::software_rasterizer) every
// texel costs the frame: the shadow map drawn at 2048 x 2048 took a seventh
// of a software frame, and at 1024 x 1024 its shadows are a little softer-
// edged over the same area.
constexpr std::uint32_t SOFTWARE_SHADOW_MAP_SIZE = 1024;
// The default path's bloom blurred at 128 x 128 there, as the high-end path's
// always does: a blur this wide loses nothing a player sees at half the size.
constexpr std::uint32_t SOFTWARE_BLOOM_TARGET_SIZE = 128;

// The size of the shadow map the shader paths draw on `device`.
std::uint32_t shadow_map_size(const gpu::Device& device);
// The default path's bloom target size on `device`.
std::uint32_t bloom_target_size(const gpu::Device& device);

// Holders of flags that have no effect of their own.
struct EmptyEffect {
    gpu::Ref<gpu::Effect> effect;
    void release() { effect.reset(); }
};

// The techniques the frame passes select by name, per effect. Each set-up
// checks that its effect file has every one it will select.
enum ShadowMapTechnique : std::uint32_t {
    SM_GENERATION_HW,  // into the depth texture
    SM_GENERATION_SW,  // depth as colour, into the float target
    SM_TECHNIQUE_COUNT
};
extern const char* const SHADOW_MAP_TECHNIQUE_NAMES[SM_TECHNIQUE_COUNT];
// The high-end path's shadow map has one technique, into the depth texture.
inline constexpr const char* HIGHEND_SHADOW_MAP_TECHNIQUE = "shadow_map_generation";

enum BloomTechnique : std::uint32_t {
    BLOOM_DOWNSAMPLE_LDR,
    BLOOM_BLUR_GAUSS_LDR,
    BLOOM_LDR_TECHNIQUE_COUNT,  // the default path selects only these
    BLOOM_DOWNSAMPLE_HDR = BLOOM_LDR_TECHNIQUE_COUNT,
    BLOOM_BLUR_GAUSS_HDR,
    BLOOM_TECHNIQUE_COUNT
};
extern const char* const BLOOM_TECHNIQUE_NAMES[BLOOM_TECHNIQUE_COUNT];

enum PostProcessTechnique : std::uint32_t {
    PP_COMPOSITE_BLOOM,
    PP_WIGGLE,  // the composite without a bloom
    PP_TECHNIQUE_COUNT
};
extern const char* const POST_PROCESS_TECHNIQUE_NAMES[PP_TECHNIQUE_COUNT];

struct ShadowMapEffect {
    gpu::Ref<gpu::Effect> effect;
    gpu::EffectHandle wvp_mtx = nullptr;
    gpu::Ref<gpu::Texture> shadow_target;
    gpu::Ref<gpu::Texture> shadow_depth_texture;
    gpu::Ref<gpu::Surface> shadow_depth_surface;
    gpu::Ref<gpu::Texture> cloud_texture;
    gpu::Ref<gpu::Texture> cloth_texture;
    float depth_bias = 0.0f;
    float slope_scale_bias = 0.0f;
    // Made by the set-up and owned by the holder (they are no scene objects).
    Camera* light_camera = nullptr;
    Camera* cloud_camera = nullptr;
    float texture_bias[16] = {};
    std::uint32_t shadow_mode = SHADOW_MODE_FAILED;
    std::uint32_t map_size = SHADOW_MAP_SIZE;  // edge of the shadow target and depth, in texels

    ShadowMapEffect() = default;
    ShadowMapEffect(const ShadowMapEffect&) = delete;
    ShadowMapEffect& operator=(const ShadowMapEffect&) = delete;
    ~ShadowMapEffect();
    void release();
    // Back to the state of a new holder, cameras included.
    void zero();
};

// Parameter handles of the main-lighting effect, in the order they are looked up.
enum MainLightingParam : std::uint32_t {
    ML_WVP_MTX,
    ML_WV_MTX,
    ML_PROJ_TEX_MTX,
    ML_CLOUD_TEX_MTX,
    ML_LIGHT_DIR,
    ML_LIGHT_DIR2,
    ML_EYE_POS,
    ML_AMB_LIGHT_COLOR,
    ML_DIFF_LIGHT_COLOR,
    ML_SPEC_LIGHT_COLOR,
    ML_ENV_FACTOR,
    ML_ALPHA_FACTOR,
    ML_DIFF_SAMP,
    ML_SHADOW_SAMP,
    ML_PROJ_SAMP,
    ML_NORMAL_SAMP,
    ML_ENV_SAMP,
    ML_DIFFUSE_TEX,
    ML_SHADOW_TEX,
    ML_PROJ_TEX,
    ML_NORMAL_TEX,
    ML_ENV_TEX,
    ML_PARAM_COUNT
};
enum MainLightingTechnique : std::uint32_t {
    ML_MAINLIGHTING_HW,
    ML_MAINLIGHTING_SW,
    ML_CLOTH_HW,
    ML_CLOTH_SW,
    ML_SKYBOX,
    ML_TECHNIQUE_COUNT
};
extern const char* const MAIN_LIGHTING_PARAM_NAMES[ML_PARAM_COUNT];
extern const char* const MAIN_LIGHTING_TECHNIQUE_NAMES[ML_TECHNIQUE_COUNT];

struct MainLightingEffect {
    gpu::Ref<gpu::Effect> effect;
    gpu::EffectHandle params[ML_PARAM_COUNT] = {};
    gpu::EffectHandle techniques[ML_TECHNIQUE_COUNT] = {};
    // Ours: 1 when a normal map is bound for the material being drawn.
    gpu::EffectHandle use_normal_map = nullptr;
    std::uint32_t target_width = 0, target_height = 0;
    gpu::Ref<gpu::Texture> scene_texture;
    gpu::Ref<gpu::Surface> scene_surface;
    gpu::Ref<gpu::Surface> scene_depth;
    gpu::Ref<gpu::Texture> env_texture;
    gpu::Ref<gpu::Surface> saved_back_buffer;
    gpu::Ref<gpu::Surface> saved_depth;

    void release();
};

// Handles shared by the bloom and post-process effects.
enum BloomParam : std::uint32_t {
    BLOOM_TEX_RENDERTARGET,
    BLOOM_TEX_RENDERTARGET2,
    BLOOM_TEX_RENDERTARGET3,
    BLOOM_SAMP_RENDERTARGET,
    BLOOM_SAMP_RENDERTARGET2,
    BLOOM_SAMP_RENDERTARGET3,
    BLOOM_SAMPLE_OFFSETS,
    BLOOM_SAMPLE_WEIGHTS,
    BLOOM_PARAM_COUNT
};
extern const char* const BLOOM_PARAM_NAMES[BLOOM_PARAM_COUNT];

struct BloomEffect {
    gpu::Ref<gpu::Effect> effect;
    gpu::EffectHandle params[BLOOM_PARAM_COUNT] = {};
    gpu::Ref<gpu::Texture> bloom_target1;
    gpu::Ref<gpu::Texture> bloom_target2;

    void release();
};

enum PostProcessParam : std::uint32_t {
    PP_TEX_RENDERTARGET,
    PP_SAMP_RENDERTARGET,
    PP_TEX_BLOOM,
    PP_SAMP_BLOOM,
    PP_TEX_RENDERTARGET2,
    PP_SAMP_RENDERTARGET2,
    PP_TEX_RENDERTARGET3,
    PP_SAMP_RENDERTARGET3,
    PP_PARAM_COUNT
};
extern const char* const POST_PROCESS_PARAM_NAMES[PP_PARAM_COUNT];

struct PostProcessEffect {
    gpu::Ref<gpu::Effect> effect;
    gpu::EffectHandle params[PP_PARAM_COUNT] = {};

    void release();
};
