/*
 * A linear congruential generator for particles; particle_random() returns the source installed by
 * set_particle_random or, while none is set, one lazily built default.
 */
#include "render/particles/particle_random.h"

namespace {

ParticleRandom& built_in() {
    static ParticleRandom generator;
    return generator;
}

ParticleRandom* current = nullptr;

}  // namespace

int ParticleRandom::next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

ParticleRandom& particle_random() { return current != nullptr ? *current : built_in(); }

void set_particle_random(ParticleRandom* generator) { current = generator; }
