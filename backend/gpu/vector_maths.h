#pragma once
// Single-precision vector and matrix steps for the backend's own geometry
// work (model loading, the fixed-function lights). Row vectors, as Direct3D
// has them. The order of the operations is kept as the shading of our models
// was made with: changing it changes their tangents in the last bits.

#include <cmath>

#include "backend/gpu/types.h"

namespace gpu {

inline Vector3 sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 scale(Vector3 a, float f) { return {a.x * f, a.y * f, a.z * f}; }
inline float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vector3 a) { return std::sqrt(dot(a, a)); }

// Unit length; a zero vector stays zero (and so does one whose length is not a number).
inline Vector3 normalized(Vector3 a) {
    const float l = length(a);
    if (!(l > 0)) return a;
    return scale(a, 1.0f / l);
}

// a then b.
inline Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    return r;
}

// Row vector times the matrix (w = 1 for points, 0 for directions).
inline Vector3 transform(const Matrix& m, const Vector3& v, float w) {
    return Vector3{v.x * m[0] + v.y * m[4] + v.z * m[8] + w * m[12],
                   v.x * m[1] + v.y * m[5] + v.z * m[9] + w * m[13],
                   v.x * m[2] + v.y * m[6] + v.z * m[10] + w * m[14]};
}

}  // namespace gpu
