#include "backend/gpu/mesh_topology.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace gpu {
namespace {

// Vertices closer than this are one point: models repeat a corner once per
// face that meets there, with the same coordinates written for each.
constexpr float WELD_DISTANCE = 1e-4f;

using Point = std::tuple<long, long, long>;

Point welded(const float* p) {
    auto cell = [](float v) { return static_cast<long>(std::lround(v / WELD_DISTANCE)); };
    return {cell(p[0]), cell(p[1]), cell(p[2])};
}

}  // namespace

bool is_closed_surface(const Mesh& mesh) {
    const VertexElement* position = mesh.declaration().find(DeclUsage::POSITION);
    if (position == nullptr || position->type != DeclType::FLOAT3 || mesh.face_count() == 0)
        return false;
    std::map<Point, std::uint32_t> points;
    std::vector<std::uint32_t> point_of(mesh.vertex_count());
    std::vector<std::array<double, 3>> at(mesh.vertex_count());
    for (std::uint32_t v = 0; v < mesh.vertex_count(); ++v) {
        float p[3];
        std::memcpy(
            p, mesh.vertex_data() + std::size_t(v) * mesh.bytes_per_vertex() + position->offset,
            sizeof p);
        point_of[v] = points.emplace(welded(p), std::uint32_t(points.size())).first->second;
        at[v] = {p[0], p[1], p[2]};
    }
    // Each directed edge must be met by the same number of edges the other way.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    const std::uint16_t* index = mesh.index_data();
    double volume = 0;  // six times the volume enclosed, positive when the fronts face out
    for (std::uint32_t f = 0; f < mesh.face_count(); ++f) {
        const auto& a = at[index[3 * f]];
        const auto& b = at[index[3 * f + 1]];
        const auto& c = at[index[3 * f + 2]];
        volume += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                  a[2] * (b[0] * c[1] - b[1] * c[0]);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = point_of[index[3 * f + k]],
                                b = point_of[index[3 * f + (k + 1) % 3]];
            if (a == b) continue;
            if (a < b)
                ++edges[{a, b}];
            else
                --edges[{b, a}];
        }
    }
    for (const auto& [edge, balance] : edges)
        if (balance != 0) return false;
    // Turned inside out, its back faces would be the ones nearest outside.
    return volume > 0;
}

}  // namespace gpu
