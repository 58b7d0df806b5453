#pragma once

#include <cstdint>

namespace content {

// Deterministic generator for content: the same seed gives the same files on
// every machine, so generated output can be compared between builds.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float signed_unit() { return unit() * 2.0f - 1.0f; }

private:
    std::uint32_t state_;
};

std::uint32_t hash3(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);

// Value noise in [0, 1]. The 2D form repeats every `period` lattice cells so
// that textures built from it tile without seams.
float value_noise2(float x, float y, int period, std::uint32_t seed);
float value_noise3(float x, float y, float z, std::uint32_t seed);

// Sums of octaves, normalised to [0, 1]. Each octave doubles the frequency and
// the period, so the sum still tiles.
float fbm2(float x, float y, int period, int octaves, std::uint32_t seed);
float fbm3(float x, float y, float z, int octaves, std::uint32_t seed);

}  // namespace content
