/*
 * Passes each particle call unchanged to the single effect manager taken at construction, so the
 * parts of every object share one set of effects, looked up by id and the persistent flag.
 */
#include "render/render_particle_part.h"

#include "render/particles/particle_effect_manager.h"

RenderParticlePart::RenderParticlePart() : manager(ParticleEffectManager::instance()) {}

void RenderParticlePart::apply_effect_params(int id, bool persistent, EffectParams* params) {
    manager->apply_effect_params(id, persistent, params);
}

EffectParams* RenderParticlePart::get_effect_params(int id, bool persistent) {
    return manager->get_effect_params(id, persistent);
}

int RenderParticlePart::create_effect(const std::string& name, bool persistent) {
    return manager->create_effect(name, persistent);
}

bool RenderParticlePart::effect_refused(int id, bool persistent) {
    return manager->effect_refused(id, persistent);
}
