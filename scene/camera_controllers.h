#pragma once
// The four engine camera controllers.

#include <cstdint>

#include "scene/camera_controller.h"

// Chases its target from behind at a zoom distance shared by every chase
// controller. Reads the input whatever the camera's switch says.
class ChaseCameraController : public CameraController {
public:
    void update(float dt, Camera* camera, bool enabled) override;

    static float zoom_distance;  // 2.0 when the program starts
};

// Free flight with the keys, looking with the mouse.
class MouselookCameraController : public CameraController {
public:
    std::uint32_t set_target(EngineObject* object) override;
    void update(float dt, Camera* camera, bool enabled) override;
};

// Stays where it is and turns to look at the target plus an offset.
class FixedFollowCameraController : public CameraController {
public:
    void update(float dt, Camera* camera, bool enabled) override;
    void set_offset(const Vector3* offset_) override;

    Vector3 offset;
};

// Orbits its target in 45-degree steps at a smoothed distance; the game's camera.
class IsometricCameraController : public CameraController {
public:
    void update(float dt, Camera* camera, bool enabled) override;
    void set_view(const Vector3* focus_, const Vector3* look_, float yaw) override;

    float distance = 5.0f;
    float height = 4.0f;
    float yaw_smooth = 6.2904f;
    float distance_smooth = 0.0f;
    float yaw_target = 6.2904f;
    Vector3 focus;
    std::uint8_t turn_left_latch = 0;
    std::uint8_t turn_right_latch = 0;
    Vector3 look;
    std::uint8_t use_view = 0;
};
