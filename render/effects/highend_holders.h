#pragma once
// The holders only the high-end render path has: its shadow map (depth
// texture only, no cloth) and the HDR scene with the luminance chain that
// measures it and the eye adaptation that follows it. The main-lighting,
// bloom and post-process holders are the default path's.

#include <cstdint>
#include <memory>

#include "backend/gpu/effect.h"
#include "render/effects/effect_holders.h"

class Camera;

// The bloom and the luminance measurement work on targets this small.
constexpr std::uint32_t HIGHEND_BLOOM_TARGET_SIZE = 128;
constexpr std::uint32_t SCALED_SCENE_SIZE = 128;
// Luminance targets of 1, 4, 16 and 64 texels square, smallest first.
constexpr std::uint32_t LUMINANCE_CHAIN_LENGTH = 4;

struct HighendShadowMapEffect {
    gpu::Ref<gpu::Effect> effect;
    gpu::EffectHandle wvp_mtx = nullptr;
    gpu::Ref<gpu::Texture> shadow_target;         // R5G6B5, never written
    gpu::Ref<gpu::Texture> shadow_depth_texture;  // D24S8
    gpu::Ref<gpu::Texture> cloud_texture;
    float depth_bias = 0.0f;
    float slope_scale_bias = 0.0f;
    std::unique_ptr<Camera> light_camera;
    std::unique_ptr<Camera> cloud_camera;
    float texture_bias[16] = {};
    std::uint32_t map_size = SHADOW_MAP_SIZE;  // edge of both textures, in texels

    HighendShadowMapEffect();
    ~HighendShadowMapEffect();
    HighendShadowMapEffect(const HighendShadowMapEffect&) = delete;
    HighendShadowMapEffect& operator=(const HighendShadowMapEffect&) = delete;
    void release();
    // Back to the state of a new holder, cameras included.
    void zero();
};

enum HdrParam : std::uint32_t {
    HDR_SAMPLE_OFFSETS,
    HDR_SAMPLE_WEIGHTS,
    HDR_MIDDLE_GRAY,
    HDR_WHITE_CUTOFF,
    HDR_ELAPSED_TIME,
    HDR_DIFF_TEX,
    HDR_BLOOM_TEX,
    HDR_ADAPT_TEX,
    HDR_DIFF_SAMP,
    HDR_BLOOM_SAMP,
    HDR_ADAPT_SAMP,
    HDR_PARAM_COUNT
};
enum HdrTechnique : std::uint32_t {
    HDR_SAMPLE_LUM_INITIAL,
    HDR_SAMPLE_LUM_ITERATIVE,
    HDR_SAMPLE_LUM_FINAL,
    HDR_CALCULATE_ADAPTED_LUM,
    HDR_FINAL_SCENE_PASS,
    HDR_TECHNIQUE_COUNT
};
extern const char* const HDR_PARAM_NAMES[HDR_PARAM_COUNT];
extern const char* const HDR_TECHNIQUE_NAMES[HDR_TECHNIQUE_COUNT];

struct HdrEffect {
    gpu::Ref<gpu::Effect> effect;  // only with luminance measurement on
    gpu::EffectHandle params[HDR_PARAM_COUNT] = {};
    gpu::EffectHandle techniques[HDR_TECHNIQUE_COUNT] = {};
    bool float_scene = false;
    gpu::Format scene_format = gpu::Format::UNKNOWN;
    gpu::Format luminance_format = gpu::Format::UNKNOWN;
    std::uint32_t width = 0, height = 0;
    gpu::Ref<gpu::Texture> scene_texture;
    gpu::Ref<gpu::Surface> scene_surface;  // taken and dropped within a frame
    gpu::Ref<gpu::Surface> scene_depth;
    // The adaptation reads the previous one and writes the current one; they
    // swap every frame.
    gpu::Ref<gpu::Texture> adapted_current;
    gpu::Ref<gpu::Texture> adapted_previous;
    gpu::Ref<gpu::Texture> luminance[LUMINANCE_CHAIN_LENGTH];
    gpu::Ref<gpu::Texture> scaled_scene;

    void release();
    // Every target of the measurement and the adaptation exists.
    bool has_luminance_targets() const;
};

// The high-end main-lighting techniques, in the order they are looked up.
enum HighendLightingTechnique : std::uint32_t {
    HL_SHADOWED_PPLIGHT,
    HL_SOFT_SHADOWED_PPLIGHT,
    HL_PROJ_SOFT_SHADOWED_PPLIGHT,
    HL_PROJ_SOFT_SHADOWED_PPLIGHT_BUMP,
    HL_PPLIGHT,
    HL_SKYBOX,
    HL_TECHNIQUE_COUNT
};
extern const char* const HIGHEND_LIGHTING_TECHNIQUE_NAMES[HL_TECHNIQUE_COUNT];
