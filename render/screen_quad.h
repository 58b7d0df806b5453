#pragma once
// The full-screen quad every post-processing pass draws: pre-transformed,
// sized to the target, half a pixel up and left so each texel centre maps
// onto one pixel. The caller has bound the target, the effect pass and its
// textures.

namespace gpu {
class Device;
class Surface;
}  // namespace gpu

// Depth testing is off for the quad and on again afterwards. Nothing for a null target.
void draw_screen_quad(gpu::Device& device, gpu::Surface* target, float u_min, float v_min,
                      float u_max, float v_max);
