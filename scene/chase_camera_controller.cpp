/*
 * Moves a chase camera each frame. The look point and the eye ease toward their goals by a gain
 * tied to the frame time. The zoom distance is shared by every chase controller and follows the
 * mouse wheel and keys within 1 to 8.
 */
#include "scene/camera.h"
#include "scene/camera_controllers.h"
#include "scene/controller_input.h"

float ChaseCameraController::zoom_distance = 2.0f;

namespace {
constexpr float MIN_DISTANCE = 1.0f;
constexpr float MAX_DISTANCE = 8.0f;
constexpr float MIN_REPORTED_DISTANCE = 2.0f;
}  // namespace

void ChaseCameraController::update(float dt, Camera* camera, bool) {
    if (camera == nullptr || target == nullptr) return;
    // The chase camera always reads the input.
    const bool enabled = true;
    Vector3 t;
    target->get_position(&t.x, &t.y, &t.z);
    Vector3 look;
    camera->get_target(&look.x, &look.y, &look.z);
    Vector3 eye;
    camera->get_position(&eye.x, &eye.y, &eye.z);

    // With dt 0.1 the gain is 0.5, so the look point moves halfway to the target; any dt of 0.2 or
    // more jumps straight there.
    const float follow = capped_gain(5.0f * dt);
    look.add_assign(vector3_mul_scalar(vector3_sub(t, look), follow));

    float zoom = float(axis_value(AXIS_MOUSE_WHEEL, enabled)) * dt * -0.1f;
    if (key_held(DIK_W, enabled) || key_held(joystick_button(6), enabled)) zoom -= 10.0f * dt;
    if (key_held(DIK_S, enabled) || key_held(joystick_button(7), enabled)) zoom += 10.0f * dt;
    const float zoomed = zoom_distance + zoom;
    // A step that would leave [1, 8] is dropped whole rather than clamped, so the distance keeps
    // its old value.
    if (zoomed >= MIN_DISTANCE && zoomed <= MAX_DISTANCE) zoom_distance = zoomed;

    const Vector3 offset = vector3_sub(eye, look);
    const Vector3 dir = vector3_normalize(offset);
    // Moves the eye along its current line from the look point toward the zoom distance, by the
    // same follow gain.
    eye.add_assign(
        vector3_mul_scalar(vector3_sub(vector3_mul_scalar(dir, zoom_distance), offset), follow));
    // Pulls the eye's height above the look point halfway toward half the zoom distance each
    // frame, whatever dt is.
    eye.y += ((zoom_distance * 0.5f) - (eye.y - look.y)) * 0.5f;

    camera->set_target_distance(zoom_distance > MIN_REPORTED_DISTANCE ? zoom_distance
                                                                      : MIN_REPORTED_DISTANCE);
    camera->set_position(eye.x, eye.y, eye.z, true);
    camera->look_at(look.x, look.y, look.z);
}
