#pragma once
// Moving the engine's maths values into the gpu layer's: both keep the same
// row-vector, row-major convention, so the floats go across as they stand.

#include <cstring>

#include "backend/gpu/types.h"
#include "scene/matrix4.h"

inline gpu::Matrix to_gpu(const Matrix4& m) {
    gpu::Matrix out;
    std::memcpy(out.data(), m.m, sizeof m.m);
    return out;
}

inline gpu::Matrix gpu_scaling(float x, float y, float z) {
    return gpu::Matrix{x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

inline gpu::Matrix gpu_translation(float x, float y, float z) {
    return gpu::Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

inline gpu::Vector3 to_gpu(const Vector3& v) { return gpu::Vector3{v.x, v.y, v.z}; }

// A direction for the gpu layer (a light's, say), made unit length.
inline gpu::Vector3 gpu_normalised(float x, float y, float z) {
    return to_gpu(vector3_normalize(Vector3(x, y, z)));
}
