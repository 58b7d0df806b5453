#pragma once
// Vertices of loaded models in the layout of model_vertex_layout(), and the
// two steps that turn the corners of a model's triangles into a shared
// vertex list: tangent frames from the texture coordinates, and welding of
// identical corners.

#include <cstdint>
#include <vector>

#include "backend/gpu/types.h"

namespace gpu {

struct ModelVertex {
    Vector3 position;
    Vector3 normal;
    float u = 0, v = 0;
    Vector3 tangent;
    Vector3 binormal;
};
static_assert(sizeof(ModelVertex) == 56, "the model vertex layout is 14 floats");

// Tangents and binormals of triangle corners (three per triangle, each with
// its own copy of position, normal and texture coordinate): each triangle's
// texture directions, made perpendicular to each corner's normal, then
// averaged over corners at the same place with the same normal whose
// directions lie within 45 degrees of each other, so curved surfaces shade
// smoothly and texture seams stay sharp.
void compute_tangent_frames(std::vector<ModelVertex>& corners);

// Corners at the same position whose other values agree to rounding become
// one vertex; `vertices` keeps the first of each in corner order and
// `indices` names one vertex per corner.
void weld_corners(const std::vector<ModelVertex>& corners, std::vector<ModelVertex>& vertices,
                  std::vector<std::uint32_t>& indices);

}  // namespace gpu
