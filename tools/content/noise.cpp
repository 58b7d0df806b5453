#include "tools/content/noise.h"

#include <cmath>

namespace content {

std::uint32_t hash3(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    std::uint32_t h = seed * 0x27d4eb2du;
    h ^= static_cast<std::uint32_t>(x) * 0x8da6b343u;
    h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= static_cast<std::uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

namespace {

float lattice(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    return static_cast<float>(hash3(x, y, z, seed) >> 8) * (1.0f / 16777215.0f);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Blends the four corners of a cell: a and b along x at the low y, c and d at
// the high y.
float bilinear(float a, float b, float c, float d, float tx, float ty) {
    const float ab = a + (b - a) * tx, cd = c + (d - c) * tx;
    return ab + (cd - ab) * ty;
}

// Octaves at doubling frequency and halving amplitude, normalised to the
// range of one; octave(frequency, seed) samples one layer. Frequencies are
// powers of two, so scaling by them is exact and matches repeated doubling.
template <class Octave>
float octave_sum(int octaves, std::uint32_t seed, Octave octave) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f, frequency = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * octave(frequency, seed + static_cast<std::uint32_t>(o) * 101u);
        total += amplitude;
        frequency *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

std::int32_t wrap(std::int32_t v, int period) {
    if (period <= 0) return v;
    const std::int32_t m = v % period;
    return m < 0 ? m + period : m;
}

}  // namespace

float value_noise2(float x, float y, int period, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const std::int32_t x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const std::int32_t y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    return bilinear(lattice(x0, y0, 0, seed), lattice(x1, y0, 0, seed), lattice(x0, y1, 0, seed),
                    lattice(x1, y1, 0, seed), tx, ty);
}

float value_noise3(float x, float y, float z, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy),
               iz = static_cast<std::int32_t>(fz);
    const float tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    float plane[2];
    for (int k = 0; k < 2; ++k) {
        plane[k] = bilinear(lattice(ix, iy, iz + k, seed), lattice(ix + 1, iy, iz + k, seed),
                            lattice(ix, iy + 1, iz + k, seed),
                            lattice(ix + 1, iy + 1, iz + k, seed), tx, ty);
    }
    return plane[0] + (plane[1] - plane[0]) * tz;
}

float fbm2(float x, float y, int period, int octaves, std::uint32_t seed) {
    // The period grows with the frequency so every octave still tiles.
    return octave_sum(octaves, seed, [&](float frequency, std::uint32_t octave_seed) {
        return value_noise2(x * frequency, y * frequency, period * static_cast<int>(frequency),
                            octave_seed);
    });
}

float fbm3(float x, float y, float z, int octaves, std::uint32_t seed) {
    return octave_sum(octaves, seed, [&](float frequency, std::uint32_t octave_seed) {
        return value_noise3(x * frequency, y * frequency, z * frequency, octave_seed);
    });
}

}  // namespace content
