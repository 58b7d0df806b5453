#pragma once
// A particle effect: a named list of emitters, each a description and the
// system built from it, driven through one parameter block. Templates and
// live effects are both ParticleEffects; a live one is a clone of a template.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/particles/emitter_desc.h"
#include "render/particles/particle_system.h"
#include "scene/effect_params.h"

class ParticleEffect {
public:
    // An empty effect: no emitters, parameters zero but a speed scale of 1.
    explicit ParticleEffect(std::string name);
    // The clone a live effect starts as: fresh copies of the descriptions and
    // new systems (not yet set up); of the template's parameters only the
    // origin, position and time step.
    ParticleEffect(const ParticleEffect& other);
    ParticleEffect& operator=(const ParticleEffect&) = delete;
    ~ParticleEffect();

    void add_emitter(const EmitterDesc& desc);

    // Each held through its own allocation: systems keep their description's
    // address and actors keep the address of params, so nothing may move.
    std::vector<std::unique_ptr<EmitterDesc>> descriptions;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
    EffectParams params;
    std::uint32_t emitter_count = 0;
    std::string name;
    std::uint32_t id = 0;
    Vector3 position;
    float distance_factor = 1.0f;
    // Made without its template's emitters: it would have held more particles than allowed.
    bool refused = false;
};
