/*
 * Moves a free camera each frame from the W, A, S, D, Q and Z keys and mouse motion. The eye and
 * look point are read from the camera, shifted and written back. The camera itself therefore holds
 * all the state kept between frames.
 */
#include "scene/camera.h"
#include "scene/camera_controllers.h"
#include "scene/controller_input.h"

// The target is ignored; this controller is steered only by input.
std::uint32_t MouselookCameraController::set_target(EngineObject*) { return RESULT_OK; }

void MouselookCameraController::update(float dt, Camera* camera, bool) {
    if (camera == nullptr) return;
    const bool enabled = true;
    Vector3 eye, look;
    camera->get_position(&eye.x, &eye.y, &eye.z);
    camera->get_target(&look.x, &look.y, &look.z);
    const float step = 4.0f * dt;
    const Vector3 up(0.0f, 1.0f, 0.0f);

    // Moving the eye and look point together keeps the view direction unchanged during a
    // translation.
    auto move = [&](const Vector3& by) {
        eye.add_assign(by);
        look.add_assign(by);
    };
    auto forward = [&]() { return vector3_normalize(vector3_sub(look, eye)); };
    auto side = [&]() { return vector3_normalize(vector3_cross(vector3_sub(look, eye), up)); };

    if (key_held(DIK_W, enabled)) move(vector3_mul_scalar(forward(), step));
    if (key_held(DIK_S, enabled)) move(vector3_mul_scalar(forward(), -step));
    if (key_held(DIK_A, enabled)) move(vector3_mul_scalar(side(), step));
    if (key_held(DIK_D, enabled)) move(vector3_mul_scalar(side(), -step));
    if (key_held(DIK_Q, enabled)) move(vector3_mul_scalar(up, step));
    if (key_held(DIK_Z, enabled)) move(vector3_mul_scalar(up, -step));

    // Turning shifts the look point rather than an angle, so the same mouse motion turns the view
    // less when the look point lies farther from the eye.
    const float turn = 0.2f * dt;
    const float dy = float(axis_value(AXIS_MOUSE_Y, enabled));
    look.add_assign(vector3_mul_scalar(up, -dy * turn));
    const float dx = float(axis_value(AXIS_MOUSE_X, enabled));
    // side() is evaluated again after the vertical step, so the sideways shift uses the look point
    // already raised or lowered.
    look.add_assign(vector3_mul_scalar(side(), -dx * turn));

    camera->set_position(eye.x, eye.y, eye.z, true);
    camera->look_at(look.x, look.y, look.z);
}
