/*
 * Sets the main lighting effect's values for one visible part and draws its materials one subset
 * at a time. make_pass_matrices builds the camera, shadow and cloud matrices once per pass.
 * set_part_matrices combines them with each part's world and scale, and moves the light and eye
 * into that part's object space. draw_lit_materials then walks the model's materials: it binds
 * textures, picks light colours from a table row or the part's tint, and commits before each
 * subset draw. The first see-through material instead sends subsets 0 and 1 through a two-pass
 * blended draw.
 */
#include "render/lit_material.h"

#include "render/default_renderer.h"
#include "render/effects/effect_holders.h"
#include "render/gpu_math.h"
#include "render/render_handles.h"
#include "render/shadow_sampling.h"
#include "render/visible_part.h"
#include "scene/camera.h"
#include "scene/mesh_part.h"
#include "scene/resource_handles.h"

namespace {

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    matrix4_multiply(&out, &a, &b);
    return out;
}

// Material m's diffuse texture and normal map, when it has a diffuse
// texture; otherwise the previous material's textures stay.
void bind_material_textures(gpu::Effect& e, const MainLightingEffect& ml, const ModelHandle& model,
                            std::uint32_t m) {
    // Returning here also leaves the previous normal map and its flag bound.
    if (model.diffuse == nullptr || model.diffuse[m] == nullptr) return;
    e.set_texture(ml.params[ML_DIFFUSE_TEX], handle_texture(model.diffuse[m]));
    // Models loaded while the fixed-function path ran have no normal maps.
    gpu::Texture* normal =
        model.normal_maps != nullptr ? handle_texture(model.normal_maps[m]) : nullptr;
    e.set_texture(ml.params[ML_NORMAL_TEX], normal);
    e.set_float(ml.use_normal_map, normal != nullptr ? 1.0f : 0.0f);
}

// Lamps and power-ball cores take the tint for all three colours; glass takes it as ambient, with
// white diffuse and no specular. env_factor always comes from the row. The alpha factor returns to
// 1 for each material, because the translucent draw changes it.
void set_material_lighting(gpu::Effect& e, const MainLightingEffect& ml,
                           const MaterialLighting& row, std::uint32_t id, const ColourRGBA& tint) {
    const float tint4[4] = {tint.r, tint.g, tint.b, tint.a};
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 0};
    const float* ambient = row.ambient;
    const float* diffuse = row.diffuse;
    const float* specular = row.specular;
    if (id == MATERIAL_POWERBALLCORE || id == MATERIAL_LAMP) {
        ambient = diffuse = specular = tint4;
    } else if (id == MATERIAL_GLASS) {
        ambient = tint4;
        diffuse = white;
        specular = black;
    }
    e.set_floats(ml.params[ML_AMB_LIGHT_COLOR], ambient, 4);
    e.set_floats(ml.params[ML_DIFF_LIGHT_COLOR], diffuse, 4);
    e.set_floats(ml.params[ML_SPEC_LIGHT_COLOR], specular, 4);
    e.set_float(ml.params[ML_ENV_FACTOR], row.env_factor);
    e.set_float(ml.params[ML_ALPHA_FACTOR], 1.0f);
}

// See-through ball: back faces first, then front faces, both subsets each time.
void draw_translucent_ball(gpu::Device& d, gpu::Effect& e, gpu::EffectHandle alpha_factor,
                           const VisiblePart& part) {
    const ModelHandle& model = *part.entry->model;
    d.set_render_state(gpu::RenderState::ALPHABLENDENABLE, 1);
    d.set_render_state(gpu::RenderState::SRCBLEND, gpu::BLEND_SRCALPHA);
    d.set_render_state(gpu::RenderState::DESTBLEND, gpu::BLEND_INVSRCALPHA);
    for (std::uint32_t cull : {gpu::CULL_CW, gpu::CULL_CCW}) {
        d.set_render_state(gpu::RenderState::CULLMODE, cull);
        for (std::uint32_t subset = 0; subset < 2; ++subset) {
            // A one-material model keeps its only colour's alpha for subset 1.
            if (subset < model.material_count && part.entry->colours != nullptr)
                e.set_float(alpha_factor, part.entry->colours[subset].a);
            // Committed before each draw, so each subset is drawn with its own alpha factor.
            e.commit_changes();
            part.mesh->draw_subset(d, subset);
        }
    }
    d.set_render_state(gpu::RenderState::ALPHABLENDENABLE, 0);
}

}  // namespace

void set_part_matrices(gpu::Effect& e, const MainLightingEffect& ml, const Vector3& L,
                       const Matrix4& world, const Matrix4& scale, const PassMatrices& pass) {
    // Only the rotation part of world is used for the world-view matrix. The light directions go
    // through the inverse as normals and the eye as a point, which puts all three in object space.
    // A world with no inverse leaves them in world space.
    Matrix4 rotation = world;
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
    Matrix4 inverse;
    if (!matrix4_inverse(&inverse, &world)) matrix4_identity(&inverse);
    const Vector3 l1 = vector3_normalize(vector3_transform_normal(L, &inverse));
    // The fill light mirrors L in x and z: L = (1, -1, 0) gives (-1, -1, 0) before the transform.
    const Vector3 l2 =
        vector3_normalize(vector3_transform_normal(Vector3(-L.x, L.y, -L.z), &inverse));
    const Vector3 e_obj = vector3_transform_coord(pass.eye, &inverse);
    e.set_matrix(ml.params[ML_CLOUD_TEX_MTX], to_gpu(world * pass.cloud_translation * pass.cloud));
    e.set_vector(ml.params[ML_EYE_POS], {e_obj.x, e_obj.y, e_obj.z, 1.0f});
    e.set_vector(ml.params[ML_LIGHT_DIR], {l1.x, l1.y, l1.z, 1.0f});
    e.set_vector(ml.params[ML_LIGHT_DIR2], {l2.x, l2.y, l2.z, 1.0f});
    // The part's scale enters only the world-view-projection matrix, not the world-view or texture
    // ones.
    e.set_matrix(ml.params[ML_WVP_MTX], to_gpu(scale * world * *pass.view * *pass.projection));
    e.set_matrix(ml.params[ML_WV_MTX], to_gpu(rotation * *pass.view));
    e.set_matrix(ml.params[ML_PROJ_TEX_MTX], to_gpu(world * pass.shadow));
}

void draw_lit_materials(gpu::Device& d, const MainLightingEffect& ml, const MaterialLighting* table,
                        const VisiblePart& part) {
    gpu::Effect& e = *ml.effect;
    const ModelHandle& model = *part.entry->model;
    bool translucent_done = false;
    for (std::uint32_t m = 0; m < model.material_count; ++m) {
        bind_material_textures(e, ml, model, m);
        const std::uint32_t id =
            model.material_type_ids != nullptr ? model.material_type_ids[m] : 0;
        // Textures of an id 0 material are still bound, so a following material without a diffuse
        // texture draws with them.
        if (id == 0) continue;
        const ColourRGBA tint =
            part.entry->colours != nullptr ? part.entry->colours[m] : ColourRGBA{};
        // Ids past the table read row 0 but keep their own id for the tint cases.
        set_material_lighting(e, ml, table[id < MATERIAL_TABLE_SIZE ? id : 0], id, tint);
        // Later see-through materials take the else branch and draw only their own subset,
        // unblended.
        if (is_see_through_material(id) && !translucent_done) {
            draw_translucent_ball(d, e, ml.params[ML_ALPHA_FACTOR], part);
            translucent_done = true;
        } else {
            e.commit_changes();
            part.mesh->draw_subset(d, m);
        }
    }
}

bool is_see_through_material(std::uint32_t id) {
    return id == MATERIAL_AIRBALL || id == MATERIAL_PLASTIC;
}

bool draws_see_through(const VisiblePart& part) {
    const ModelHandle& model = *part.entry->model;
    // A model without type ids draws nothing in draw_lit_materials, and counts as not see-through.
    if (model.material_type_ids == nullptr) return false;
    for (std::uint32_t m = 0; m < model.material_count; ++m) {
        if (is_see_through_material(model.material_type_ids[m])) return true;
    }
    return false;
}

PassMatrices make_pass_matrices(Camera& camera, float* texture_bias, Camera* light_camera,
                                Camera* cloud_camera, std::uint32_t shadow_map_size,
                                float cloud_offset) {
    PassMatrices pass;
    // view and projection are stored as the camera's pointers, not as copies.
    pass.view = camera.get_view_matrix();
    pass.projection = camera.get_projection_matrix();
    pass.eye = object_position(camera);
    if (texture_bias != nullptr) {
        shadow_texture_matrix(texture_bias, &pass.shadow, light_camera,
                              static_cast<int>(shadow_map_size));
        // The cloud map uses its own fixed size rather than shadow_map_size.
        shadow_texture_matrix(texture_bias, &pass.cloud, cloud_camera, CLOUD_MAP_SIZE);
    }
    matrix4_translation(&pass.cloud_translation, cloud_offset, 0.0f, 0.0f);
    return pass;
}
