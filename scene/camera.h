#pragma once
// The camera: an EngineObject whose part-0 world transform is the view matrix,
// with a perspective and an orthographic projection. Its controller moves it.

#include <cstdint>

#include "scene/engine_object.h"
#include "scene/matrix4.h"

class CameraController;

class Camera : public EngineObject {
public:
    Camera();

    void update(float dt) override;
    using EngineObject::set_owner;
    void set_owner(void* link) override;
    // The typed form of attaching a controller.
    void set_owner(CameraController* controller);
    // View = T(-position) x Ry(yaw) x Rx(pitch).
    void update_transform(std::uint32_t arg = 0) override;

    const Matrix4* get_view_matrix() const;
    const Matrix4* get_projection_matrix() const;
    void get_near_far(float* near_out, float* far_out) const;
    void get_target(float* x, float* y, float* z) const;
    void set_target_distance(float distance) { target_distance = distance; }
    float get_target_distance() const { return target_distance; }
    CameraController* get_controller() const { return controller; }

    // Near and far are taken only when both are positive and far > near.
    void set_near_far(float near_z, float far_z);
    // The horizontal field of view is taken only when 0 < fov <= 3.1415.
    void set_perspective(float fov_, float near_z, float far_z, float aspect_);
    // Sizes are taken only when both are positive.
    void set_orthographic(float width, float height, float near_z, float far_z);

    // Handed to the controller as its enabled flag.
    bool input_enabled = true;
    std::uint32_t orthographic = 0;
    Matrix4 perspective_matrix;
    Matrix4 orthographic_matrix;
    float fov = 1.256636f;
    float near_distance = 0.1f;
    float far_distance = 200.0f;
    float aspect = 4.0f / 3.0f;
    float ortho_width = 100.0f;
    float ortho_height = 100.0f;
    float target_distance = 1.0f;

private:
    void rebuild_projections();

    CameraController* controller = nullptr;
};
