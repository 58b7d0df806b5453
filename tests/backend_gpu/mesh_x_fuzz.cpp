// Feeds arbitrary bytes to the .X model loader. A mesh it returns must be
// whole: every index names a vertex and every vertex value is a number.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "backend/gpu/mesh.h"
#include "backend/gpu/model_vertices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<gpu::MeshMaterial> materials;
    std::string error;
    auto mesh = gpu::load_mesh_x(data, size, materials, &error);
    if (mesh) {
        const std::uint16_t* idx = mesh->index_data();
        for (std::uint32_t i = 0; i < mesh->face_count() * 3; ++i)
            if (idx[i] >= mesh->vertex_count()) __builtin_trap();
        const auto* v = reinterpret_cast<const float*>(mesh->vertex_data());
        constexpr std::size_t values = sizeof(gpu::ModelVertex) / sizeof(float);
        for (std::size_t i = 0; i < std::size_t(mesh->vertex_count()) * values; ++i)
            if (!std::isfinite(v[i])) __builtin_trap();
        if (materials.empty()) __builtin_trap();
    }
    return 0;
}
