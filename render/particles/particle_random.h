#pragma once
// The one source of particle randomness. Particles were always drawn from
// the C library's rand(), never seeded, so every run showed the same sparks;
// this generator keeps that: rand()'s range (0 .. 32767), one fixed start,
// and a seed and a replaceable source for tests.

#include <cstdint>

class ParticleRandom {
public:
    static constexpr int RANDOM_MAX = 32767;

    virtual ~ParticleRandom() = default;
    // The next number in 0 .. RANDOM_MAX.
    virtual int next();
    void seed(std::uint32_t value) { state = value; }

private:
    // The classic linear congruential step whose upper bits give rand()'s range.
    std::uint32_t state = 1;
};

// The generator every particle system draws from.
ParticleRandom& particle_random();
// Replaces it (tests script their draws); null brings back the built-in one.
void set_particle_random(ParticleRandom* generator);
