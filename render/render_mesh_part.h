#pragma once
// The render side of an object's mesh part. It serves physics, not drawing:
// on request it makes a position-only copy of one part's model, keeps its
// indices and positions open for reading, and answers geometry and bounds
// queries from it until released.

#include <cstdint>

#include "backend/gpu/mesh.h"
#include "scene/mesh_part.h"

class RenderMeshPart : public MeshPart {
public:
    RenderMeshPart() = default;
    ~RenderMeshPart() override;

    // RESULT_FAIL for an index beyond the count, a part already built, or a
    // model without a mesh (the model is still recorded as the current one).
    std::uint32_t build(std::uint32_t model_index) override;
    void release() override;
    std::uint32_t get_geometry(void** indices, void** vertices, std::uint32_t* vertex_count,
                               std::uint32_t* face_count) override;
    // Counts of an entry's model, built or not; 0 without one.
    std::uint32_t get_vertex_count(std::uint32_t model_index) override;
    std::uint32_t get_face_count(std::uint32_t model_index) override;
    std::uint32_t get_bounding_box(Vector3* min, Vector3* max) override;
    std::uint32_t get_bounding_sphere(Vector3* centre, float* radius) override;

    bool is_built() const { return static_cast<bool>(clone); }

private:
    gpu::Mesh* entry_mesh(std::uint32_t model_index) const;

    ModelHandle* current_model = nullptr;  // not owned
    gpu::Ref<gpu::Mesh> clone;
    void* index_data = nullptr;
    void* vertex_data = nullptr;
};
