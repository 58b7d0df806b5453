/*
 * Builds indexed triangle meshes. Vertices, triangles and per-triangle subset ids accumulate in a
 * Mesh, and free functions append boxes, surfaces of revolution, spheres and extruded polygons to
 * it. Each shape places positions and normals through a Transform's point and direction, and
 * transforms compose with then. Triangle winding never comes from the order callers pass:
 * add_triangle orients each triangle by its vertex normals and drops zero-area ones, so shapes
 * that pinch to a point leave no degenerate faces.
 */
#include "tools/content/mesh_builder.h"

#include <numbers>

namespace content {

// Applies this transform first and outer second. The axes go through outer's direction, without
// translation, and the origin through outer's point. E.g. rotate_y(a).then(at(5, 0, 0)) turns
// about the local origin, then moves by 5 along x.
Transform Transform::then(const Transform& outer) const {
    Transform r;
    r.right = outer.direction(right);
    r.up = outer.direction(up);
    r.forward = outer.direction(forward);
    r.origin = outer.point(origin);
    return r;
}

Transform at(float x, float y, float z) {
    Transform t;
    t.origin = {x, y, z};
    return t;
}

// Rotation about x taking +y towards +z. At a = π/2, up becomes (0, 0, 1) and forward becomes (0,
// −1, 0).
Transform rotate_x(float a) {
    Transform t;
    const float c = std::cos(a), s = std::sin(a);
    t.up = {0, c, s};
    t.forward = {0, -s, c};
    return t;
}

// Rotation about y taking +x towards −z and +z towards +x.
Transform rotate_y(float a) {
    Transform t;
    const float c = std::cos(a), s = std::sin(a);
    t.right = {c, 0, -s};
    t.forward = {s, 0, c};
    return t;
}

// Rotation about z taking +x towards +y.
Transform rotate_z(float a) {
    Transform t;
    const float c = std::cos(a), s = std::sin(a);
    t.right = {c, s, 0};
    t.up = {-s, c, 0};
    return t;
}

namespace {

// Two triangles over the quad a-b-c-d, corners in order round its edge.
void add_quad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
              int subset) {
    // The corner order here need not be consistent, because add_triangle reorients each triangle.
    mesh.add_triangle(a, b, c, subset);
    mesh.add_triangle(a, c, d, subset);
}

// Closes the band between two rows of vertices made along the same sweep.
void join_rows(Mesh& mesh, const std::vector<std::uint32_t>& lower,
               const std::vector<std::uint32_t>& upper, int subset) {
    // The rows must have equal length, since only lower's size bounds the loop. Quad k joins
    // columns k and k + 1.
    for (std::size_t k = 0; k + 1 < lower.size(); ++k)
        add_quad(mesh, lower[k], lower[k + 1], upper[k + 1], upper[k], subset);
}

}  // namespace

int Mesh::add_material(Material material) {
    materials_.push_back(std::move(material));
    return static_cast<int>(materials_.size()) - 1;
}

std::uint32_t Mesh::add_vertex(const Vertex& vertex) {
    vertices_.push_back(vertex);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void Mesh::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int subset) {
    const Vec3 pa = vertices_[a].position, pb = vertices_[b].position, pc = vertices_[c].position;
    const Vec3 face = cross(pb - pa, pc - pa);
    // The cross product's length is twice the area. Near-zero triangles, from coincident or
    // collinear corners as at a lathe's axis or a sphere's pole, are dropped and record no subset.
    if (length(face) < 1e-9f) return;
    const Vec3 wanted = vertices_[a].normal + vertices_[b].normal + vertices_[c].normal;
    // Swapping b and c reverses the winding so the face points the same side as the summed vertex
    // normals, so callers need only supply correct normals.
    if (dot(face, wanted) < 0.0f) std::swap(b, c);
    faces_.push_back({a, b, c});
    // faces_ and face_subsets_ grow together, so entry i of one matches entry i of the other.
    face_subsets_.push_back(subset);
}

void add_box(Mesh& mesh, const Transform& t, Vec3 half, int subset, float uv_scale,
             int top_subset) {
    // Each face: its normal axis, the two in-plane axes (u, v) and their half sizes.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    };
    // The face axes are unit coordinate axes, so this picks half's matching component, sign
    // ignored.
    auto extent = [&](Vec3 axis) {
        return std::fabs(axis.x) * half.x + std::fabs(axis.y) * half.y + std::fabs(axis.z) * half.z;
    };
    for (int f = 0; f < 6; ++f) {
        const Face& face = faces[f];
        const float hu = extent(face.u), hv = extent(face.v), hn = extent(face.n);
        std::uint32_t idx[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            Vertex v;
            const Vec3 local = face.n * hn + face.u * (hu * su[k]) + face.v * (hv * sv[k]);
            v.position = t.point(local);
            v.normal = t.direction(face.n);
            // A positive uv_scale makes coordinates run from 0 to 2 × half × uv_scale, in
            // proportion to the face size. Otherwise each face maps 0..1.
            if (uv_scale > 0.0f) {
                v.u = (su[k] * hu + hu) * uv_scale;
                v.v = (sv[k] * hv + hv) * uv_scale;
            } else {
                v.u = (su[k] + 1.0f) * 0.5f;
                v.v = (sv[k] + 1.0f) * 0.5f;
            }
            // Each face makes its own four vertices, 24 in all, so the normals stay flat at the
            // edges.
            idx[k] = mesh.add_vertex(v);
        }
        // Face 0 is the +y face, and it takes top_subset when that is non-negative.
        const int s = (f == 0 && top_subset >= 0) ? top_subset : subset;
        add_quad(mesh, idx[0], idx[1], idx[2], idx[3], s);
    }
}

void add_lathe(Mesh& mesh, const Transform& t, const std::vector<ProfilePoint>& profile,
               int segments, int subset, bool smooth, float v_repeat, float angle0, float angle1) {
    const std::size_t n = profile.size();
    // With fewer than two points or three segments, nothing is added.
    if (n < 2 || segments < 3) return;
    // 2D outward normal of each profile segment: the outside lies on the right.
    std::vector<float> seg_nr(n - 1), seg_ny(n - 1), cumulative(n, 0.0f);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const float dr = profile[i + 1].radius - profile[i].radius,
                    dy = profile[i + 1].y - profile[i].y;
        const float len = std::hypot(dr, dy);
        // Turning the direction (dr, dy) by −90° gives (dy, −dr). E.g. a cylinder side from (r,
        // y0) up to (r, y1) gives (1, 0), outward, and its base from (0, y0) to (r, y0) gives (0,
        // −1), downward.
        seg_nr[i] = len > 0.0f ? dy / len : 0.0f;
        seg_ny[i] = len > 0.0f ? -dr / len : 0.0f;
        cumulative[i + 1] = cumulative[i] + len;
    }
    // A profile whose points all coincide has length 0, and using 1 then avoids dividing by zero.
    const float total = cumulative[n - 1] > 0.0f ? cumulative[n - 1] : 1.0f;
    auto point_normal = [&](std::size_t i, std::size_t seg) {
        if (!smooth) return std::pair{seg_nr[seg], seg_ny[seg]};
        float nr = 0.0f, ny = 0.0f;
        // Smooth normals average the segments on either side of point i. End points have only one
        // neighbouring segment, and if the two normals cancel, the segment's own normal is used.
        if (i > 0) nr += seg_nr[i - 1], ny += seg_ny[i - 1];
        if (i + 1 < n) nr += seg_nr[i], ny += seg_ny[i];
        const float len = std::hypot(nr, ny);
        return len > 0.0f ? std::pair{nr / len, ny / len} : std::pair{seg_nr[seg], seg_ny[seg]};
    };
    for (std::size_t seg = 0; seg + 1 < n; ++seg) {
        // Each band makes fresh rows, so bands share no vertices even when smooth. The k =
        // 0..segments loop gives segments + 1 columns, so u reaches 1.
        std::vector<std::uint32_t> rows[2];
        for (int side = 0; side < 2; ++side) {
            const std::size_t i = seg + static_cast<std::size_t>(side);
            const auto [nr, ny] = point_normal(i, seg);
            for (int k = 0; k <= segments; ++k) {
                const float a = angle0 + (angle1 - angle0) * static_cast<float>(k) / segments;
                const float c = std::cos(a), s = std::sin(a);
                Vertex v;
                v.position = t.point({profile[i].radius * c, profile[i].y, profile[i].radius * s});
                v.normal = t.direction(normalised({nr * c, ny, nr * s}));
                v.u = static_cast<float>(k) / segments;
                // v falls from v_repeat at the first profile point to 0 at the last, in proportion
                // to arc length.
                v.v = (1.0f - cumulative[i] / total) * v_repeat;
                rows[side].push_back(mesh.add_vertex(v));
            }
        }
        join_rows(mesh, rows[0], rows[1], subset);
    }
}

void add_cylinder(Mesh& mesh, const Transform& t, float radius, float y0, float y1, int segments,
                  int subset) {
    // The profile runs from the axis to the rim at y0, up the side, then from the rim back to the
    // axis at y1. Triangles touching the axis collapse, and add_triangle drops them.
    add_lathe(mesh, t, {{0, y0}, {radius, y0}, {radius, y1}, {0, y1}}, segments, subset, false);
}

void add_frustum(Mesh& mesh, const Transform& t, float r0, float y0, float r1, float y1,
                 int segments, int subset) {
    std::vector<ProfilePoint> p{{0, y0}, {r0, y0}, {r1, y1}};
    // With r1 = 0 the profile ends at the apex, giving a cone with no top cap.
    if (r1 > 0.0f) p.push_back({0, y1});
    add_lathe(mesh, t, p, segments, subset, false);
}

void add_torus(Mesh& mesh, const Transform& t, float major, float minor, int segments, int sides,
               int subset) {
    // Walk the tube's circle so that the outside stays on the right.
    std::vector<ProfilePoint> p;
    for (int k = 0; k <= sides; ++k) {
        // Angles run from 0 to −2π with y negated, so the loop goes anticlockwise in (radius, y),
        // starting at the outermost point and heading up. sides + 1 points close it.
        const float a = -2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / sides;
        p.push_back({major + minor * std::cos(a), -minor * std::sin(a)});
    }
    add_lathe(mesh, t, p, segments, subset, true);
}

void add_sphere(Mesh& mesh, const Transform& t, float radius, int segments, int rings,
                const std::function<int(float)>& subset_of) {
    const float pi = std::numbers::pi_v<float>;
    // Rings rise from the south pole (−π/2), and subset_of gets each ring's middle latitude in
    // radians.
    for (int ring = 0; ring < rings; ++ring) {
        const float lat0 = -pi / 2 + pi * static_cast<float>(ring) / rings;
        const float lat1 = -pi / 2 + pi * static_cast<float>(ring + 1) / rings;
        const int subset = subset_of((lat0 + lat1) * 0.5f);
        std::vector<std::uint32_t> rows[2];
        for (int side = 0; side < 2; ++side) {
            const float lat = side == 0 ? lat0 : lat1;
            for (int k = 0; k <= segments; ++k) {
                const float lon = 2.0f * pi * static_cast<float>(k) / segments;
                const Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat),
                             std::cos(lat) * std::sin(lon)};
                Vertex v;
                v.position = t.point(n * radius);
                v.normal = t.direction(n);
                v.u = static_cast<float>(k) / segments;
                // v is 1 at the south pole, 0.5 at the equator and 0 at the north pole.
                v.v = 0.5f - lat / pi;
                rows[side].push_back(mesh.add_vertex(v));
            }
        }
        join_rows(mesh, rows[0], rows[1], subset);
    }
}

void add_prism(Mesh& mesh, const Transform& t, const std::vector<std::pair<float, float>>& polygon,
               float y0, float y1, int cap_subset, const std::vector<int>& wall_subsets,
               float uv_scale) {
    const std::size_t n = polygon.size();
    if (n < 3) return;
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? y0 : y1;
        const Vec3 normal = t.direction({0, cap == 0 ? -1.0f : 1.0f, 0});
        std::vector<std::uint32_t> idx;
        for (const auto& [x, z] : polygon) {
            idx.push_back(
                mesh.add_vertex({t.point({x, y, z}), normal, x * uv_scale, z * uv_scale}));
        }
        // Caps are fans from corner 0, which cover the polygon when every corner can see corner 0,
        // as in a convex one.
        for (std::size_t k = 1; k + 1 < n; ++k)
            mesh.add_triangle(idx[0], idx[k], idx[k + 1], cap_subset);
    }
    // The polygon's centre tells which side of each wall is outside.
    float cx = 0.0f, cz = 0.0f;
    // The centre used here is the plain average of the corners.
    for (const auto& [x, z] : polygon) cx += x, cz += z;
    cx /= static_cast<float>(n);
    cz /= static_cast<float>(n);
    float run = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const auto [ax, az] = polygon[k];
        // The last edge wraps from the final corner back to corner 0.
        const auto [bx, bz] = polygon[(k + 1) % n];
        float nx = bz - az, nz = -(bx - ax);
        const float len = std::hypot(nx, nz);
        // Zero-length edges are skipped and leave run unchanged.
        if (len <= 0.0f) continue;
        nx /= len;
        nz /= len;
        // Flips the normal when it points from the edge's midpoint toward the centre.
        if (nx * ((ax + bx) * 0.5f - cx) + nz * ((az + bz) * 0.5f - cz) < 0.0f) nx = -nx, nz = -nz;
        const Vec3 normal = t.direction({nx, 0, nz});
        const int subset =
            wall_subsets.empty() ? cap_subset : wall_subsets[std::min(k, wall_subsets.size() - 1)];
        const std::uint32_t a =
            mesh.add_vertex({t.point({ax, y0, az}), normal, run * uv_scale, y0 * uv_scale});
        const std::uint32_t b =
            mesh.add_vertex({t.point({bx, y0, bz}), normal, (run + len) * uv_scale, y0 * uv_scale});
        const std::uint32_t c =
            mesh.add_vertex({t.point({bx, y1, bz}), normal, (run + len) * uv_scale, y1 * uv_scale});
        const std::uint32_t d =
            mesh.add_vertex({t.point({ax, y1, az}), normal, run * uv_scale, y1 * uv_scale});
        add_quad(mesh, a, b, c, d, subset);
        run += len;
    }
}

// Permutes the axes so local x goes to world z, y to x and z to y. A lathe's axis, local y, then
// lies along world x.
Transform profile_frame() {
    Transform t;
    t.right = {0, 0, 1};
    t.up = {1, 0, 0};
    t.forward = {0, 1, 0};
    return t;
}

// Negating x flips handedness, but add_triangle still winds each face to agree with its mirrored
// normals.
Transform mirror_x() {
    Transform t;
    t.right = {-1, 0, 0};
    return t;
}

}  // namespace content
