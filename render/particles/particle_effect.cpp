/*
 * Builds effects three ways: empty and named, cloned from a template, or grown one emitter at a
 * time. Each emitter is a heap-held copy of its description paired with a fresh system.
 */
#include "render/particles/particle_effect.h"

#include <utility>

ParticleEffect::ParticleEffect(std::string name_) : name(std::move(name_)) {}

ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : emitter_count(other.emitter_count),
      name(other.name),
      id(other.id),
      position(other.position),
      distance_factor(other.distance_factor) {
    // The other params fields keep their default values.
    params.origin = other.params.origin;
    params.position = other.params.position;
    params.dt = other.params.dt;
    descriptions.reserve(other.descriptions.size());
    systems.reserve(other.descriptions.size());
    for (const auto& desc : other.descriptions) {
        descriptions.push_back(std::make_unique<EmitterDesc>(*desc));
        systems.push_back(std::make_unique<ParticleSystem>());
    }
}

ParticleEffect::~ParticleEffect() = default;

void ParticleEffect::add_emitter(const EmitterDesc& desc) {
    descriptions.push_back(std::make_unique<EmitterDesc>(desc));
    systems.push_back(std::make_unique<ParticleSystem>());
    // Kept equal to the description count after each append.
    emitter_count = std::uint32_t(descriptions.size());
}
