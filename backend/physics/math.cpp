#include "backend/physics/math.h"

namespace physics {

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
    for (int i = 0; i < 9; ++i) out[i] = r[i];
}

}  // namespace physics
