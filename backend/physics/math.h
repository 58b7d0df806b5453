#pragma once

#include <cstdint>

namespace physics {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A rigid pose: rotation r (row-major, applied to column vectors: world = r * local + t) and
// translation t.
struct Pose {
    float r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3 t;

    static Pose identity() { return Pose{}; }
    Vec3 apply(const Vec3& p) const {
        return {r[0] * p.x + r[1] * p.y + r[2] * p.z + t.x,
                r[3] * p.x + r[4] * p.y + r[5] * p.z + t.y,
                r[6] * p.x + r[7] * p.y + r[8] * p.z + t.z};
    }
    // Column c of the rotation: the pose's own axis c in world space.
    Vec3 axis(int c) const { return {r[c], r[3 + c], r[6 + c]}; }
};

// Unit quaternion (x, y, z, w).
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Rotation part of a pose from a unit quaternion.
void rotation_from_quat(const Quat& q, float out[9]);
// Product of two rotations (a applied after b: a * b).
void rotation_multiply(const float a[9], const float b[9], float out[9]);
// Two unit tangents square to the unit normal n and to each other; n, t1, t2 need not be
// right-handed. A zero n gives the x and z axes.
void normal_to_tangents(const Vec3& n, Vec3& t1, Vec3& t2);

}  // namespace physics
