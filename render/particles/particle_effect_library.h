#pragma once
// The particle module of a renderer: registers the built-in effect
// templates, binds the manager to the device, finds the active camera and
// has the manager update and draw every effect once per frame.
//
// A renderer with particle effects on:
//   at init       library = new ParticleEffectLibrary(); library->bind_device(device);
//   at start-up   library->define_templates();   (once, after the game module)
//   each frame    library->update(dt); ... draw the scene ...; library->draw();
// The view and projection are whatever the renderer left on the device.

#include "backend/gpu/device.h"

class Camera;
class ParticleEffectManager;

class ParticleEffectLibrary {
public:
    ParticleEffectLibrary();
    // With a manager of its own (tests); the game uses the process-wide one.
    explicit ParticleEffectLibrary(ParticleEffectManager* manager);
    ParticleEffectLibrary(const ParticleEffectLibrary&) = delete;
    ParticleEffectLibrary& operator=(const ParticleEffectLibrary&) = delete;
    // Clears the manager (effects, templates, camera, device) unless another
    // library has bound it to another device since.
    ~ParticleEffectLibrary();

    void bind_device(gpu::Device* device);
    // Builds and registers the 35 built-in templates.
    void define_templates();
    // Until "Active - Camera" is set nothing is updated; the frame that finds
    // it updates nothing either.
    void update(float dt);
    // Draws every effect once the camera is known.
    void draw();

    gpu::Device* device = nullptr;
    ParticleEffectManager* manager = nullptr;
    Camera* camera = nullptr;
};
