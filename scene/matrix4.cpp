/*
 * Implements the row-vector matrix helpers. Builders start from identity and then write only the
 * elements they need. Multiply, transpose and inverse build their result in a temporary and copy
 * it out at the end, so out may alias an input. Frustum extraction and the axis scale depend on
 * the row layout described in the header.
 */
#include "scene/matrix4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// Copies all 16 floats at once; assigning a matrix to itself is harmless.
void Matrix4::assign(const Matrix4& other) { std::memcpy(m, other.m, sizeof(m)); }

void Matrix4::set(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                  float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                  float m32, float m33) {
    // The arguments run row by row, so m01 lands in m[1] and m30 in m[12].
    const float v[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                         m20, m21, m22, m23, m30, m31, m32, m33};
    std::memcpy(m, v, sizeof(m));
}

void matrix4_identity(Matrix4* out) {
    std::memset(out->m, 0, sizeof(out->m));
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

void matrix4_multiply(Matrix4* out, const Matrix4* a, const Matrix4* b) {
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            // Row i of a times column j of b, summed in double and rounded to float once per
            // element.
            for (int k = 0; k < 4; ++k) sum += double(a->m[i * 4 + k]) * double(b->m[k * 4 + j]);
            r[i * 4 + j] = static_cast<float>(sum);
        }
    }
    std::memcpy(out->m, r, sizeof(r));
}

void matrix4_translation(Matrix4* out, float x, float y, float z) {
    matrix4_identity(out);
    // The translation sits in row 3 because p x M adds m[12..14] to every point with w = 1.
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
}

void matrix4_rotation_x(Matrix4* out, float angle) {
    const float c = static_cast<float>(std::cos(double(angle)));
    const float s = static_cast<float>(std::sin(double(angle)));
    matrix4_identity(out);
    // Row 1 becomes (0, c, s): at angle pi/2 the y axis maps to +z.
    out->m[5] = c;
    out->m[6] = s;
    out->m[9] = -s;
    out->m[10] = c;
}

void matrix4_rotation_y(Matrix4* out, float angle) {
    const float c = static_cast<float>(std::cos(double(angle)));
    const float s = static_cast<float>(std::sin(double(angle)));
    matrix4_identity(out);
    // Row 0 becomes (c, 0, -s): at pi/2 the x axis maps to -z.
    out->m[0] = c;
    out->m[2] = -s;
    out->m[8] = s;
    out->m[10] = c;
}

void matrix4_rotation_z(Matrix4* out, float angle) {
    const float c = static_cast<float>(std::cos(double(angle)));
    const float s = static_cast<float>(std::sin(double(angle)));
    matrix4_identity(out);
    // Row 0 becomes (c, s, 0): at pi/2 the x axis maps to +y.
    out->m[0] = c;
    out->m[1] = s;
    out->m[4] = -s;
    out->m[5] = c;
}

Vector3 matrix4_row1(const Matrix4* m) { return {m->m[4], m->m[5], m->m[6]}; }

Vector3 matrix4_row2(const Matrix4* m) { return {m->m[8], m->m[9], m->m[10]}; }

void matrix4_scaling(Matrix4* out, float sx, float sy, float sz) {
    matrix4_identity(out);
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
}

void matrix4_rotation_yaw_pitch_roll(Matrix4* out, float yaw, float pitch, float roll) {
    Matrix4 z, x, y;
    matrix4_rotation_z(&z, roll);
    matrix4_rotation_x(&x, pitch);
    matrix4_rotation_y(&y, yaw);
    // z x x applies roll before pitch, and multiplying by y afterwards applies yaw last.
    matrix4_multiply(out, &z, &x);
    matrix4_multiply(out, out, &y);
}

void matrix4_transpose(Matrix4* out, const Matrix4* m) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[i * 4 + j] = m->m[j * 4 + i];
    std::memcpy(out->m, r, sizeof(r));
}

bool matrix4_inverse(Matrix4* out, const Matrix4* m) {
    // Gauss-Jordan with partial pivoting, in double.
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m->m[i * 4 + j];
            a[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Chooses the row at or below col with the largest magnitude in this column, which limits
        // the growth of rounding error.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // Returns before out is written, so a singular matrix leaves out as it was.
        if (std::fabs(a[pivot][col]) < 1e-30) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            // Rows that are already zero in this column need no elimination.
            if (f == 0.0) continue;
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i * 4 + j] = static_cast<float>(a[i][j + 4]);
    return true;
}

void matrix4_perspective_fov_lh(Matrix4* out, float fov_y, float aspect, float near_z,
                                float far_z) {
    std::memset(out->m, 0, sizeof(out->m));
    // y_scale is cot(fov_y / 2): a fov of pi/2 gives 1, and dividing by aspect narrows x to match.
    const double y_scale = 1.0 / std::tan(double(fov_y) / 2.0);
    out->m[0] = static_cast<float>(y_scale / aspect);
    out->m[5] = static_cast<float>(y_scale);
    // With near 1 and far 10, m[10] = 10/9 and m[14] = -10/9; z = 1 gives clip depth 0 and z = 10
    // gives 100/9 - 10/9 = 10, which divided by w = 10 is 1.
    out->m[10] = far_z / (far_z - near_z);
    out->m[11] = 1.0f;
    out->m[14] = -near_z * far_z / (far_z - near_z);
}

void matrix4_frustum_planes(const Matrix4* view_projection, float planes[6][4]) {
    // Element (row r, column c), both counted from 1 as in the usual plane
    // extraction for row vectors: clip = point x M.
    auto m = [view_projection](int r, int c) { return view_projection->m[(r - 1) * 4 + (c - 1)]; };
    auto set = [&](int plane, int column, float sign) {
        for (int r = 1; r <= 4; ++r)
            planes[plane][r - 1] = column == 0 ? m(r, 3) : m(r, 4) + sign * m(r, column);
    };
    set(0, 1, 1.0f);   // left
    set(1, 1, -1.0f);  // right
    set(2, 2, 1.0f);   // bottom
    set(3, 2, -1.0f);  // top
    set(4, 0, 0.0f);   // near: z = 0
    set(5, 3, -1.0f);  // far: z = w
    for (int p = 0; p < 6; ++p) {
        float* q = planes[p];
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (length <= 0.0f) continue;
        const float inv = 1.0f / length;
        for (int k = 0; k < 4; ++k) q[k] *= inv;
    }
}

Vector3 vector3_transform_coord(const Vector3& v, const Matrix4* m) {
    const float* e = m->m;
    const double x = double(v.x) * e[0] + double(v.y) * e[4] + double(v.z) * e[8] + e[12];
    const double y = double(v.x) * e[1] + double(v.y) * e[5] + double(v.z) * e[9] + e[13];
    const double z = double(v.x) * e[2] + double(v.y) * e[6] + double(v.z) * e[10] + e[14];
    const double w = double(v.x) * e[3] + double(v.y) * e[7] + double(v.z) * e[11] + e[15];
    // A w of 0 yields (0, 0, 0) rather than a division by zero.
    const double r = (w != 0.0) ? 1.0 / w : 0.0;
    return {static_cast<float>(x * r), static_cast<float>(y * r), static_cast<float>(z * r)};
}

Vector3 vector3_transform_normal(const Vector3& v, const Matrix4* m) {
    const float* e = m->m;
    // The translation row and the w column are ignored, so only rotation and scale apply.
    return {v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
            v.x * e[2] + v.y * e[6] + v.z * e[10]};
}

float matrix4_max_axis_scale(const Matrix4* m) {
    float longest = 0.0f;
    for (int row = 0; row < 3; ++row) {
        const float* r = &m->m[4 * row];
        // Rows rather than columns are measured, because each of the first three rows is a scaled
        // local axis.
        longest = std::max(longest, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]));
    }
    return longest;
}
