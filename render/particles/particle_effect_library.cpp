#include "render/particles/particle_effect_library.h"

#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "render/particles/particle_effect_manager.h"

ParticleEffectLibrary::ParticleEffectLibrary()
    : ParticleEffectLibrary(ParticleEffectManager::instance()) {}

ParticleEffectLibrary::ParticleEffectLibrary(ParticleEffectManager* manager_) : manager(manager_) {}

ParticleEffectLibrary::~ParticleEffectLibrary() {
    // The manager outlives the renderer; it must not keep drawing on a device
    // that goes with it.
    if (manager != nullptr && device != nullptr && manager->get_device() == device) {
        manager->set_device(nullptr);
    }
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
