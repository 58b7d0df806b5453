// The model library's reading of .X models, kept beside our own reader only
// to check that every generated model loads as it did through the library.

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>

#include "backend/gpu/mesh.h"

namespace gpu {
namespace {

// One mesh to copy out, paired with the product of every node transform from the root down to the
// node that lists it. A mesh listed by several nodes yields one Part per listing.
struct Part {
    const aiMesh* mesh;
    aiMatrix4x4 transform;
};

// Walks the node tree depth first, so parts come out in pre-order. Null nodes and anything deeper
// than 64 levels are dropped rather than followed, and that bounds the recursion on a cyclic or
// very deep tree.
void collect(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
             std::vector<Part>& parts, int depth) {
    if (node == nullptr || depth > 64) return;
    // The parent is on the left, so a child's own transform is applied first and its ancestors'
    // after it.
    aiMatrix4x4 m = parent * node->mTransformation;
    // Mesh indices past the scene's mesh count are skipped, so a bad index loses that mesh and
    // does not read outside the array.
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
        if (node->mMeshes[i] < scene->mNumMeshes)
            parts.push_back({scene->mMeshes[node->mMeshes[i]], m});
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        collect(scene, node->mChildren[i], m, parts, depth + 1);
}

// Reads one material colour. The key, type and index are the three values an AI_MATKEY_COLOR_*
// macro expands to. When the key is absent, the fallback is returned.
ColorValue colour(const aiMaterial* m, const char* key, unsigned type, unsigned index,
                  ColorValue fallback) {
    aiColor4D c;
    if (aiGetMaterialColor(m, key, type, index, &c) != AI_SUCCESS) return fallback;
    return ColorValue{c.r, c.g, c.b, c.a};
}

}  // namespace

Ref<Mesh> load_mesh_x_assimp(const void* data, std::size_t size,
                             std::vector<MeshMaterial>& materials, std::string* error) {
    materials.clear();
    // Every failure path leaves materials empty and writes the reason only when the caller gave a
    // string.
    auto fail = [&](const std::string& why) -> Ref<Mesh> {
        if (error != nullptr) *error = why;
        materials.clear();
        return nullptr;
    };
    // Empty input and anything above 64 MiB are refused before the importer sees them.
    if (data == nullptr || size == 0 || size > (std::size_t(64) << 20))
        return fail("bad model size");
    Assimp::Importer importer;
    // The "x" hint selects the .X reader. After SortByPType each mesh holds one primitive kind, so
    // the triangle test below keeps or drops whole meshes.
    const aiScene* scene = importer.ReadFileFromMemory(
        data, size,
        aiProcess_ConvertToLeftHanded | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
            aiProcess_CalcTangentSpace | aiProcess_SortByPType,
        "x");
    if (scene == nullptr || scene->mRootNode == nullptr)
        return fail(std::string("bad model: ") + importer.GetErrorString());
    std::vector<Part> parts;
    collect(scene, scene->mRootNode, aiMatrix4x4(), parts, 0);
    std::uint64_t vertices = 0, faces = 0;
    for (const auto& p : parts) {
        // This filter is repeated in the copying loop and in the normals loop. All three must
        // agree, or the totals below would not match what is written.
        if ((p.mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) continue;
        vertices += p.mesh->mNumVertices;
        faces += p.mesh->mNumFaces;
    }
    if (vertices == 0 || faces == 0) return fail("model has no triangles");
    // Capping the total at 65535 keeps every base + i below in range of the 16-bit index buffer.
    if (vertices > 65535) return fail("model has more vertices than 16-bit indices reach");
    auto mesh = Mesh::create(std::uint32_t(faces), std::uint32_t(vertices), model_vertex_layout());
    if (!mesh) return fail("cannot make the mesh");
    auto* v = static_cast<float*>(mesh->lock_vertex_buffer());
    std::uint16_t* idx = mesh->lock_index_buffer();
    std::uint32_t* attr = mesh->lock_attribute_buffer();
    std::uint32_t base = 0, face = 0;
    for (const auto& p : parts) {
        const aiMesh* m = p.mesh;
        if ((m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) continue;
        // The 3x3 part of the node transform, inverted and transposed, keeps normals, tangents and
        // bitangents perpendicular under non-uniform scale. Inverse() and Transpose() both change
        // normal_matrix in place.
        aiMatrix3x3 normal_matrix(p.transform);
        normal_matrix.Inverse().Transpose();
        for (unsigned i = 0; i < m->mNumVertices; ++i) {
            aiVector3D pos = p.transform * m->mVertices[i];
            // A mesh without normals writes zeros here. The second pass adds face normals into
            // exactly these zeroed slots.
            aiVector3D n = m->mNormals != nullptr ? (normal_matrix * m->mNormals[i]).Normalize()
                                                  : aiVector3D();
            aiVector3D uv =
                m->mTextureCoords[0] != nullptr ? m->mTextureCoords[0][i] : aiVector3D();
            aiVector3D t = m->mTangents != nullptr ? (normal_matrix * m->mTangents[i]).Normalize()
                                                   : aiVector3D();
            aiVector3D b = m->mBitangents != nullptr
                               ? (normal_matrix * m->mBitangents[i]).Normalize()
                               : aiVector3D();
            // Each vertex is 14 floats: position 0-2, normal 3-5, first UV 6-7, tangent 8-10 and
            // bitangent 11-13. The offsets used by the normals pass depend on this order.
            float out[14] = {pos.x, pos.y, pos.z, n.x, n.y, n.z, uv.x,
                             uv.y,  t.x,   t.y,   t.z, b.x, b.y, b.z};
            std::memcpy(v, out, sizeof out);
            v += 14;
        }
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& af = m->mFaces[f];
            for (unsigned k = 0; k < 3; ++k) {
                // A face with fewer than three indices is padded with the part's first vertex. An
                // index past the mesh's vertex count is also replaced by 0.
                unsigned i = k < af.mNumIndices ? af.mIndices[k] : 0;
                idx[face * 3 + k] = std::uint16_t(base + (i < m->mNumVertices ? i : 0));
            }
            attr[face] = m->mMaterialIndex;
            ++face;
        }
        // base shifts each part's local indices to where its vertices start in the shared buffer.
        base += m->mNumVertices;
    }
    // Parts without normals get smooth ones made here, from the faces as
    // Direct3D winds them (clockwise front), so they face the same way as the
    // normals a modelling tool would have written.
    base = 0;
    face = 0;
    for (const auto& p : parts) {
        const aiMesh* m = p.mesh;
        if ((m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0) continue;
        if (m->mNormals == nullptr) {
            float* all = static_cast<float*>(mesh->lock_vertex_buffer());
            for (unsigned f = 0; f < m->mNumFaces; ++f) {
                // face + f gives the face's position in the shared index buffer. The indices
                // stored there are already global, so they address the whole vertex buffer.
                const std::uint16_t* tri = idx + std::size_t(face + f) * 3;
                const float* a = all + std::size_t(tri[0]) * 14;
                const float* b = all + std::size_t(tri[1]) * 14;
                const float* c = all + std::size_t(tri[2]) * 14;
                float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                // This is the cross product e1 x e2, left unnormalised, so a larger face weighs
                // more in the sum. For example, a=(0,0,0), b=(0,1,0) and c=(1,0,0) give
                // e1=(0,1,0), e2=(1,0,0) and n=(0,0,-1).
                float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
                for (int k = 0; k < 3; ++k)
                    for (int j = 0; j < 3; ++j) all[std::size_t(tri[k]) * 14 + 3 + j] += n[j];
            }
            for (unsigned i = 0; i < m->mNumVertices; ++i) {
                float* n = all + std::size_t(base + i) * 14 + 3;
                // Only this part's vertices are normalised. A vertex whose summed normal has zero
                // length keeps the zero vector.
                float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (len > 0)
                    for (int j = 0; j < 3; ++j) n[j] /= len;
            }
        }
        base += m->mNumVertices;
        face += m->mNumFaces;
    }
    mesh->unlock_vertex_buffer();
    mesh->unlock_index_buffer();
    mesh->unlock_attribute_buffer();
    // The optimisation runs only after all three buffers are unlocked.
    mesh->optimize_inplace(OPTIMIZE_ATTRSORT);

    // One MeshMaterial is pushed per scene material, in scene order, so the attribute ids written
    // above index straight into materials.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        const aiMaterial* am = scene->mMaterials[i];
        MeshMaterial mm;
        mm.diffuse = colour(am, AI_MATKEY_COLOR_DIFFUSE, ColorValue{1, 1, 1, 1});
        mm.specular = colour(am, AI_MATKEY_COLOR_SPECULAR, ColorValue{});
        mm.emissive = colour(am, AI_MATKEY_COLOR_EMISSIVE, ColorValue{});
        float opacity = 1;
        // Opacity, when present, replaces the diffuse alpha from the colour read.
        if (aiGetMaterialFloat(am, AI_MATKEY_OPACITY, &opacity) == AI_SUCCESS)
            mm.diffuse.a = opacity;
        // When the file has no shininess, mm.power keeps its default value.
        aiGetMaterialFloat(am, AI_MATKEY_SHININESS, &mm.power);
        aiString path;
        if (am->GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS)
            mm.texture_file = path.C_Str();
        materials.push_back(std::move(mm));
    }
    return mesh;
}

}  // namespace gpu
