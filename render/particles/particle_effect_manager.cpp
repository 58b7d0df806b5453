/*
 * Owns the particle templates and the live and persistent effects cloned from them, and runs the
 * frame passes. create_effect clones a template, charges its particle room against
 * EFFECT_PARTICLE_MAX unless the effect is persistent, and sets up each system with the current
 * device, vertex declaration and resource source. apply_effect_params copies an actor's block into
 * the descriptions and systems. The three frame passes touch only the live effects, and set_device
 * and clear detach or drop what was built on a device before it goes.
 */
#include "render/particles/particle_effect_manager.h"

#include "kernel/log.h"
#include "render/particles/sprite_reach.h"
#include "scene/camera.h"

ParticleEffectManagerBase::~ParticleEffectManagerBase() = default;

namespace {

// The particles an effect made from this template keeps room for.
std::size_t particles_of(const ParticleEffect& effect) {
    // Maximums of zero or below add nothing: emitters of 200, 0 and -1 give 200.
    std::size_t total = 0;
    for (const auto& desc : effect.descriptions)
        if (desc->max_particles > 0) total += static_cast<std::size_t>(desc->max_particles);
    return total;
}

}  // namespace

ParticleEffectManager* ParticleEffectManager::instance() {
    // A function-local static: the language makes its first-call initialisation happen once, even
    // when threads race to it.
    static ParticleEffectManager manager;
    return &manager;
}

ParticleEffectManager::ParticleEffectManager() = default;
ParticleEffectManager::~ParticleEffectManager() = default;

bool ParticleEffectManager::set_device(gpu::Device* device_) {
    // Only a switch to a different device detaches; binding the same device again keeps the
    // effects drawing.
    if (device != nullptr && device != device_) {
        // The old device may be freed next; nothing may draw through it again.
        detach_effects();
        data_resources.forget_device(device);
    }
    device = device_;
    vertex_declaration = nullptr;
    if (device == nullptr) return true;
    // Stream 0 vertex: three position floats at byte 0, the size float at 12, the colour at 16.
    vertex_declaration = device->create_vertex_declaration({
        {0, 0, gpu::DeclType::FLOAT3, gpu::DeclUsage::POSITION, 0},
        {0, 12, gpu::DeclType::FLOAT1, gpu::DeclUsage::PSIZE, 0},
        {0, 16, gpu::DeclType::COLOR, gpu::DeclUsage::COLOR, 0},
    });
    // On failure the device is still kept, and systems set up afterwards get a null declaration.
    return static_cast<bool>(vertex_declaration);
}

void ParticleEffectManager::detach_effects() {
    for (auto* collection : {&effects, &persistent_effects}) {
        for (auto& effect : *collection) {
            for (auto& system : effect->systems) system->detach_device();
        }
    }
}

void ParticleEffectManager::clear() {
    // The systems hold references to the device's objects, so they go
    // before the device is let go of.
    effects.clear();
    persistent_effects.clear();
    particles_held_ = 0;
    // With the effects already gone, this only releases the declaration and the data resources
    // tied to the old device.
    set_device(nullptr);
    templates.clear();
    names.clear();
    unknown_names.clear();
    camera = nullptr;
    data_resources.forget_all();
}

void ParticleEffectManager::set_resources(ParticleResources* resources_) { resources = resources_; }

ParticleResources* ParticleEffectManager::resources_in_use() {
    return resources != nullptr ? resources : &data_resources;
}

void ParticleEffectManager::register_template(std::unique_ptr<ParticleEffect> effect) {
    if (!effect) return;
    const std::string name = effect->name;
    // A duplicate is destroyed when effect goes out of scope, and names gets no second entry.
    if (templates.contains(name)) return;
    templates.emplace(name, std::move(effect));
    names.push_back(name);
}

const ParticleEffect* ParticleEffectManager::find_template(const std::string& name) const {
    auto found = templates.find(name);
    return found != templates.end() ? found->second.get() : nullptr;
}

int ParticleEffectManager::create_effect(const std::string& name, bool persistent) {
    std::unique_ptr<ParticleEffect> effect;
    auto found = templates.find(name);
    // An unknown name is charged nothing, so it is never refused.
    const std::size_t particles = found != templates.end() ? particles_of(*found->second) : 0;
    // Held room never passes the cap, so the subtraction cannot wrap. With 249,900 held, a
    // template of 200 gives 200 > 100 and is refused.
    if (!persistent && particles > EFFECT_PARTICLE_MAX - particles_held_) {
        effect = std::make_unique<ParticleEffect>(name);
        effect->refused = true;
    } else if (found != templates.end()) {
        effect = std::make_unique<ParticleEffect>(*found->second);
        // Room only grows; it returns to zero only in clear, since no effect is ever removed.
        if (!persistent) particles_held_ += particles;
    } else {
        // Callers write into the block they get back without a check, so an
        // unknown name still gets a real (empty) effect rather than no block.
        if (unknown_names.insert(name).second) {
            morvel::trace::error("Particle effect \"%s\" is not defined", name.c_str());
        }
        effect = std::make_unique<ParticleEffect>(name);
    }
    auto& collection = persistent ? persistent_effects : effects;
    // The id is the index the effect is about to take.
    const int id = static_cast<int>(collection.size());
    effect->id = static_cast<std::uint32_t>(id);
    ParticleResources* source = resources_in_use();
    // A refused or unknown effect has no systems, so nothing is set up for it.
    for (std::size_t i = 0; i < effect->systems.size(); ++i) {
        effect->systems[i]->setup(effect->descriptions[i].get(), device, source);
        effect->systems[i]->set_vertex_declaration(vertex_declaration.get());
    }
    collection.push_back(std::move(effect));
    return id;
}

ParticleEffect* ParticleEffectManager::find_effect(int id, bool persistent) {
    // Effects are only ever added, each at the index of its id. Actors look theirs up every
    // frame, so a search through all of them would cost each frame the square of their number.
    auto& collection = persistent ? persistent_effects : effects;
    // Negative ids, and ids from before clear (which empties both collections), give null.
    if (id < 0 || static_cast<std::size_t>(id) >= collection.size()) return nullptr;
    return collection[static_cast<std::size_t>(id)].get();
}

bool ParticleEffectManager::effect_refused(int id, bool persistent) {
    const ParticleEffect* effect = find_effect(id, persistent);
    return effect != nullptr && effect->refused;
}

EffectParams* ParticleEffectManager::get_effect_params(int id, bool persistent) {
    ParticleEffect* effect = find_effect(id, persistent);
    return effect != nullptr ? &effect->params : nullptr;
}

void ParticleEffectManager::apply_effect_params(int id, bool persistent, EffectParams* params) {
    ParticleEffect* effect = find_effect(id, persistent);
    if (effect == nullptr || params == nullptr) return;
    // A persistent effect takes only the position: its systems get none of the block, and its
    // command is not reset.
    if (persistent) {
        for (auto& desc : effect->descriptions) desc->position = params->position;
        effect->position = params->position;
        return;
    }
    for (std::size_t i = 0; i < effect->systems.size(); ++i) {
        EmitterDesc& desc = *effect->descriptions[i];
        desc.position = params->position;
        desc.origin = params->origin;
        ParticleSystem& system = *effect->systems[i];
        system.position = params->position;
        // The factor from the last update_distance_factors, not from the block.
        system.distance_factor = effect->distance_factor;
        system.origin = params->origin;
        system.transform = params->transform;
        system.extra_acceleration = params->acceleration;
        system.rotated_acceleration = params->local_acceleration;
        system.speed_scale = params->speed_scale;
        system.radius = params->emit_radius;
        // Any other command leaves the systems as they are, but is still reset below.
        switch (params->command) {
            case EFFECT_COMMAND_START:
                system.start();
                break;
            case EFFECT_COMMAND_CLEAR:
                system.stop_and_clear();
                break;
            case EFFECT_COMMAND_STOP:
                // Emission is set to 0 rather than calling stop_and_clear, so the particles
                // already out are not cleared here.
                system.set_emission(0);
                break;
            default:
                break;
        }
    }
    effect->position = params->position;
    // A command runs once per write.
    if (params->command != EFFECT_COMMAND_NONE) params->command = EFFECT_COMMAND_NONE;
}

void ParticleEffectManager::update_distance_factors() {
    if (camera == nullptr) return;
    Vector3 eye;
    camera->get_position(&eye.x, &eye.y, &eye.z);
    for (auto& effect : effects) {
        float distance = vector3_length(vector3_sub(effect->position, eye));
        // Nearer than one unit draws at full size, never larger.
        if (!(distance >= 1.0f)) distance = 1.0f;
        // The test above also catches NaN, giving a factor of 1; an effect 4 units away gets 0.25.
        effect->distance_factor = 1.0f / distance;
    }
}

void ParticleEffectManager::update(float dt) {
    for (auto& effect : effects) {
        for (auto& system : effect->systems) {
            // Every system of an effect reads the same block with this frame's dt; an effect
            // without systems keeps its old dt.
            effect->params.dt = dt;
            system->update(&effect->params);
        }
    }
}

void ParticleEffectManager::render() {
    if (device == nullptr) return;
    using gpu::RenderState;
    // States shared by every point-sprite system, set once per pass; each system then sets its own
    // blend and texture stage.
    device->set_render_state(RenderState::FOGENABLE, 0);
    device->set_render_state(RenderState::SPECULARENABLE, 0);
    device->set_render_state(RenderState::ZWRITEENABLE, 0);
    device->set_render_state(RenderState::LIGHTING, 0);
    device->set_render_state(RenderState::POINTSPRITEENABLE, 1);
    device->set_render_state(RenderState::POINTSCALEENABLE, 1);
    device->set_render_state(RenderState::POINTSIZE, gpu::float_bits(1.0f));
    device->set_render_state(RenderState::POINTSCALE_B, gpu::float_bits(1.0f));
    device->set_render_state(RenderState::ALPHABLENDENABLE, 1);
    // Built once per pass; each system holds it only during its own render call, so the pointer
    // never outlives this frame.
    const SpriteReach reach(*device);
    for (auto& effect : effects) {
        for (auto& system : effect->systems) {
            system->reach = &reach;
            system->render();
            system->reach = nullptr;
        }
    }
    // Only these five are restored; fog and specular stay off after the pass.
    device->set_render_state(RenderState::ZWRITEENABLE, 1);
    device->set_render_state(RenderState::LIGHTING, 1);
    device->set_render_state(RenderState::POINTSPRITEENABLE, 0);
    device->set_render_state(RenderState::POINTSCALEENABLE, 0);
    device->set_render_state(RenderState::ALPHABLENDENABLE, 0);
}

void debug_point_noop(const Vector3*, float) {}
