#pragma once
// Switching the device into a shadow-map pass and back. Between the two
// calls the caller owns the saved target and depth surface references, and
// end_shadow_pass gives them back.

#include <cstdint>

#include "backend/gpu/device.h"
#include "backend/gpu/effect.h"
#include "render/view_frustum.h"
#include "scene/matrix4.h"
#include "scene/vector3.h"

class Camera;
struct VisiblePart;

// Saves render target 0 and the depth surface, binds the shadow surfaces,
// clears them (depth only with a depth texture, else colour to white as
// well) and keeps the outermost ring of texels out of the viewport, so that
// lookups beyond the map read "lit". With a depth texture the two depth
// biases are set and colour writes switched off.
void begin_shadow_pass(gpu::Device& device, float depth_bias, float slope_scale_bias,
                       std::uint32_t size, gpu::Ref<gpu::Surface>* saved_target,
                       gpu::Ref<gpu::Surface>* saved_depth, gpu::Surface* colour_surface,
                       gpu::Surface* depth_surface, bool depth_texture);

// Puts back the viewport of the given size, the biases, colour writes and
// the saved surfaces, and drops the saved references.
void end_shadow_pass(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                     gpu::Ref<gpu::Surface>* saved_target, gpu::Ref<gpu::Surface>* saved_depth);

// One caster in the shadow pass: every material of the part with its
// world-view-projection on `wvp_mtx`, inside the effect's current pass. The
// map keeps the surface nearest the light, which for a closed model is one of
// its faces toward the light: those models cast with their back faces culled
// (a back face within the depth bias of the face before it could have come
// out nearer, which only moves the depth stored by less than the bias); open
// ones cast with both faces, as the pass's technique draws them.
void draw_shadow_caster(gpu::Device& device, gpu::Effect& effect, gpu::EffectHandle wvp_mtx,
                        const VisiblePart& part, const Matrix4& view_projection);

// Which casters of a shadow map can darken what the camera sees. A caster's
// shadow falls within the cylinder its model sweeps along the light, widened
// by the texels a shadow lookup filters over; a caster whose cylinder stays
// out of the camera's view changes no pixel of the frame, and the pass may
// leave it out.
class ShadowReach {
public:
    // Without a camera every caster counts.
    ShadowReach(Camera* camera, Camera& light_camera, std::uint32_t map_size);
    bool reaches_view(const VisiblePart& part) const;

private:
    bool active_ = false;
    ViewFrustum view_;
    Vector3 light_;  // the way the light shines
    float margin_ = 0.0f;
};
