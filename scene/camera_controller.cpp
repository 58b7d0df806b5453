/*
 * Default controller behaviour: set_target records the followed object, and both view setters
 * ignore their input.
 */
#include "scene/camera_controller.h"

#include "kernel/results.h"

std::uint32_t CameraController::set_target(EngineObject* object) {
    target = object;
    return RESULT_OK;
}

void CameraController::set_offset(const Vector3*) {}

void CameraController::set_view(const Vector3*, const Vector3*, float) {}
