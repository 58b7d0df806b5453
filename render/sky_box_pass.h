#pragma once
// The sky box of the shader paths, drawn with the main-lighting effect's
// "skybox" technique around the camera. It leaves Z writes off and stage 0
// clamped for the passes after it.
//
// The sky is drawn behind the scene rather than under it: its depths are
// pinned to the far plane, so it fills only the pixels the scene has left at
// the cleared depth and the scene's pixels are shaded once. Whatever blends
// with the frame must come after it; the lighting passes draw it just before
// their first blended part (see lit_material.h).

#include <cstdint>

#include "backend/gpu/effect.h"

class Camera;
class SkyBoxHandle;
struct MainLightingEffect;

// Nothing without a camera, a sky box with its cube, or the lighting effect.
void draw_sky_box(gpu::Device& device, MainLightingEffect* lighting, Camera* camera,
                  SkyBoxHandle* sky_box);

// Inside pass `pass` of the effect's running technique: stops the technique,
// runs `draw_sky`, turns depth testing and writing back on (the sky leaves
// writes off; the scene's parts write depth) and takes the same pass up again.
template <class DrawSky>
void draw_sky_within_pass(gpu::Device& device, gpu::Effect& effect, std::uint32_t pass,
                          DrawSky&& draw_sky) {
    const gpu::EffectHandle technique = effect.get_technique();
    effect.end_pass();
    effect.end();
    draw_sky();
    device.set_render_state(gpu::RenderState::ZENABLE, 1);
    device.set_render_state(gpu::RenderState::ZWRITEENABLE, 1);
    effect.set_technique(technique);
    effect.begin(nullptr, 0);
    effect.begin_pass(pass);
}

// Runs `draw` with depth testing on and every depth it draws at the far
// plane (a viewport whose depth range is 1 to 1), then puts the viewport and
// depth testing back.
template <class Draw>
void draw_at_far_plane(gpu::Device& device, Draw&& draw) {
    const gpu::Viewport saved = device.get_viewport();
    const std::uint32_t depth_test = device.get_render_state(gpu::RenderState::ZENABLE);
    gpu::Viewport far = saved;
    far.min_z = far.max_z = 1.0f;
    device.set_viewport(far);
    device.set_render_state(gpu::RenderState::ZENABLE, 1);
    draw();
    device.set_render_state(gpu::RenderState::ZENABLE, depth_test);
    device.set_viewport(saved);
}
