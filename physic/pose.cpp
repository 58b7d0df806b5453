/*
 * Converts between the engine's 16-float matrices, with the translation in elements 12 to 14, and
 * physics poses, which have a 3x3 rotation and a translation.
 */
#include "backend/physics/math.h"
#include "physic/physic_interface.h"

void pose_from_matrix(const Matrix4* m, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = m->m[i];
}

void matrix_from_pose(Matrix4* out, const float in[16]) {
    for (int i = 0; i < 16; ++i) out->m[i] = in[i];
}

physics::Pose physics_pose(const Matrix4& m) {
    float e[16];
    pose_from_matrix(&m, e);
    physics::Pose p;
    // The matrix holds the body's axes in its rows; the pose holds them in its columns.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.r[3 * r + c] = e[4 * c + r];
    p.t = {e[12], e[13], e[14]};
    return p;
}

void matrix_from_physics_pose(Matrix4* out, const physics::Pose& pose) {
    float e[16];
    for (int r = 0; r < 3; ++r) {
        // The reverse transposition of physics_pose.
        for (int c = 0; c < 3; ++c) e[4 * r + c] = pose.r[3 * c + r];
        // Clearing the fourth column and setting e[15] to 1 yields an affine matrix whatever out
        // held before.
        e[4 * r + 3] = 0.0f;
    }
    e[12] = pose.t.x;
    e[13] = pose.t.y;
    e[14] = pose.t.z;
    e[15] = 1.0f;
    matrix_from_pose(out, e);
}
