#include "render/particles/particle_effect_library.h"

#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/particles/particle_effect_manager.h"

ParticleEffectLibrary::ParticleEffectLibrary()
    : ParticleEffectLibrary(ParticleEffectManager::instance()) {}

ParticleEffectLibrary::ParticleEffectLibrary(ParticleEffectManager* manager_) : manager(manager_) {}

ParticleEffectLibrary::~ParticleEffectLibrary() {
    // The manager outlives the renderer, and its device goes with the
    // renderer: the effects of this run, made on that device, must not be
    // drawn by the next. A library that was bound over since owns nothing.
    if (manager != nullptr && manager->get_device() == device) manager->clear();
}

void ParticleEffectLibrary::bind_device(gpu::Device* device_) {
    device = device_;
    if (manager != nullptr) manager->set_device(device_);
}

void ParticleEffectLibrary::update(float dt) {
    if (manager == nullptr) return;
    if (camera == nullptr) {
        void* address = nullptr;
        if (g_repository != nullptr) g_repository->get_ref("Active - Camera", &address);
        camera = static_cast<Camera*>(address);
        if (camera != nullptr) manager->set_camera(camera);
        return;
    }
    manager->update_distance_factors();
    manager->update(dt);
}

void ParticleEffectLibrary::draw() {
    if (manager != nullptr && camera != nullptr) manager->render();
}
