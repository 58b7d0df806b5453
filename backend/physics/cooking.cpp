/*
 * Turns raw points into collision geometry. Convex hulls are computed by Bullet's hull computer
 * and triangulated into faces. Triangle meshes are copied into mesh-owned arrays and wrapped in a
 * BVH shape that refers into them. A mesh's seam information can be built in memory, written to
 * cache bytes, or attached from them. A process-wide atomic counter records each in-memory build.
 */
#include "backend/physics/cooking.h"

#include <LinearMath/btConvexHullComputer.h>

#include <atomic>
#include <cmath>

#include "backend/physics/detail/bullet_types.h"
#include "backend/physics/detail/mesh_cache.h"

namespace physics {

namespace {

// Atomic, so it can be read while other threads cook.
std::atomic<std::uint64_t> g_edge_info_builds{0};

}  // namespace

std::uint64_t edge_info_build_count() { return g_edge_info_builds.load(); }

TriangleMesh::TriangleMesh() : impl(std::make_unique<Impl>()) {}
TriangleMesh::~TriangleMesh() = default;

std::uint64_t TriangleMesh::source_hash() const { return mesh_source_hash(points, indices); }

// Without a shape nothing is built or counted. The map is attached before the move, and the move
// leaves its address unchanged.
void TriangleMesh::build_edge_info() {
    if (!impl->shape) return;
    auto info = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(impl->shape.get(), info.get());
    impl->shape->setTriangleInfoMap(info.get());
    impl->info = std::move(info);
    ++g_edge_info_builds;
}

bool TriangleMesh::has_edge_info() const { return impl->info != nullptr; }

// Returns an empty vector when no shape exists to build from.
std::vector<std::uint8_t> TriangleMesh::save_cache() {
    if (!impl->info) build_edge_info();
    if (!impl->info) return {};
    return encode_mesh_cache(*this, *impl->info);
}

// Decodes into a fresh map and attaches it only on success. A failed decode keeps whatever seam
// information the mesh already had.
bool TriangleMesh::load_cache(std::span<const std::uint8_t> bytes) {
    if (!impl->shape) return false;
    auto info = std::make_unique<btTriangleInfoMap>();
    if (!decode_mesh_cache(*this, bytes, *info)) return false;
    impl->shape->setTriangleInfoMap(info.get());
    impl->info = std::move(info);
    return true;
}

std::shared_ptr<ConvexMesh> cook_convex(std::span<const Vec3> points) {
    // Fewer than four points, or any non-finite coordinate, give null.
    if (points.size() < 4) return nullptr;
    std::vector<float> coords;
    coords.reserve(points.size() * 3);
    for (const Vec3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return nullptr;
        coords.insert(coords.end(), {p.x, p.y, p.z});
    }
    btConvexHullComputer hull;
    hull.compute(coords.data(), 3 * sizeof(float), static_cast<int>(points.size()), 0, 0);
    // Fewer than four vertices or faces cannot enclose a volume.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4) return nullptr;

    auto mesh = std::make_shared<ConvexMesh>();
    for (int i = 0; i < hull.vertices.size(); ++i)
        mesh->vertices.push_back(from_bt(hull.vertices[i]));
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Fan out each face from its first vertex.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int v0 = first->getSourceVertex();
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        int guard = 0;
        while (e != first && e->getNextEdgeOfFace() != first && guard++ < hull.edges.size()) {
            const int v1 = e->getSourceVertex();
            const int v2 = e->getNextEdgeOfFace()->getSourceVertex();
            mesh->triangles.insert(mesh->triangles.end(),
                                   {static_cast<std::uint32_t>(v0), static_cast<std::uint32_t>(v1),
                                    static_cast<std::uint32_t>(v2)});
            e = e->getNextEdgeOfFace();
        }
    }
    // A flat point set gives a hull of no volume: refuse it.
    btVector3 lo = hull.vertices[0], hi = hull.vertices[0];
    for (int i = 1; i < hull.vertices.size(); ++i) {
        lo.setMin(hull.vertices[i]);
        hi.setMax(hull.vertices[i]);
    }
    const btVector3 size = hi - lo;
    if (size.x() <= 1e-6f || size.y() <= 1e-6f || size.z() <= 1e-6f) return nullptr;
    return mesh;
}

std::shared_ptr<TriangleMesh> cook_triangle_mesh(std::span<const Vec3> points,
                                                 std::span<const std::uint32_t> indices) {
    // Only whole triangles are accepted. Counts must fit Bullet's int parameters.
    if (points.empty() || indices.size() < 3 || indices.size() % 3 != 0) return nullptr;
    if (points.size() > 0x7FFFFFFF || indices.size() / 3 > 0x7FFFFFFF) return nullptr;
    for (std::uint32_t i : indices)
        if (i >= points.size()) return nullptr;
    for (const Vec3& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return nullptr;

    auto mesh = std::make_shared<TriangleMesh>();
    mesh->points.assign(points.begin(), points.end());
    mesh->indices.assign(indices.begin(), indices.end());
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    // The array points into mesh->points and mesh->indices, so those vectors must not be
    // reallocated afterwards.
    mesh->impl->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->triangle_count()), reinterpret_cast<int*>(mesh->indices.data()),
        static_cast<int>(3 * sizeof(std::uint32_t)), static_cast<int>(mesh->vertex_count()),
        reinterpret_cast<btScalar*>(mesh->points.data()), static_cast<int>(sizeof(Vec3)));
    // True asks Bullet for a quantized BVH. The margin is set small for static geometry.
    mesh->impl->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->impl->array.get(), true);
    mesh->impl->shape->setMargin(0.002f);
    return mesh;
}

}  // namespace physics
