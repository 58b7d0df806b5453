/*
 * Keeps the camera at target distance 2 and its present position, then, when a target is set,
 * turns it toward the target's position plus the stored offset.
 */
#include "scene/camera.h"
#include "scene/camera_controllers.h"

void FixedFollowCameraController::update(float, Camera* camera, bool) {
    if (camera == nullptr) return;
    camera->set_target_distance(2.0f);
    camera->set_position(camera->position.x, camera->position.y, camera->position.z, true);
    if (target == nullptr) return;
    Vector3 t;
    target->get_position(&t.x, &t.y, &t.z);
    const Vector3 aim = vector3_add(t, offset);
    camera->look_at(aim.x, aim.y, aim.z);
}

void FixedFollowCameraController::set_offset(const Vector3* offset_) {
    if (offset_ != nullptr) offset = *offset_;
}
