/*
 * Keeps one device pointer in a process-wide object and uses it only to decide whether a mesh may
 * be copied down to positions.
 */
#include "render/vertex_declaration_cache.h"

#include "kernel/results.h"

VertexDeclarationCache* VertexDeclarationCache::instance() {
    // A function-local static, built on the first call and destroyed at exit.
    static VertexDeclarationCache cache;
    return &cache;
}

VertexDeclarationCache::VertexDeclarationCache() = default;

std::uint32_t VertexDeclarationCache::set_device(gpu::Device* new_device) {
    device = new_device;
    return RESULT_OK;
}

void VertexDeclarationCache::forget_device(gpu::Device* old_device) {
    // Only the matching device is cleared, so a late call for an older device leaves a newer one
    // set.
    if (device == old_device) device = nullptr;
}

std::vector<gpu::VertexElement> VertexDeclarationCache::position_declaration() {
    gpu::VertexElement position;
    position.stream = 0;
    position.offset = 0;
    position.type = gpu::DeclType::FLOAT3;
    position.usage = gpu::DeclUsage::POSITION;
    position.usage_index = 0;
    return {position};
}

std::uint32_t VertexDeclarationCache::clone_position_mesh(const gpu::Mesh* mesh,
                                                          gpu::Ref<gpu::Mesh>* out) {
    if (device == nullptr || out == nullptr) return RESULT_FAIL;
    *out = mesh != nullptr ? mesh->clone(position_declaration()) : gpu::Ref<gpu::Mesh>();
    return RESULT_OK;
}
