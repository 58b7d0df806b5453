#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "backend/physics/math.h"

namespace physics {

// A cooked convex hull: the hull's own vertices and its triangulated faces.
class ConvexMesh {
public:
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> triangles;  // three vertex indices a face, outward winding
};

// A cooked triangle mesh for static collision. Owns its arrays (the collision structure keeps
// references into them) and the edge information that stops rolling bodies from bouncing on the
// seams between triangles.
class TriangleMesh {
public:
    TriangleMesh();
    ~TriangleMesh();
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

    std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(points.size()); }
    std::uint32_t triangle_count() const { return static_cast<std::uint32_t>(indices.size() / 3); }
    // Hash of the cooked input; a cache made from other geometry does not match it.
    std::uint64_t source_hash() const;

    // Computes the seam information in memory.
    void build_edge_info();
    // Our cache bytes for this mesh's seam information (computed first when missing).
    std::vector<std::uint8_t> save_cache();
    // Takes the seam information from cache bytes; false when they do not check (wrong format,
    // other geometry, truncated, corrupt), leaving the mesh without it.
    bool load_cache(std::span<const std::uint8_t> bytes);
    bool has_edge_info() const;

    std::vector<Vec3> points;
    std::vector<std::uint32_t> indices;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Hull of a point cloud; null when the points span no volume (fewer than four points off one
// plane), as a cooking library refuses such a hull.
std::shared_ptr<ConvexMesh> cook_convex(std::span<const Vec3> points);
// Null for an empty mesh or an index out of range.
std::shared_ptr<TriangleMesh> cook_triangle_mesh(std::span<const Vec3> points,
                                                 std::span<const std::uint32_t> indices);

// Counts every in-memory seam computation, so tests can tell a cache hit from a rebuild.
std::uint64_t edge_info_build_count();

}  // namespace physics
