/*
 * Builds the matrix and offset tables that the shadow and blur shader passes read, keeping no
 * state between calls. The light's texture matrix is view times projection times a scale-bias
 * matrix, built with a local row-major product. The blur taps form a 13-texel diamond with
 * normalised weights, and the grids are 4 x 4 offsets centred on the sampled texel.
 */
#include "render/shadow_sampling.h"

#include <cmath>
#include <cstring>

#include "scene/camera.h"

namespace {

// Row-major product a x b. It is summed into a local array and copied out last, so `out` may be
// the same array as `a` or `b`.
void multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[row * 4 + k] * b[k * 4 + col];
            r[row * 4 + col] = s;
        }
    std::memcpy(out, r, sizeof r);
}

}  // namespace

void shadow_texture_matrix(float* texture_bias, Matrix4* out, Camera* camera, int size) {
    if (texture_bias == nullptr || out == nullptr || camera == nullptr || size <= 0) return;
    const Matrix4* view = camera->get_view_matrix();
    const Matrix4* projection = camera->get_projection_matrix();
    if (view == nullptr || projection == nullptr) return;
    // This puts the offset half a texel past the map centre: for 1024 texels, t = 0.5 + 0.5 / 1024
    // = 0.500488. Entries 12 and 13 are the translation row, and the caller's matrix keeps the new
    // offset after the call.
    const float t = 0.5f + 0.5f / static_cast<float>(size);
    texture_bias[12] = t;
    texture_bias[13] = t;
    float vp[16];
    multiply(view->m, projection->m, vp);
    multiply(vp, texture_bias, out->m);
}

void gauss_blur_5x5_offsets(std::uint32_t width, std::uint32_t height, float offsets[16][2],
                            float weights[16], float multiplier) {
    if (width == 0 || height == 0 || offsets == nullptr || weights == nullptr) return;
    const float du = 1.0f / static_cast<float>(width);
    const float dv = 1.0f / static_cast<float>(height);
    const double norm = 1.0 / std::sqrt(2.0 * 3.14159265358979323846);
    double sum = 0.0;
    int k = 0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            if (std::abs(i) + std::abs(j) > 2) continue;
            offsets[k][0] = static_cast<float>(i) * du;
            offsets[k][1] = static_cast<float>(j) * dv;
            // The 1 / sqrt(2 pi) factor cancels in the normalisation below. Before normalising,
            // the centre weighs 1, (1,0) 0.607, (1,1) 0.368 and (2,0) 0.135, for a sum of 5.439,
            // so the centre ends at 0.184 x multiplier.
            const double g = std::exp(-(i * i + j * j) / 2.0) * norm;
            weights[k] = static_cast<float>(g);
            sum += g;
            ++k;
        }
    for (int n = 0; n < k; ++n) weights[n] = static_cast<float>(multiplier * (weights[n] / sum));
}

void grid_4x4_offsets(std::uint32_t width, std::uint32_t height, float spacing,
                      float offsets[16][2]) {
    if (width == 0 || height == 0 || offsets == nullptr) return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // (c - 1.5) gives -1.5, -0.5, 0.5 and 1.5 steps. With spacing 4 on a 256-wide map, u
            // runs from -6/256 to 6/256.
            offsets[4 * r + c][0] = (static_cast<float>(c) - 1.5f) * spacing / w;
            offsets[4 * r + c][1] = (static_cast<float>(r) - 1.5f) * spacing / h;
        }
}

void downsample_4x4_offsets(std::uint32_t width, std::uint32_t height, float offsets[16][2]) {
    grid_4x4_offsets(width, height, 4.0f, offsets);
}
