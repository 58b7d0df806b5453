#pragma once
// How the per-pixel lighting passes of the shader paths set up and draw one
// visible part: the matrices and object-space light and eye of the part,
// and each material with its textures, its light colours and, for the
// see-through balls, two-sided blending.

#include <cstdint>

#include "backend/gpu/effect.h"
#include "scene/matrix4.h"
#include "scene/vector3.h"

struct MainLightingEffect;
struct MaterialLighting;
struct VisiblePart;

// What every part of a lighting pass is drawn with besides its own transform.
class Camera;

struct PassMatrices {
    const Matrix4* view = nullptr;
    const Matrix4* projection = nullptr;
    Vector3 eye;
    Matrix4 shadow;             // world to shadow-map texture
    Matrix4 cloud;              // world to cloud texture
    Matrix4 cloud_translation;  // the clouds' drift
};

// How fast the projected clouds drift along x, in texture units a second.
constexpr float CLOUD_DRIFT_SPEED = 0.5f;

// The camera's matrices and eye for one lighting pass, the shadow and cloud
// projections of the light cameras (left as they are without a
// `texture_bias`; the shadow map `shadow_map_size` texels square) and the
// clouds' drift to `cloud_offset`.
PassMatrices make_pass_matrices(Camera& camera, float* texture_bias, Camera* light_camera,
                                Camera* cloud_camera, std::uint32_t shadow_map_size,
                                float cloud_offset);

// The part's transforms, and the light (and the mirrored fill light, when
// the effect has one) and the eye in the part's object space.
void set_part_matrices(gpu::Effect& effect, const MainLightingEffect& lighting,
                       const Vector3& light_direction, const Matrix4& world, const Matrix4& scale,
                       const PassMatrices& pass);

// Draws every material of the part lit by its row of `table` (or its tint,
// for lamps, power-ball cores and glass). Materials of type id 0 are not
// drawn; the first plastic or air-ball material draws subsets 0 and 1 as a
// see-through ball, back faces first.
void draw_lit_materials(gpu::Device& device, const MainLightingEffect& lighting,
                        const MaterialLighting* table, const VisiblePart& part);

// The plastic and air-ball materials: drawn blended with what is behind them.
bool is_see_through_material(std::uint32_t id);

// True when draw_lit_materials blends the part with what is behind it (it has
// a see-through material).
bool draws_see_through(const VisiblePart& part);
