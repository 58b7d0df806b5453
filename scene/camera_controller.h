#pragma once
// Base of the camera controllers: each frame the camera hands itself to its
// controller, which reads the input and moves it.

#include <cstdint>

#include "kernel/module_interface.h"
#include "scene/vector3.h"

class Camera;
class EngineObject;

class CameraController : public ModuleInterface {
public:
    CameraController() = default;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    virtual std::uint32_t set_target(EngineObject* object);
    // `enabled` is the camera's input switch: controllers that honour it see no
    // input while it is off.
    virtual void update(float dt, Camera* camera, bool enabled) = 0;
    virtual void set_offset(const Vector3* offset);
    virtual void set_view(const Vector3* focus, const Vector3* look, float yaw);

    EngineObject* target = nullptr;
};

// Gain of a first-order follow step, capped at 1: a larger gain overshoots
// the goal and, repeated, diverges; normal frames never reach the cap.
inline float capped_gain(float gain) { return gain > 1.0f ? 1.0f : gain; }
