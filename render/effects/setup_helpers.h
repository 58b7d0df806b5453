#pragma once
// Small steps every effect set-up of the shader paths takes alike.

#include <cstdint>

#include "backend/gpu/effect.h"

struct EffectSetupContext;

// Opens the effect file; on failure logs why (the compiler's text) and leaves `out` empty.
bool open_setup_effect(gpu::Device* device, const char* file, gpu::Ref<gpu::Effect>* out);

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
