/*
 * Keeps a camera's view and projection matrices. The constructor lays out the parts, builds the
 * view and then both projections, and ends in perspective mode because set_perspective runs last.
 * Each setter rejects bad input by keeping the old value and always rebuilds both projection
 * matrices; get_projection_matrix picks one by the orthographic flag. The view is stored in the
 * part-0 world transform and rebuilt by update_transform from position, yaw and pitch, while
 * update hands the camera to its controller each frame.
 */
#include "scene/camera.h"

#include <cmath>

#include "scene/camera_controller.h"
#include "scene/object_parts.h"

namespace {
// Largest field of view taken, just under pi: tan(fov / 2) must stay finite.
constexpr float MAX_FOV = 3.1415f;
}  // namespace

Camera::Camera() {
    parts->setup_parts(nullptr);
    update_transform();
    set_orthographic(100.0f, 100.0f, 0.1f, 200.0f);
    // Called after set_orthographic so a new camera starts in perspective mode with both matrices
    // already filled.
    set_perspective(1.256636f, 0.1f, 200.0f, 4.0f / 3.0f);
}

void Camera::update(float dt) {
    if (controller != nullptr) controller->update(dt, this, input_enabled);
}

void Camera::set_owner(void* link_) {
    link = link_;
    // Only controllers are ever attached to a camera.
    controller = static_cast<CameraController*>(link_);
}

void Camera::set_owner(CameraController* controller_) {
    link = controller_;
    controller = controller_;
}

void Camera::update_transform(std::uint32_t) {
    // Without a part-0 transform there is nowhere to keep the view, so nothing is rebuilt.
    if (parts == nullptr || parts->world_transforms.empty()) return;
    Matrix4 t, ry, rx;
    matrix4_translation(&t, -position.x, -position.y, -position.z);
    matrix4_rotation_y(&ry, yaw);
    matrix4_rotation_x(&rx, pitch);
    Matrix4& view = parts->world_transforms[0];
    // The view is t times ry, then multiplied by rx in place; the order matters because matrix
    // products do not commute.
    matrix4_multiply(&view, &t, &ry);
    matrix4_multiply(&view, &view, &rx);
}

const Matrix4* Camera::get_view_matrix() const {
    return parts != nullptr && !parts->world_transforms.empty() ? &parts->world_transforms[0]
                                                                : nullptr;
}

const Matrix4* Camera::get_projection_matrix() const {
    return orthographic != 0 ? &orthographic_matrix : &perspective_matrix;
}

void Camera::get_near_far(float* near_out, float* far_out) const {
    if (near_out == nullptr || far_out == nullptr) return;
    *near_out = near_distance;
    *far_out = far_distance;
}

void Camera::get_target(float* x, float* y, float* z) const {
    if (x != nullptr) *x = target.x;
    if (y != nullptr) *y = target.y;
    if (z != nullptr) *z = target.z;
}

void Camera::set_near_far(float near_z, float far_z) {
    // Equal planes would put infinities into both projections.
    if (!(near_z > 0.0f) || !(far_z > 0.0f) || !(far_z > near_z)) return;
    near_distance = near_z;
    far_distance = far_z;
    rebuild_projections();
}

void Camera::set_perspective(float fov_, float near_z, float far_z, float aspect_) {
    // A field of view out of range keeps the previous one, yet the mode still switches to
    // perspective and the matrices are rebuilt.
    if (fov_ > 0.0f && fov_ <= MAX_FOV) fov = fov_;
    set_near_far(near_z, far_z);
    if (aspect_ > 0.0f) aspect = aspect_;
    orthographic = 0;
    rebuild_projections();
}

void Camera::set_orthographic(float width, float height, float near_z, float far_z) {
    if (width > 0.0f && height > 0.0f) {
        ortho_width = width;
        ortho_height = height;
    }
    set_near_far(near_z, far_z);
    orthographic = 1;
    rebuild_projections();
}

void Camera::rebuild_projections() {
    const double n = near_distance, f = far_distance;
    Matrix4& p = perspective_matrix;
    p = Matrix4();
    // The field of view is horizontal; the vertical one is taken as fov / aspect.
    p.m[0] = static_cast<float>(1.0 / std::tan(double(fov) / 2.0));
    // Worked example with the defaults, fov 1.256636 and aspect 4/3: m[0] = 1/tan(0.628) ≈ 1.376
    // and m[5] = 1/tan(0.471) ≈ 1.963.
    p.m[5] = static_cast<float>(1.0 / std::tan(double(fov) / (2.0 * double(aspect))));
    // Maps depth z = n to 0 and z = f to 1 after the divide by w = z: with n 0.1 and f 200, m[10]
    // ≈ 1.0005 and m[14] ≈ -0.10005.
    p.m[10] = static_cast<float>(f / (f - n));
    p.m[11] = 1.0f;
    p.m[14] = static_cast<float>(-n * f / (f - n));

    Matrix4& o = orthographic_matrix;
    o = Matrix4();
    // Scales half the box to ±1: a width of 100 gives 0.02.
    o.m[0] = 2.0f / ortho_width;
    o.m[5] = 2.0f / ortho_height;
    // Linear depth (z - n) / (f - n), so z = n gives 0 and z = f gives 1.
    o.m[10] = static_cast<float>(1.0 / (f - n));
    o.m[14] = static_cast<float>(n / (n - f));
    o.m[15] = 1.0f;
}
