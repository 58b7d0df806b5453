#pragma once
// The engine's 4x4 float matrix. Row vectors multiplied on the left
// (p' = p x M), stored row by row: rows 0..2 are an object's local x, y (up)
// and z (forward) axes and m[12..14] its translation. A x B applies A first.
// These are Direct3D's conventions; the gpu backend maps them to OpenGL once,
// so the sixteen floats go to the device as they stand.

#include "scene/vector3.h"

class Matrix4 {
public:
    // Zeroed on construction: a matrix that is read before it is set reads as
    // zeros rather than stack garbage.
    float m[16] = {};

    void assign(const Matrix4& other);
    void set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32,
             float m33);
};

static_assert(sizeof(Matrix4) == 64, "Matrix4 arrays upload as packed floats");

void matrix4_identity(Matrix4* out);
// out = a x b. Formed in a temporary, so out may be a or b.
void matrix4_multiply(Matrix4* out, const Matrix4* a, const Matrix4* b);
void matrix4_translation(Matrix4* out, float x, float y, float z);
void matrix4_rotation_x(Matrix4* out, float angle);
void matrix4_rotation_y(Matrix4* out, float angle);
void matrix4_rotation_z(Matrix4* out, float angle);
// Rows 1 (up) and 2 (forward) of a transform, read as vectors.
Vector3 matrix4_row1(const Matrix4* m);
Vector3 matrix4_row2(const Matrix4* m);

// Helpers of the Direct3D utility maths that rendering and physics compose
// with the transforms above, in the same layout.
void matrix4_scaling(Matrix4* out, float sx, float sy, float sz);
// Roll about z, then pitch about x, then yaw about y.
void matrix4_rotation_yaw_pitch_roll(Matrix4* out, float yaw, float pitch, float roll);
void matrix4_transpose(Matrix4* out, const Matrix4* m);
// Inverse of a general matrix; false (out untouched) when it is singular.
bool matrix4_inverse(Matrix4* out, const Matrix4* m);
// Left-handed perspective with a vertical field of view, depth 0..1.
void matrix4_perspective_fov_lh(Matrix4* out, float fov_y, float aspect, float near_z, float far_z);
// The six planes (a, b, c, d) of the view volume of a view x projection
// product, in the order left, right, bottom, top, near, far: inside where
// a x + b y + c z + d > 0, normalised so that the sum is a distance. The near
// plane is clip depth 0, Direct3D's. A degenerate plane is left unnormalised.
void matrix4_frustum_planes(const Matrix4* view_projection, float planes[6][4]);
// The longest of the first three rows: how far the matrix stretches a
// sphere's radius at most.
float matrix4_max_axis_scale(const Matrix4* m);
// The point (x, y, z, 1) x m, divided by w.
Vector3 vector3_transform_coord(const Vector3& v, const Matrix4* m);
// The direction (x, y, z, 0) x m.
Vector3 vector3_transform_normal(const Vector3& v, const Matrix4* m);
// The translation of a transform.
inline Vector3 matrix4_translation_of(const Matrix4* m) { return {m->m[12], m->m[13], m->m[14]}; }
