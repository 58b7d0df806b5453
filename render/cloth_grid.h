#pragma once
// The cloth sail as the renderers draw it: a grid of 6 x 20 vertices, each
// moved by the world transform of one cloth element, with a front side
// (subset 0) and a back side (subset 1). Shared by the render paths.

#include <array>
#include <cstdint>

#include "backend/gpu/mesh.h"
#include "scene/matrix4.h"

class ObjectParts;

struct ClothVertex {
    float position[3];
    float normal[3];
    float tex[2];
};
static_assert(sizeof(ClothVertex) == 32, "cloth vertices are uploaded packed");

// Which matrix moves a vertex; only the first index is read.
struct ClothBlend {
    std::uint32_t index[4];
    float weight[4];
};

constexpr std::uint32_t CLOTH_COLUMNS = 6;
constexpr std::uint32_t CLOTH_ROWS = 20;
constexpr std::uint32_t CLOTH_VERTEX_COUNT = CLOTH_COLUMNS * CLOTH_ROWS;
constexpr std::uint32_t CLOTH_FACES_PER_SIDE = (CLOTH_COLUMNS - 1) * (CLOTH_ROWS - 1) * 2;
constexpr std::uint32_t CLOTH_FACE_COUNT = 2 * CLOTH_FACES_PER_SIDE;
// The type id of the cloth sail actor, whose parts steer the grid.
constexpr std::uint32_t ACTOR_CLOTH_SAIL = 51;

class ClothGrid {
public:
    // Makes the mesh, the vertices and the matrices of the flat grid around
    // the origin; false when the mesh cannot be made.
    bool create();
    // Moves every vertex to its matrix, recomputes the normals of the first
    // `normal_rows` rows and uploads the vertices.
    void update(std::uint32_t normal_rows);
    // Takes the world transforms of a cloth sail's parts, at most one per vertex.
    void copy_part_transforms(const ObjectParts& parts);

    gpu::Mesh* mesh() const { return mesh_.get(); }
    const std::array<ClothVertex, CLOTH_VERTEX_COUNT>& vertices() const { return vertices_; }
    const std::array<Matrix4, CLOTH_VERTEX_COUNT>& matrices() const { return matrices_; }

    static std::vector<gpu::VertexElement> vertex_layout();

private:
    void compute_normals(std::uint32_t rows);
    void upload();

    gpu::Ref<gpu::Mesh> mesh_;
    std::array<ClothVertex, CLOTH_VERTEX_COUNT> vertices_{};
    std::array<Matrix4, CLOTH_VERTEX_COUNT> matrices_{};
    std::array<ClothBlend, CLOTH_VERTEX_COUNT> blend_{};
};
