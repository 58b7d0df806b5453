#include "render/render_handles.h"

RenderModelHandle::~RenderModelHandle() {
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

gpu::Texture* handle_texture(const TextureHandle* handle) {
    auto* ours = dynamic_cast<const RenderTextureHandle*>(handle);
    return ours != nullptr ? ours->texture.get() : nullptr;
}
