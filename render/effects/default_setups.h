#pragma once
// The set-ups of the default render path's effect holders: each opens its
// effect file, takes the handles the passes use, loads its textures and
// makes its render targets, and tells the renderer through the feature
// flags what it could not do. The renderer runs them once, at init.

#include <cstdint>

#include "render/effects/effect_holders.h"
#include "scene/vector3.h"

struct RenderFeatures;

namespace gpu {
class Device;
}

// What a set-up reads of its renderer.
struct EffectSetupContext {
    gpu::Device* device = nullptr;
    std::uint32_t back_buffer_width = 0;
    std::uint32_t back_buffer_height = 0;
    RenderFeatures* features = nullptr;
    Vector3 light_direction;
    // Set when an effect lacks a technique the frame selects (the set-up has
    // logged which): the path cannot draw its scene.
    bool* shaders_missing = nullptr;
};

constexpr const char* DEFAULT_MAIN_LIGHTING_FILE = "Data/Shaders/default/main_lighting.fx";
constexpr const char* DEFAULT_SHADOW_MAP_FILE = "Data/Shaders/default/shadow_map_generation.fx";
constexpr const char* DEFAULT_BLOOM_FILE = "Data/Shaders/default/bloom.fx";
constexpr const char* DEFAULT_POST_PROCESS_FILE = "Data/Shaders/default/post_process.fx";

// All return RESULT_OK or RESULT_FAIL; RESULT_FAIL for a null holder.
std::uint32_t setup_empty_effect(EmptyEffect* holder);
std::uint32_t setup_default_shadow_map(const EffectSetupContext& context, ShadowMapEffect* holder);
std::uint32_t setup_default_main_lighting(const EffectSetupContext& context,
                                          MainLightingEffect* holder);
std::uint32_t setup_default_bloom(const EffectSetupContext& context, BloomEffect* holder);
std::uint32_t setup_default_post_process(const EffectSetupContext& context,
                                         PostProcessEffect* holder);

// A light camera: orthographic 15 x 15, near 0.1, far 200, looking along the
// light direction from `distance` up and back. Owned by the caller.
Camera* make_light_camera(const Vector3& light_direction, float distance);
