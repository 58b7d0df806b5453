#include "render/renderer.h"

#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "render/particles/particle_effect_library.h"
#include "render/render_device.h"
#include "render/view_frustum.h"
#include "scene/camera.h"

RenderFeatures RenderFeatures::for_path(std::uint32_t path) {
    RenderFeatures f;
    switch (path) {
        case RENDER_PATH_FALLBACK:
            f.particle_effects_on = true;
            break;
        case RENDER_PATH_HIGHEND:
            f.hdr_on = true;
            [[fallthrough]];
        case RENDER_PATH_DEFAULT:
            f.shadow_map_on = true;
            f.bloom_on = true;
            f.post_process_on = true;
            f.particle_effects_on = true;
            f.soft_shadows_on = true;
            break;
        default:
            break;
    }
    return f;
}

Renderer::Renderer(std::uint32_t path)
    : features(std::make_unique<RenderFeatures>(RenderFeatures::for_path(path))),
      frustum(std::make_unique<ViewFrustum>()) {}

Renderer::~Renderer() = default;

std::uint32_t Renderer::define_particle_effects() {
    if (particles) particles->define_templates();
    return RESULT_OK;
}

gpu::Device* Renderer::device() const {
    return context != nullptr && context->device != nullptr ? context->device->get_device()
                                                            : nullptr;
}

Camera* Renderer::active_camera() const {
    if (g_repository == nullptr) return nullptr;
    void* address = nullptr;
    g_repository->get_pointer("Active - Camera", &address);
    auto* camera = dynamic_cast<Camera*>(static_cast<EngineObject*>(address));
    // A camera without its parts has no matrices to draw with.
    if (camera == nullptr || camera->get_view_matrix() == nullptr ||
        camera->get_projection_matrix() == nullptr) {
        return nullptr;
    }
    return camera;
}

void Renderer::create_particles() {
    if (!features->particle_effects_on) return;
    particles = std::make_unique<ParticleEffectLibrary>();
    particles->bind_device(device());
}
