#pragma once
// Small steps every effect set-up of the shader paths takes alike.

#include <cstdint>

#include "backend/gpu/effect.h"

struct BloomEffect;
struct EffectSetupContext;
struct MainLightingEffect;
struct PostProcessEffect;
struct RenderFeatures;

// Textures both shader paths load from the same files.
constexpr const char* CLOUD_TEXTURE_FILE = "data/shaders/moln.dds";
constexpr const char* ENV_TEXTURE_FILE = "data/shaders/envmap2.dds";
// The shadow map's depth biases, against acne on surfaces facing and grazing the sun.
constexpr float SHADOW_DEPTH_BIAS = 0.00004f;
constexpr float SHADOW_SLOPE_SCALE_BIAS = 1.8f;
// Heights of the light cameras: the cloud camera sees further than the shadow one.
constexpr float SHADOW_CAMERA_DISTANCE = 10.0f;
constexpr float CLOUD_CAMERA_DISTANCE = 30.0f;

// Opens the effect file; on failure logs why (the compiler's text) and leaves `out` empty.
bool open_setup_effect(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out);

// True when the effect has each of the `count` techniques in `names`. Each
// one missing is logged with the effect's file, and the path is marked as
// unable to draw its scene: selecting a missing technique draws nothing.
bool require_techniques(const EffectSetupContext& context, const gpu::Effect& effect,
                        const char* const* names, std::uint32_t count);

// The texture-space scale-bias matrix of the light maps, its offsets at the
// cloud map's texel centre until shadow_texture_matrix rewrites them.
void fill_texture_bias(float* m);

// A set-up needs its holder, a device and the feature flags it reports through.
bool can_set_up(const EffectSetupContext& context, const void* holder);

// Handles of `count` parameters, in the order of `names`.
void look_up_parameters(gpu::Effect& effect, const char* const* names, std::uint32_t count,
                        gpu::EffectHandle* out);

// A square render target of one level.
gpu::Ref<gpu::Texture> square_target(gpu::Device& device, std::uint32_t size, gpu::Format format);

// Opens a shadow-map effect, checks its `technique_count` techniques and
// takes its matrix handle. Without the effect the shadow pass cannot run:
// the shadow flag then says so.
bool open_shadow_map_effect(const EffectSetupContext& context, const char* file,
                            const char* const* techniques, std::uint32_t technique_count,
                            gpu::Ref<gpu::Effect>* effect, gpu::EffectHandle* wvp_mtx);

// Opens the main-lighting effect into the emptied holder, takes its parameter
// handles and the normal-map switch, loads the environment map and sets the
// light colours the features call for. False when the effect cannot be opened.
bool open_main_lighting(const EffectSetupContext& context, const char* file,
                        MainLightingEffect* holder);

// The light colours: the specular one brighter with HDR, brighter still with
// the luminance measurement that tone-maps it back down.
void set_light_colours(gpu::Effect& effect, const gpu::EffectHandle* params,
                       const RenderFeatures& features);

// The low-range off-screen scene of the back buffer's size with its depth
// surface, both or neither.
bool create_scene_target(const EffectSetupContext& context, MainLightingEffect* holder);

// The two square bloom targets; false when either could not be made.
bool create_bloom_targets(gpu::Device& device, std::uint32_t size, BloomEffect* holder);

// Opens the bloom effect, checks the first `technique_count` bloom
// techniques and takes its handles; without it the bloom flag goes off.
bool open_bloom_effect(const EffectSetupContext& context, const char* file,
                       std::uint32_t technique_count, BloomEffect* holder);

// Empties the holder, opens the post-process effect, checks its techniques and takes its handles;
// without it the post-process flag goes off. RESULT_OK or RESULT_FAIL.
std::uint32_t setup_post_process_effect(const EffectSetupContext& context, const char* file,
                                        PostProcessEffect* holder);
