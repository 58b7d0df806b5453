/*
 * Answers queries on engine handles by downcasting them to the render module's own types, so a
 * handle from elsewhere yields null or false instead of being read as ours. It also frees a model
 * handle's per-material arrays and computes the padded sphere that load_model stores in each model
 * handle.
 */
#include "render/render_handles.h"

RenderModelHandle::~RenderModelHandle() {
    // load_model makes these arrays with new[], so each is freed with delete[].
    delete[] material_type_ids;
    delete[] diffuse;
    delete[] normal_maps;
}

gpu::Mesh* model_mesh(const ModelHandle* model) {
    auto* ours = dynamic_cast<const RenderModelHandle*>(model);
    return ours != nullptr ? ours->mesh.get() : nullptr;
}

bool model_closed_surface(const ModelHandle* model) {
    auto* ours = dynamic_cast<const RenderModelHandle*>(model);
    return ours != nullptr && ours->closed_surface;
}

bool model_bounds(const ModelHandle* model, gpu::Vector3* centre, float* radius) {
    auto* ours = dynamic_cast<const RenderModelHandle*>(model);
    // A negative radius is how bound_mesh marks a mesh it could not bound.
    if (ours == nullptr || ours->bounds_radius < 0.0f) return false;
    *centre = ours->bounds_centre;
    *radius = ours->bounds_radius;
    return true;
}

void bound_mesh(const gpu::Mesh& mesh, gpu::Vector3* centre, float* radius) {
    *radius = -1.0f;
    const gpu::VertexElement* position = mesh.declaration().find(gpu::DeclUsage::POSITION);
    if (position == nullptr || position->type != gpu::DeclType::FLOAT3) return;
    float r = 0.0f;
    if (!gpu::compute_bounding_sphere(mesh.vertex_data() + position->offset, mesh.vertex_count(),
                                      mesh.bytes_per_vertex(), *centre, r))
        return;
    // The square root may round below the farthest vertex's distance.
    *radius = r * 1.0001f + 1e-4f;
}

gpu::Texture* handle_texture(const TextureHandle* handle) {
    auto* ours = dynamic_cast<const RenderTextureHandle*>(handle);
    return ours != nullptr ? ours->texture.get() : nullptr;
}
