#pragma once
// What the render module hands to the renderer of its render path, and what
// every render path is: the context of shared objects, the feature record
// and the abstract renderer.

#include <cstdint>
#include <memory>

#include "backend/gpu/device.h"
#include "kernel/module_interface.h"

class Camera;
class ParticleEffectLibrary;
class RenderDevice;
class RenderResourceFactory;
class SkyBoxHandle;
class ViewFrustum;

constexpr std::uint32_t RENDER_PATH_FALLBACK = 0;
constexpr std::uint32_t RENDER_PATH_DEFAULT = 1;
constexpr std::uint32_t RENDER_PATH_HIGHEND = 2;
constexpr std::uint32_t RENDER_PATH_NONE = 3;

// Shared by the render module and its renderer. The render module creates it
// zeroed and destroys the device and the factory with it; the sky box is the
// factory's (it made the handle) and only pointed at here.
struct RenderContext {
    RenderDevice* device = nullptr;
    RenderResourceFactory* factory = nullptr;
    SkyBoxHandle* sky_box = nullptr;
};

// A renderer's feature switches. Each path's constructor sets its defaults;
// the set-ups of the shader paths clear what they cannot support.
struct RenderFeatures {
    bool effect_slot_0 = false;
    bool shadow_map_on = false;
    bool hdr_on = false;
    bool hdr_option = false;
    bool effect_slot_4 = false;
    bool effect_slot_5 = false;
    bool scene_target_request = false;
    bool effect_slot_7 = false;
    bool bloom_on = false;
    bool post_process_on = false;
    bool particle_effects_on = false;
    bool soft_shadows_on = false;
    bool scene_to_target = false;
    std::uint32_t bloom_parameter = 0;
    std::uint32_t post_process_parameter = 0;

    // The defaults of a render path; every flag off for an unknown path.
    static RenderFeatures for_path(std::uint32_t path);
};

// What every render path keeps and does alike: the context it was given,
// its feature switches, its particle library and its culling frustum.
class Renderer : public ModuleInterface {
public:
    ~Renderer() override;
    // Keeps the context and creates what the enabled features need.
    virtual std::uint32_t init(RenderContext* context) = 0;
    // Registers the built-in particle effect templates when there is a library.
    virtual std::uint32_t define_particle_effects();
    // Draws one frame's scene between the device's begin and end of frame.
    virtual void render(float dt) = 0;
    // Set by init when an effect lacks a technique the passes select: the
    // path would draw a black view, so the render module draws with the
    // fixed-function path instead.
    bool lacks_shaders() const { return shaders_missing; }

protected:
    // The features start at the defaults of `path`.
    explicit Renderer(std::uint32_t path);

    // The context's device; null before init or without a device.
    gpu::Device* device() const;
    // The Repository's "Active - Camera" when it can be drawn with, else null.
    Camera* active_camera() const;
    // Makes the particle library, bound to the device, when the features ask for particles.
    void create_particles();
    // The sampler and texture-stage states every scene starts from, and the
    // active camera's view and projection on the device's transforms.
    void set_scene_states();
    // Depth testing and writing on, and the frustum culled against `camera`.
    void begin_depth_tested_view(Camera& camera);
    // Runs `pass` as a named span of the device's work, which profilers
    // measure apart.
    template <class Pass>
    void in_span(const char* name, Pass&& pass) {
        const gpu::EventScope span(*device(), name);
        pass();
    }

    RenderContext* context = nullptr;
    std::unique_ptr<RenderFeatures> features;
    std::unique_ptr<ParticleEffectLibrary> particles;
    std::unique_ptr<ViewFrustum> frustum;
    bool shaders_missing = false;
};
