#pragma once
// Stateless helpers of the shader passes: the matrix that takes world
// positions into a light camera's map, and the offset and weight tables of
// the blur and down-sampling passes.

#include <cstdint>

#include "scene/matrix4.h"

class Camera;

// out := view x projection x bias of the light camera, where `texture_bias`
// is the holder's scale-bias matrix whose offsets are first set to the texel
// centre of a map of `size` texels. Nothing happens for a null out, camera
// or a size of 0.
void shadow_texture_matrix(float* texture_bias, Matrix4* out, Camera* camera, int size);

// 13 taps of a 5 x 5 Gauss (|i| + |j| <= 2, i outer, j inner) in texels of
// the given size; weights add up to `multiplier`. Entries 13..15 are untouched.
void gauss_blur_5x5_offsets(std::uint32_t width, std::uint32_t height, float offsets[16][2],
                            float weights[16], float multiplier);

// A 4 x 4 grid centred on (0, 0) in steps of `spacing` texels of the given
// size, row by row. Nothing for a zero size.
void grid_4x4_offsets(std::uint32_t width, std::uint32_t height, float spacing,
                      float offsets[16][2]);

// A 4 x 4 grid centred on (0, 0) in steps of four texels of the given size.
void downsample_4x4_offsets(std::uint32_t width, std::uint32_t height, float offsets[16][2]);
