#pragma once
// The full-screen quad every post-processing pass draws: pre-transformed,
// sized to the target, half a pixel up and left so each texel centre maps
// onto one pixel. The caller has bound the target, the effect pass and its
// textures.

#include <functional>

#include "backend/gpu/effect.h"

namespace gpu {
class Device;
class Surface;
}  // namespace gpu

// Depth testing is off for the quad and on again afterwards. Nothing for a null target.
void draw_screen_quad(gpu::Device& device, gpu::Surface* target, float u_min, float v_min,
                      float u_max, float v_max);

// Every pass of the effect's `technique` draws a full-screen quad into
// `target`, which the caller has bound; `in_pass`, when given, runs inside
// each pass before its quad. False when the technique cannot be set or begun.
bool draw_effect_quad(gpu::Device& device, gpu::Effect& effect, gpu::EffectHandle technique,
                      gpu::Surface* target, const std::function<void()>& in_pass = nullptr);
