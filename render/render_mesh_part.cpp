/*
 * Makes, for one entry of the part, a position-only clone of the model's mesh through the vertex
 * declaration cache and keeps its index and vertex buffers locked, so physics reads raw geometry
 * and bounds from those pointers until release unlocks and drops the clone. build must come before
 * get_geometry and the bounds queries; the count queries read the entry's own mesh and need no
 * build.
 */
#include "render/render_mesh_part.h"

#include "kernel/results.h"
#include "render/render_handles.h"
#include "render/vertex_declaration_cache.h"

// Releasing first unlocks both buffers before the clone is freed.
RenderMeshPart::~RenderMeshPart() { release(); }

gpu::Mesh* RenderMeshPart::entry_mesh(std::uint32_t model_index) const {
    if (model_index >= count || entries == nullptr) return nullptr;
    return model_mesh(entries[model_index].model);
}

std::uint32_t RenderMeshPart::build(std::uint32_t model_index) {
    if (model_index >= count || entries == nullptr) return RESULT_FAIL;
    // Recorded before the checks below, so a failed build still leaves a current model, and
    // get_geometry then fails with its outputs cleared.
    current_model = entries[model_index].model;
    // A second build, for any index, fails and keeps the first clone; release must come between
    // builds.
    if (clone) return RESULT_FAIL;
    gpu::Mesh* source = model_mesh(current_model);
    if (source == nullptr) return RESULT_FAIL;
    gpu::Ref<gpu::Mesh> copy;
    VertexDeclarationCache::instance()->clone_position_mesh(source, &copy);
    if (!copy) return RESULT_FAIL;
    clone = copy;
    // Both buffers stay locked for as long as the clone is kept; release unlocks them.
    index_data = clone->lock_index_buffer();
    vertex_data = clone->lock_vertex_buffer();
    return RESULT_OK;
}

void RenderMeshPart::release() {
    if (!clone) return;
    clone->unlock_index_buffer();
    clone->unlock_vertex_buffer();
    clone.reset();
    index_data = nullptr;
    vertex_data = nullptr;
}

std::uint32_t RenderMeshPart::get_geometry(void** indices, void** vertices,
                                           std::uint32_t* vertex_count, std::uint32_t* face_count) {
    if (current_model == nullptr) return RESULT_FAIL;
    // Outputs are cleared before the built check, so a failing call leaves the caller null
    // pointers rather than stale ones.
    if (indices != nullptr) *indices = nullptr;
    if (vertices != nullptr) *vertices = nullptr;
    if (index_data == nullptr || vertex_data == nullptr || !clone) return RESULT_FAIL;
    if (indices != nullptr) *indices = index_data;
    if (vertices != nullptr) *vertices = vertex_data;
    if (vertex_count != nullptr) *vertex_count = clone->vertex_count();
    if (face_count != nullptr) *face_count = clone->face_count();
    return RESULT_OK;
}

std::uint32_t RenderMeshPart::get_vertex_count(std::uint32_t model_index) {
    gpu::Mesh* mesh = entry_mesh(model_index);
    return mesh != nullptr ? mesh->vertex_count() : 0;
}

std::uint32_t RenderMeshPart::get_face_count(std::uint32_t model_index) {
    gpu::Mesh* mesh = entry_mesh(model_index);
    return mesh != nullptr ? mesh->face_count() : 0;
}

std::uint32_t RenderMeshPart::get_bounding_box(Vector3* min, Vector3* max) {
    if (current_model == nullptr || vertex_data == nullptr || !clone) return RESULT_FAIL;
    gpu::Vector3 lo, hi;
    // Unlike bound_mesh, these bounds come from the clone and are not padded.
    if (!gpu::compute_bounding_box(vertex_data, clone->vertex_count(), clone->bytes_per_vertex(),
                                   lo, hi)) {
        return RESULT_FAIL;
    }
    if (min != nullptr) *min = Vector3(lo.x, lo.y, lo.z);
    if (max != nullptr) *max = Vector3(hi.x, hi.y, hi.z);
    return RESULT_OK;
}

std::uint32_t RenderMeshPart::get_bounding_sphere(Vector3* centre, float* radius) {
    if (current_model == nullptr || vertex_data == nullptr || !clone) return RESULT_FAIL;
    gpu::Vector3 c;
    float r = 0.0f;
    if (!gpu::compute_bounding_sphere(vertex_data, clone->vertex_count(), clone->bytes_per_vertex(),
                                      c, r)) {
        return RESULT_FAIL;
    }
    if (centre != nullptr) *centre = Vector3(c.x, c.y, c.z);
    if (radius != nullptr) *radius = r;
    return RESULT_OK;
}
