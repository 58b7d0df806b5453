#pragma once
// The one owner of every particle effect: the named templates, the live
// effects made from them, and the pass that updates and draws them all.
// Actors reach it through their object's particle part; the renderers
// through the particle library.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/gpu/device.h"
#include "render/particles/particle_effect.h"
#include "render/particles/particle_resources.h"
#include "scene/effect_params.h"

class Camera;

// Particles that the live effects may hold together. Every system keeps room
// for its most particles from the moment it is made, some 124 bytes each with
// its vertex, and the number of effects grows with a level's machines: a
// level of thousands of morph stations would ask for gigabytes. Level 5's
// effects hold 35,257; this is seven times that, some 31 MB.
constexpr std::size_t EFFECT_PARTICLE_MAX = 250000;

class ParticleEffectManagerBase {
public:
    virtual ~ParticleEffectManagerBase();
};

class ParticleEffectManager : public ParticleEffectManagerBase {
public:
    // The process-wide manager, made on the first call and kept to the end.
    static ParticleEffectManager* instance();

    // A manager of its own (tests); the game uses instance().
    ParticleEffectManager();
    ParticleEffectManager(const ParticleEffectManager&) = delete;
    ParticleEffectManager& operator=(const ParticleEffectManager&) = delete;
    ~ParticleEffectManager() override;

    // Keeps the device (not owned) and makes the point-sprite vertex
    // declaration on it; false when that fails. Null detaches the device:
    // effects made afterwards simulate without drawing. Effects made on an
    // earlier device let go of it and everything made on it, and draw no more.
    bool set_device(gpu::Device* device);
    gpu::Device* get_device() const { return device; }
    void set_camera(Camera* camera_) { camera = camera_; }
    Camera* get_camera() const { return camera; }
    // Where systems get textures and models; null goes back to the data files.
    void set_resources(ParticleResources* resources);

    // A name registered before keeps its first template.
    void register_template(std::unique_ptr<ParticleEffect> effect);
    const ParticleEffect* find_template(const std::string& name) const;
    // In registration order.
    const std::vector<std::string>& template_names() const { return names; }

    // The id of a new effect cloned from the named template. Ids count from 0
    // in each collection, so an id means something only with its flag. A live
    // effect that would take the particles held past EFFECT_PARTICLE_MAX is
    // made without emitters, and so refused.
    int create_effect(const std::string& name, bool persistent);
    bool effect_refused(int id, bool persistent);
    // The particles the live effects hold room for.
    std::size_t particles_held() const { return particles_held_; }
    EffectParams* get_effect_params(int id, bool persistent);
    // Copies the block into the effect's systems and runs its command once.
    void apply_effect_params(int id, bool persistent, EffectParams* params);
    ParticleEffect* find_effect(int id, bool persistent);
    std::size_t effect_count(bool persistent) const {
        return persistent ? persistent_effects.size() : effects.size();
    }

    // Once per frame, in this order.
    void update_distance_factors();
    void update(float dt);
    void render();

    // Forgets the run that used the manager: every effect (and so every
    // parameter block handed out), template, camera, device and the objects
    // made on it, so that the next run starts as on a new manager. The
    // resource source set from outside stays.
    void clear();

private:
    ParticleResources* resources_in_use();
    void detach_effects();

    std::map<std::string, std::unique_ptr<ParticleEffect>> templates;
    std::vector<std::string> names;
    std::set<std::string> unknown_names;                   // each reported once
    std::vector<std::unique_ptr<ParticleEffect>> effects;  // index = id
    std::vector<std::unique_ptr<ParticleEffect>> persistent_effects;
    std::size_t particles_held_ = 0;
    Camera* camera = nullptr;
    gpu::Ref<gpu::VertexDeclaration> vertex_declaration;
    gpu::Device* device = nullptr;
    ParticleResources* resources = nullptr;
    DataParticleResources data_resources;
};

// Does nothing: the level's object list and the particle part's spare slots
// call it with debug points that are never drawn.
void debug_point_noop(const Vector3* position, float size);
