#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/canvas.h"

namespace content {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalised(Vec3 a) {
    const float l = length(a);
    return l > 0.0f ? a * (1.0f / l) : Vec3{};
}

// A rigid placement: rows are the local axes in parent space, as the level
// files write transforms (right, up, forward, position).
struct Transform {
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1}, origin{};
    Vec3 point(Vec3 p) const { return right * p.x + up * p.y + forward * p.z + origin; }
    Vec3 direction(Vec3 d) const { return right * d.x + up * d.y + forward * d.z; }
    // This placement followed by `outer`.
    Transform then(const Transform& outer) const;
};

Transform at(float x, float y, float z);
Transform rotate_x(float radians);
Transform rotate_y(float radians);
Transform rotate_z(float radians);

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f, v = 0.0f;
};

struct Material {
    std::string name;
    Colour diffuse = hex(0xFFFFFF);
    float power = 20.0f;
    Colour specular = hex(0x404040);
    Colour emissive = hex(0x000000);
    std::string texture;  // only logged by the loader; the level picks the real texture
};

// One triangle mesh whose subset i draws with material i.
class Mesh {
public:
    int add_material(Material material);
    std::uint32_t add_vertex(const Vertex& vertex);
    // Adds a triangle, turning it so that its winding agrees with its vertex
    // normals: (b - a) x (c - a) points out of the front face. Triangles with
    // no area are dropped.
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int subset);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::array<std::uint32_t, 3>>& faces() const { return faces_; }
    const std::vector<int>& face_subsets() const { return face_subsets_; }
    const std::vector<Material>& materials() const { return materials_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::array<std::uint32_t, 3>> faces_;
    std::vector<int> face_subsets_;
    std::vector<Material> materials_;
};

struct ProfilePoint {
    float radius;
    float y;
};

// Box of half extents `half` centred on the placement's origin. uv_scale 0
// maps each face to the whole texture; otherwise UVs follow world units
// times uv_scale. top_subset, when not -1, gives the +y face its own subset.
void add_box(Mesh& mesh, const Transform& t, Vec3 half, int subset, float uv_scale = 0.0f,
             int top_subset = -1);

// Surface of revolution about the local y axis. The profile runs so that the
// surface's outside lies on its right when walking along it in (radius, y)
// (bottom to top on an outer wall). smooth shares normals between profile
// segments; otherwise every segment is a hard-edged band.
// angle0..angle1 (radians, from +x toward +z) sweeps part of a turn; the
// ends of a partial sweep stay open.
void add_lathe(Mesh& mesh, const Transform& t, const std::vector<ProfilePoint>& profile,
               int segments, int subset, bool smooth, float v_repeat = 1.0f, float angle0 = 0.0f,
               float angle1 = 6.2831853f);

// Convex polygon (x, z) extruded along local y from y0 to y1. The caps take
// cap_subset; wall k (from point k to point k + 1) takes wall_subsets[k], or
// the last entry when the list is shorter.
void add_prism(Mesh& mesh, const Transform& t, const std::vector<std::pair<float, float>>& polygon,
               float y0, float y1, int cap_subset, const std::vector<int>& wall_subsets,
               float uv_scale = 0.5f);

// A frame whose local y runs along parent x, local x along parent z and local
// z along parent y: a prism built in it is a side profile (z, y) extruded
// across x.
Transform profile_frame();
Transform mirror_x();

// Closed cylinder about local y from y0 to y1.
void add_cylinder(Mesh& mesh, const Transform& t, float radius, float y0, float y1, int segments,
                  int subset);
// Closed cone frustum about local y.
void add_frustum(Mesh& mesh, const Transform& t, float r0, float y0, float r1, float y1,
                 int segments, int subset);
// Ring about local y: major radius R, tube radius r.
void add_torus(Mesh& mesh, const Transform& t, float major, float minor, int segments, int sides,
               int subset);
// UV sphere with exact normals; subset_of(latitude in radians, -pi/2 .. pi/2)
// picks each band's subset.
void add_sphere(Mesh& mesh, const Transform& t, float radius, int segments, int rings,
                const std::function<int(float)>& subset_of);

}  // namespace content
