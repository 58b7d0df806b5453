#pragma once
// The particle part of an object: the effects an actor drives by template
// name. Rendering implements it over its particle effect manager.

#include <cstdint>
#include <string>

#include "scene/effect_params.h"

class ObjectParts;

class ParticlePart {
public:
    ParticlePart() = default;
    ParticlePart(const ParticlePart&) = delete;
    ParticlePart& operator=(const ParticlePart&) = delete;
    virtual ~ParticlePart();

    virtual void apply_effect_params(int id, bool persistent, EffectParams* params) = 0;
    virtual EffectParams* get_effect_params(int id, bool persistent) = 0;
    virtual int create_effect(const std::string& name, bool persistent) = 0;
    // True for an effect made without emitters because the effects together
    // would have held too many particles.
    virtual bool effect_refused(int /*id*/, bool /*persistent*/) { return false; }
    virtual void spare_a(std::uint32_t a, std::uint32_t b) = 0;
    virtual void spare_b(std::uint32_t a, std::uint32_t b) = 0;

    // Keeps the owner and, when this part has a count, its per-part arrays.
    void attach(ObjectParts* parts);

    ObjectParts* owner = nullptr;
    std::uint32_t count = 0;
    std::uint32_t* values = nullptr;  // owned
    EffectParams* params = nullptr;   // owned
};
