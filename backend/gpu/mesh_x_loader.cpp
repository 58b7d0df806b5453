// Text .X models into one mesh. Each mesh of the file is split by material,
// its triangles' corners get tangent frames and are welded into shared
// vertices, frame matrices are applied, and the parts are laid end to end
// with each face tagged by its material's index (subset i is material i, in
// file order). Positions, texture coordinates and winding stay as written:
// the file is in Direct3D's left-handed convention, as is the render code.

#include <cmath>
#include <cstring>

#include "backend/gpu/image_io.h"
#include "backend/gpu/mesh.h"
#include "backend/gpu/model_vertices.h"
#include "backend/gpu/vector_maths.h"
#include "backend/gpu/x_file.h"

namespace gpu {
namespace {

bool is_identity(const Matrix& m) { return m == identity_matrix(); }

// Normals follow the inverse transpose of the matrix's 3x3 part; a flat
// (singular) matrix leaves them as they are.
std::array<float, 9> normal_matrix(const Matrix& m) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9],
                i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0.0f || !std::isfinite(det)) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float s = 1.0f / det;
    // (M^-1)^T, row-major.
    return {(e * i - f * h) * s, (f * g - d * i) * s, (d * h - e * g) * s,
            (c * h - b * i) * s, (a * i - c * g) * s, (b * g - a * h) * s,
            (b * f - c * e) * s, (c * d - a * f) * s, (a * e - b * d) * s};
}

// Row vector times the transpose of `n`: the normal matrix is kept as (M^-1)^T.
Vector3 transform_normal(const Vector3& v, const std::array<float, 9>& n) {
    return {n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z,
            n[6] * v.x + n[7] * v.y + n[8] * v.z};
}

std::vector<Matrix> frame_worlds(const xfile::File& file) {
    std::vector<Matrix> world(file.frames.size());
    for (std::size_t f = 0; f < file.frames.size(); ++f) {
        const xfile::Frame& frame = file.frames[f];
        world[f] = frame.parent < 0 ? frame.local
                                    : multiply(frame.local, world[std::size_t(frame.parent)]);
    }
    return world;
}

// A mesh without normals gets smooth ones: each vertex the average of the
// faces around it, wound as Direct3D winds them (clockwise front).
std::vector<Vector3> smooth_normals(const xfile::Mesh& m) {
    std::vector<Vector3> normals(m.positions.size());
    for (std::uint32_t f = 0; f < m.faces.count(); ++f) {
        const std::uint32_t* c = &m.faces.corners[m.faces.starts[f]];
        for (std::uint32_t k = 1; k + 1 < m.faces.size(f); ++k) {
            const Vector3 a = m.positions[c[0]], b = m.positions[c[k]], d = m.positions[c[k + 1]];
            const Vector3 n = cross(sub(b, a), sub(d, a));
            for (std::uint32_t j : {c[0], c[k], c[k + 1]}) {
                normals[j].x += n.x;
                normals[j].y += n.y;
                normals[j].z += n.z;
            }
        }
    }
    for (Vector3& n : normals) n = normalized(n);
    return normals;
}

struct Merged {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> attributes;
    std::vector<MeshMaterial> materials;
};

// The corners of one material's triangles (polygons split as fans), then
// their tangent frames and the welded vertices, appended to `out`.
bool add_material_part(const xfile::Mesh& m, const std::vector<Vector3>& computed_normals,
                       const std::vector<std::uint32_t>& faces, const Matrix& world,
                       std::uint32_t attribute, Merged& out, std::string& why) {
    std::vector<ModelVertex> corners;
    std::vector<std::uint32_t> corner_positions;
    for (std::uint32_t f : faces) {
        const std::uint32_t* c = &m.faces.corners[m.faces.starts[f]];
        const std::uint32_t* nc =
            m.normals.empty() ? nullptr : &m.normal_faces.corners[m.normal_faces.starts[f]];
        for (std::uint32_t k = 1; k + 1 < m.faces.size(f); ++k) {
            for (std::uint32_t corner : {0u, k, k + 1}) {
                const std::uint32_t p = c[corner];
                ModelVertex v;
                v.position = m.positions[p];
                v.normal = nc != nullptr ? m.normals[nc[corner]] : computed_normals[p];
                if (!m.uvs.empty()) {
                    v.u = m.uvs[std::size_t(p) * 2];
                    // v turned upside down and back, as our models always were: the
                    // rounding of that round trip is in their tangents and welds.
                    v.v = 1.0f - (1.0f - m.uvs[std::size_t(p) * 2 + 1]);
                }
                corners.push_back(v);
                corner_positions.push_back(p);
            }
        }
    }
    if (corners.empty()) return true;
    compute_tangent_frames(corners);
    // Tangents the file declares win over computed ones.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!m.tangents.empty()) corners[i].tangent = m.tangents[corner_positions[i]];
        if (!m.binormals.empty()) corners[i].binormal = m.binormals[corner_positions[i]];
    }
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    weld_corners(corners, vertices, indices);
    if (out.vertices.size() + vertices.size() > xfile::MAX_VERTICES) {
        why = "model has more vertices than 16-bit indices reach";
        return false;
    }
    const auto normals = normal_matrix(world);
    const bool moved = !is_identity(world);
    const auto base = std::uint32_t(out.vertices.size());
    for (ModelVertex& v : vertices) {
        if (moved) {
            v.position = transform(world, v.position, 1.0f);
            v.normal = transform_normal(v.normal, normals);
            v.tangent = transform_normal(v.tangent, normals);
            v.binormal = transform_normal(v.binormal, normals);
        }
        v.normal = normalized(v.normal);
        v.tangent = normalized(v.tangent);
        v.binormal = normalized(v.binormal);
        out.vertices.push_back(v);
    }
    for (std::uint32_t i : indices) out.indices.push_back(base + i);
    out.attributes.insert(out.attributes.end(), indices.size() / 3, attribute);
    return true;
}

bool merge_meshes(const xfile::File& file, Merged& out, std::string& why) {
    const std::vector<Matrix> worlds = frame_worlds(file);
    for (const xfile::Mesh& m : file.meshes) {
        const Matrix world = m.frame < 0 ? identity_matrix() : worlds[std::size_t(m.frame)];
        const std::vector<Vector3> computed =
            m.normals.empty() ? smooth_normals(m) : std::vector<Vector3>();
        // A mesh without a material list draws as one plain white subset.
        const std::size_t count = m.materials.empty() ? 1 : m.materials.size();
        const auto first = std::uint32_t(out.materials.size());
        for (std::size_t i = 0; i < count; ++i) {
            MeshMaterial mm;
            if (!m.materials.empty()) {
                const xfile::Material& x = m.materials[i];
                mm.diffuse = x.diffuse;
                mm.specular = x.specular;
                mm.emissive = x.emissive;
                mm.power = x.power;
                mm.texture_file = x.texture;
            }
            out.materials.push_back(std::move(mm));
        }
        std::vector<std::vector<std::uint32_t>> faces_of(count);
        for (std::uint32_t f = 0; f < m.faces.count(); ++f)
            faces_of[m.face_materials.empty() ? 0 : m.face_materials[f]].push_back(f);
        for (std::uint32_t i = 0; i < count; ++i)
            if (!add_material_part(m, computed, faces_of[i], world, first + i, out, why))
                return false;
    }
    if (out.indices.empty()) {
        why = "model has no triangles";
        return false;
    }
    for (const ModelVertex& v : out.vertices) {
        float f[14];
        std::memcpy(f, &v, sizeof f);
        for (float x : f)
            if (!std::isfinite(x)) {
                why = "model coordinates out of range";
                return false;
            }
    }
    return true;
}

}  // namespace

Ref<Mesh> load_mesh_x(const void* data, std::size_t size, std::vector<MeshMaterial>& materials,
                      std::string* error) {
    materials.clear();
    auto fail = [&](const std::string& why) -> Ref<Mesh> {
        if (error != nullptr) *error = why;
        materials.clear();
        return nullptr;
    };
    xfile::File file;
    std::string why;
    if (!xfile::parse(static_cast<const std::uint8_t*>(data), size, file, &why)) return fail(why);
    Merged merged;
    if (!merge_meshes(file, merged, why)) return fail(why);
    const auto faces = std::uint32_t(merged.attributes.size());
    auto mesh = Mesh::create(faces, std::uint32_t(merged.vertices.size()), model_vertex_layout());
    if (!mesh) return fail("cannot make the mesh");
    std::memcpy(mesh->lock_vertex_buffer(), merged.vertices.data(),
                merged.vertices.size() * sizeof(ModelVertex));
    std::uint16_t* idx = mesh->lock_index_buffer();
    for (std::size_t i = 0; i < merged.indices.size(); ++i)
        idx[i] = std::uint16_t(merged.indices[i]);
    std::memcpy(mesh->lock_attribute_buffer(), merged.attributes.data(),
                merged.attributes.size() * sizeof(std::uint32_t));
    mesh->unlock_vertex_buffer();
    mesh->unlock_index_buffer();
    mesh->unlock_attribute_buffer();
    mesh->optimize_inplace(OPTIMIZE_ATTRSORT);
    materials = std::move(merged.materials);
    return mesh;
}

Ref<Mesh> load_mesh_x_file(const std::string& path, std::vector<MeshMaterial>& materials,
                           std::string* error) {
    std::string bytes;
    if (!read_file_bytes(path, bytes, xfile::MAX_FILE_BYTES)) {
        materials.clear();
        if (error != nullptr) *error = "cannot read " + path;
        return nullptr;
    }
    return load_mesh_x(bytes.data(), bytes.size(), materials, error);
}

}  // namespace gpu
