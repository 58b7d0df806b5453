/*
 * Builds and animates a two-sided cloth mesh. create lays out a flat grid of vertices, computes
 * normals, gives every vertex its own translation matrix with a one-to-one blend index, and writes
 * each cell's two triangles twice: once for the front, then wound the other way for the back,
 * tagged attribute 0 and 1. Each frame, copy_part_transforms may take matrices from an
 * ObjectParts, and update moves every vertex to its matrix's translation, recomputes normals and
 * re-uploads the vertex array. upload does nothing without a mesh, so the CPU-side arrays stay
 * usable even if create fails.
 */
#include "render/cloth_grid.h"

#include <algorithm>
#include <cstring>

#include "scene/object_parts.h"
#include "scene/vector3.h"

namespace {

constexpr float CLOTH_WIDTH = 0.6f;
constexpr float CLOTH_HEIGHT = 2.0f;
constexpr float CELL = 0.1f;

Vector3 position_of(const ClothVertex& v) {
    return Vector3(v.position[0], v.position[1], v.position[2]);
}

}  // namespace

// The offsets follow ClothVertex: three position floats at 0, three normal floats at 12, two
// texture floats at 24. upload copies raw bytes, so changing the struct means changing this layout
// too.
std::vector<gpu::VertexElement> ClothGrid::vertex_layout() {
    return {{0, 0, gpu::DeclType::FLOAT3, gpu::DeclUsage::POSITION, 0},
            {0, 12, gpu::DeclType::FLOAT3, gpu::DeclUsage::NORMAL, 0},
            {0, 24, gpu::DeclType::FLOAT2, gpu::DeclUsage::TEXCOORD, 0}};
}

bool ClothGrid::create() {
    mesh_ = gpu::Mesh::create(CLOTH_FACE_COUNT, CLOTH_VERTEX_COUNT, vertex_layout());
    for (std::uint32_t r = 0; r < CLOTH_ROWS; ++r) {
        for (std::uint32_t c = 0; c < CLOTH_COLUMNS; ++c) {
            ClothVertex& v = vertices_[r * CLOTH_COLUMNS + c];
            // For example, column 0 of row 0 sits at (-0.3, -1.0, 0) with texture (0, 0), and
            // column 1 of row 1 sits at (-0.2, -0.9, 0) with texture (0.5, 0.5); texture
            // coordinates pass 1 from the third vertex on.
            v = ClothVertex{{-0.3f + CELL * static_cast<float>(c),
                             (static_cast<float>(r) - 10.0f) * CELL, 0.0f},
                            {0.0f, 0.0f, 1.0f},
                            {0.5f * static_cast<float>(c), 0.5f * static_cast<float>(r)}};
        }
    }
    // The last row has no row below it to form a normal from, so only the rows above it are
    // computed.
    compute_normals(CLOTH_ROWS - 1);
    for (std::uint32_t r = 0; r < CLOTH_ROWS; ++r) {
        for (std::uint32_t c = 0; c < CLOTH_COLUMNS; ++c) {
            // For example, row 0, column 0 gets the translation (0.3, 1.0, 0), and each further
            // column or row steps it down by 0.1.
            matrix4_translation(&matrices_[r * CLOTH_COLUMNS + c],
                                CLOTH_WIDTH * 0.5f - CELL * static_cast<float>(c),
                                CLOTH_HEIGHT * 0.5f - CELL * static_cast<float>(r), 0.0f);
        }
    }
    // Weight 1 on index v ties each vertex wholly to the matrix of the same index.
    for (std::uint32_t v = 0; v < CLOTH_VERTEX_COUNT; ++v) blend_[v] = {{v, 0, 0, 0}, {1, 0, 0, 0}};
    // Checked only after the CPU-side arrays are filled, so they are valid even when mesh creation
    // fails.
    if (!mesh_) return false;

    upload();
    std::uint16_t* indices = mesh_->lock_index_buffer();
    std::size_t n = 0;
    // All front faces are written before any back face; the attribute split below (face index
    // below CLOTH_FACES_PER_SIDE means 0) relies on this order.
    for (int side = 0; side < 2; ++side) {
        for (std::uint32_t r = 0; r + 1 < CLOTH_ROWS; ++r) {
            for (std::uint32_t c = 0; c + 1 < CLOTH_COLUMNS; ++c) {
                // Indices are 16-bit, so the grid's vertex count must stay within 65536.
                const auto b = static_cast<std::uint16_t>(r * CLOTH_COLUMNS + c);
                const std::uint16_t right = b + 1, down = b + CLOTH_COLUMNS,
                                    diagonal = b + CLOTH_COLUMNS + 1;
                // The back side winds the other way, so each side shows
                // from its own face with back-face culling on.
                const std::uint16_t front[6] = {b, right, down, down, right, diagonal};
                const std::uint16_t back[6] = {b, down, right, down, diagonal, right};
                std::memcpy(indices + n, side == 0 ? front : back, sizeof front);
                n += 6;
            }
        }
    }
    mesh_->unlock_index_buffer();
    std::uint32_t* attributes = mesh_->lock_attribute_buffer();
    for (std::uint32_t f = 0; f < CLOTH_FACE_COUNT; ++f) {
        attributes[f] = f < CLOTH_FACES_PER_SIDE ? 0 : 1;
    }
    mesh_->unlock_attribute_buffer();
    // Sorts faces by the attribute written above; the table set next then gives each side its own
    // face range: faces from 0 for attribute 0, and from CLOTH_FACES_PER_SIDE for attribute 1.
    mesh_->optimize_inplace(gpu::OPTIMIZE_ATTRSORT);
    mesh_->set_attribute_table(
        {{0, 0, CLOTH_FACES_PER_SIDE, 0, CLOTH_VERTEX_COUNT},
         {1, CLOTH_FACES_PER_SIDE, CLOTH_FACES_PER_SIDE, 0, CLOTH_VERTEX_COUNT}});
    return true;
}

// Each normal comes from the edges to the right and lower neighbours. On the flat grid from
// create, the edges (0, -0.1, 0) and (-0.1, 0, 0) give (0, 0, -1). The last column, and any row
// not covered by rows, keep their previous normal; rows is capped at CLOTH_ROWS - 1.
void ClothGrid::compute_normals(std::uint32_t rows) {
    for (std::uint32_t r = 0; r < rows && r + 1 < CLOTH_ROWS; ++r) {
        for (std::uint32_t c = 0; c + 1 < CLOTH_COLUMNS; ++c) {
            ClothVertex& v = vertices_[r * CLOTH_COLUMNS + c];
            const Vector3 p = position_of(v);
            const Vector3 right = position_of(vertices_[r * CLOTH_COLUMNS + c + 1]);
            const Vector3 down = position_of(vertices_[(r + 1) * CLOTH_COLUMNS + c]);
            const Vector3 n =
                vector3_normalize(vector3_cross(vector3_sub(p, down), vector3_sub(p, right)));
            v.normal[0] = n.x;
            v.normal[1] = n.y;
            v.normal[2] = n.z;
        }
    }
}

void ClothGrid::update(std::uint32_t normal_rows) {
    for (std::uint32_t v = 0; v < CLOTH_VERTEX_COUNT; ++v) {
        // The point (0, 0, 0, 1) through the matrix: its translation row.
        const Matrix4& m = matrices_[blend_[v].index[0] % CLOTH_VERTEX_COUNT];
        vertices_[v].position[0] = m.m[12];
        vertices_[v].position[1] = m.m[13];
        vertices_[v].position[2] = m.m[14];
    }
    compute_normals(normal_rows);
    upload();
}

void ClothGrid::upload() {
    if (!mesh_) return;
    // The whole vertex array is copied as raw bytes, so the mesh's vertex buffer must hold
    // CLOTH_VERTEX_COUNT vertices of the layout above.
    std::memcpy(mesh_->lock_vertex_buffer(), vertices_.data(), sizeof vertices_);
    mesh_->unlock_vertex_buffer();
}

// Copies as many matrices as the smallest of the three counts allows; for example, part_count 10
// with 12 transforms copies 10. Matrices past that count keep their earlier values.
void ClothGrid::copy_part_transforms(const ObjectParts& parts) {
    const std::size_t n =
        std::min({static_cast<std::size_t>(parts.part_count), parts.world_transforms.size(),
                  static_cast<std::size_t>(CLOTH_VERTEX_COUNT)});
    for (std::size_t i = 0; i < n; ++i) matrices_[i] = parts.world_transforms[i];
}
