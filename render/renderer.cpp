/*
 * Carries what every render path shares: RenderFeatures::for_path gives each path's switches, the
 * constructor builds the feature record and the culling frustum from them, and the helpers below
 * set device state for a frame. Every helper that reaches the device goes through the context's
 * RenderDevice, which a concrete path's init stores, so create_particles, set_scene_states and
 * begin_depth_tested_view belong after init. The camera is not held here but looked up in the
 * Repository on each call.
 */
#include "render/renderer.h"

#include "backend/gpu/device.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "kernel/results.h"
#include "render/gpu_math.h"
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
        // The high-end path adds HDR and falls through to take everything the default path has:
        // path 2 gives HDR, shadow map, bloom, post-process, particles and soft shadows, path 0
        // only particles, and RENDER_PATH_NONE or any other number leaves every switch off.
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
    // Without particle effects the library is never made, so this answers RESULT_OK having done
    // nothing.
    if (particles) particles->define_templates();
    return RESULT_OK;
}

gpu::Device* Renderer::device() const {
    return context != nullptr && context->device != nullptr ? context->device->get_device()
                                                            : nullptr;
}

Camera* Renderer::active_camera() const {
    if (g_repository == nullptr) return nullptr;
    // Starts null; a null address casts to a null camera and the lookup answers null.
    void* address = nullptr;
    g_repository->get_pointer("Active - Camera", &address);
    // The Repository keeps an untyped address, so it is read as an EngineObject first and
    // dynamic_cast answers null for any object that is not a Camera.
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

void Renderer::set_scene_states() {
    // Dereferences the device unchecked, so it needs init to have stored a context with a device.
    gpu::Device& d = *device();
    // Stage 0 filters anisotropically up to 8 samples when shrinking, linearly otherwise; stage 1
    // is plain linear.
    d.set_sampler_state(0, gpu::SamplerState::MAXANISOTROPY, 8);
    d.set_sampler_state(0, gpu::SamplerState::MINFILTER, gpu::TEXF_ANISOTROPIC);
    d.set_sampler_state(0, gpu::SamplerState::MAGFILTER, gpu::TEXF_LINEAR);
    d.set_sampler_state(0, gpu::SamplerState::MIPFILTER, gpu::TEXF_LINEAR);
    d.set_sampler_state(1, gpu::SamplerState::MINFILTER, gpu::TEXF_LINEAR);
    d.set_sampler_state(1, gpu::SamplerState::MAGFILTER, gpu::TEXF_LINEAR);
    d.set_sampler_state(1, gpu::SamplerState::MIPFILTER, gpu::TEXF_LINEAR);
    // The colour is the texture times the vertex diffuse, and stage 1 is disabled so stage 0 alone
    // decides it.
    d.set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_MODULATE);
    d.set_texture_stage_state(0, gpu::TextureStageState::COLORARG1, gpu::TA_TEXTURE);
    d.set_texture_stage_state(0, gpu::TextureStageState::COLORARG2, gpu::TA_DIFFUSE);
    d.set_texture_stage_state(1, gpu::TextureStageState::COLOROP, gpu::TOP_DISABLE);
    // With no drawable camera the view and projection transforms keep whatever they held before.
    if (Camera* camera = active_camera()) {
        d.set_transform(gpu::TransformType::VIEW, to_gpu(*camera->get_view_matrix()));
        d.set_transform(gpu::TransformType::PROJECTION, to_gpu(*camera->get_projection_matrix()));
    }
}

void Renderer::begin_depth_tested_view(Camera& camera) {
    gpu::Device& d = *device();
    d.set_render_state(gpu::RenderState::ZENABLE, 1);
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
    // Later culling tests use this frustum, so it must be rebuilt for each camera before its parts
    // are tested.
    frustum->build(&camera);
}
