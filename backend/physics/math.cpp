/*
 * Rotation helpers on row-major 3x3 float arrays, and a tangent basis for a normal.
 */
#include "backend/physics/math.h"

#include <cmath>

namespace physics {

// Expects a unit quaternion; (0, 0, 0.7071, 0.7071), 90 degrees about z, gives column 0 = (0, 1,
// 0), turning x onto y.
void rotation_from_quat(const Quat& q, float out[9]) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out[0] = 1 - 2 * (yy + zz);
    out[1] = 2 * (xy - wz);
    out[2] = 2 * (xz + wy);
    out[3] = 2 * (xy + wz);
    out[4] = 1 - 2 * (xx + zz);
    out[5] = 2 * (yz - wx);
    out[6] = 2 * (xz - wy);
    out[7] = 2 * (yz + wx);
    out[8] = 1 - 2 * (xx + yy);
}

void rotation_multiply(const float a[9], const float b[9], float out[9]) {
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    // The result is built in r first, so out may be the same array as a or b.
    for (int i = 0; i < 9; ++i) out[i] = r[i];
}

void normal_to_tangents(const Vec3& n, Vec3& t1, Vec3& t2) {
    // The same construction as the collision library's plane space, so frames built here and
    // there agree.
    if (std::fabs(n.z) > 0.70710678f) {
        // With |n.z| above 1/√2, a is at least 0.5, so k stays finite.
        const float a = n.y * n.y + n.z * n.z;
        const float k = 1.0f / std::sqrt(a);
        t1 = {0.0f, -n.z * k, n.y * k};
        t2 = {a * k, -n.x * t1.z, n.x * t1.y};
        return;
    }
    const float a = n.x * n.x + n.y * n.y;
    // A zero or NaN normal ends up here and gets the x and z axes.
    if (!(a > 0.0f)) {
        t1 = {1.0f, 0.0f, 0.0f};
        t2 = {0.0f, 0.0f, 1.0f};
        return;
    }
    const float k = 1.0f / std::sqrt(a);
    t1 = {-n.y * k, n.x * k, 0.0f};
    t2 = {-n.z * t1.y, n.z * t1.x, a * k};
}

}  // namespace physics
