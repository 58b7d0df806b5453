#pragma once
// The render module's one holder of the device for copies of model meshes
// that keep vertex positions only: physics reads plain 12-byte positions and
// 16-bit indices out of them.

#include <cstdint>
#include <vector>

#include "backend/gpu/mesh.h"

class VertexDeclarationCache {
public:
    // The process-wide cache, made on the first call and kept for the run.
    static VertexDeclarationCache* instance();

    VertexDeclarationCache();
    virtual ~VertexDeclarationCache() = default;

    std::uint32_t set_device(gpu::Device* device);
    // Called as the device goes, so no copy is ever made for a device that is gone.
    void forget_device(gpu::Device* device);
    gpu::Device* get_device() const { return device; }

    // RESULT_FAIL with `out` untouched before a device is set. Otherwise
    // RESULT_OK, with `out` holding the copy or, when none could be made, empty.
    std::uint32_t clone_position_mesh(const gpu::Mesh* mesh, gpu::Ref<gpu::Mesh>* out);

    // Position only, three floats at offset 0.
    static std::vector<gpu::VertexElement> position_declaration();

private:
    gpu::Device* device = nullptr;  // not owned
};
