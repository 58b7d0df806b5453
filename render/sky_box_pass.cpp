/*
 * Draws the sky cube centred on the camera, one subset per face in every pass of the effect, with
 * its depths pinned to the far plane.
 */
#include "render/sky_box_pass.h"

#include "render/effects/effect_holders.h"
#include "render/gpu_math.h"
#include "render/render_handles.h"
#include "scene/camera.h"

void draw_sky_box(gpu::Device& d, MainLightingEffect* ml, Camera* camera, SkyBoxHandle* sky_box) {
    auto* sky = dynamic_cast<RenderSkyBoxHandle*>(sky_box);
    if (camera == nullptr || sky == nullptr || !sky->cube || ml == nullptr || !ml->effect) return;
    gpu::Effect& e = *ml->effect;
    Vector3 eye;
    camera->get_position(&eye.x, &eye.y, &eye.z, 0);
    Matrix4 at, view_at, wvp;
    // The translation to the eye cancels the view's own translation, so only the camera's rotation
    // moves the sky.
    matrix4_translation(&at, eye.x, eye.y, eye.z);
    matrix4_multiply(&view_at, &at, camera->get_view_matrix());
    matrix4_multiply(&wvp, &view_at, camera->get_projection_matrix());
    d.set_render_state(gpu::RenderState::ZWRITEENABLE, 0);
    // Clamped so that taps at a face's edge do not wrap around to its opposite edge.
    d.set_sampler_state(0, gpu::SamplerState::ADDRESSU, gpu::TADDRESS_CLAMP);
    d.set_sampler_state(0, gpu::SamplerState::ADDRESSV, gpu::TADDRESS_CLAMP);
    if (!e.set_technique(ml->techniques[ML_SKYBOX])) return;
    e.set_matrix(ml->params[ML_WVP_MTX], to_gpu(wvp));
    std::uint32_t passes = 0;
    if (!e.begin(&passes, 0)) return;
    draw_at_far_plane(d, [&] {
        for (std::uint32_t p = 0; p < passes; ++p) {
            e.begin_pass(p);
            for (std::uint32_t face = 0; face < RenderSkyBoxHandle::FACE_COUNT; ++face) {
                // Stage 0 takes the face's colour texture and stage 1 its alpha texture, both
                // picked by the same subset number as the draw.
                d.set_texture(0, sky->faces[face].get());
                d.set_texture(1, sky->alpha[face].get());
                sky->cube->draw_subset(d, face);
            }
            e.end_pass();
        }
    });
    e.end();
}
