#pragma once
// The controller that steers the ball relative to the active camera. Its
// steering comes with the player ball; until then it moves nothing.

#include "scene/camera_controller.h"

class PlayerController : public CameraController {
public:
    void update(float, Camera*, bool) override {}
};
