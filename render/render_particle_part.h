#pragma once
// The render side of an object's particle part: every call goes on to the
// process-wide particle effect manager, where the effects of all objects live.

#include "scene/particle_part.h"

class ParticleEffectManager;

class RenderParticlePart : public ParticlePart {
public:
    RenderParticlePart();

    void apply_effect_params(int id, bool persistent, EffectParams* params) override;
    EffectParams* get_effect_params(int id, bool persistent) override;
    int create_effect(const std::string& name, bool persistent) override;
    bool effect_refused(int id, bool persistent) override;
    void spare_a(std::uint32_t, std::uint32_t) override {}
    void spare_b(std::uint32_t, std::uint32_t) override {}

private:
    ParticleEffectManager* manager;  // shared; not owned
};
