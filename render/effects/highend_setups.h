#pragma once
// The set-ups of the high-end render path's holders. They follow the default
// path's (render/effects/default_setups.h) with the high-end effect files,
// smaller bloom targets, a shadow map without the float fallback, and the
// HDR scene with its luminance chain. Each returns RESULT_OK or RESULT_FAIL
// and reports what it could not do through the feature flags.

#include <cstdint>

#include "render/effects/default_setups.h"
#include "render/effects/highend_holders.h"

class RenderDevice;

constexpr const char* HIGHEND_MAIN_LIGHTING_FILE = "Data/Shaders/highend/main_lighting.fx";
constexpr const char* HIGHEND_SHADOW_MAP_FILE = "Data/Shaders/highend/shadow_map_generation.fx";
constexpr const char* HIGHEND_BLOOM_FILE = "Data/Shaders/highend/bloom.fx";
constexpr const char* HIGHEND_POST_PROCESS_FILE = "Data/Shaders/highend/post_process.fx";
constexpr const char* HIGHEND_HDR_FILE = "Data/Shaders/highend/hdr.fx";

// The HDR set-up also asks the device which formats it can render to and clears targets.
struct HighendSetupContext : EffectSetupContext {
    RenderDevice* render_device = nullptr;
};

// The scene target in the first renderable of A16B16G16R16F, A32B32G32R32F,
// A16B16G16R16 (none: flag 2 off) with its depth surface; with flag 3 also
// hdr.fx and the luminance targets (R32F, else R16F), cleared to white.
std::uint32_t setup_hdr(const HighendSetupContext& context, HdrEffect* holder);
std::uint32_t setup_highend_bloom(const EffectSetupContext& context, BloomEffect* holder);
std::uint32_t setup_highend_post_process(const EffectSetupContext& context,
                                         PostProcessEffect* holder);
std::uint32_t setup_highend_shadow_map(const EffectSetupContext& context,
                                       HighendShadowMapEffect* holder);
// Fills the shared main-lighting holder ("g_light_dir2" stays null: this
// path has no fill light) and the high-end technique handles.
std::uint32_t setup_highend_main_lighting(const EffectSetupContext& context,
                                          MainLightingEffect* holder,
                                          gpu::EffectHandle (&techniques)[HL_TECHNIQUE_COUNT]);
