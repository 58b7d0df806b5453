/*
 * Keeps six planes taken from a view x projection product and tests spheres against them. build
 * reads the camera's matrices, optionally under substitute near and far distances. The sphere
 * tests read only the planes.
 */
#include "render/view_frustum.h"

#include <cmath>

#include "scene/camera.h"

namespace {

// The distances the fixed-function path culls with: it may run on software
// vertex processing, where every object beyond 15 units costs too much.
constexpr float OVERRIDE_NEAR = 0.1f;
constexpr float OVERRIDE_FAR = 15.0f;

}  // namespace

ViewFrustum::ViewFrustum() { matrix4_identity(&matrix); }

void ViewFrustum::build(Camera* camera) {
    if (camera == nullptr || camera->get_view_matrix() == nullptr ||
        camera->get_projection_matrix() == nullptr) {
        // The previous planes stay. A fresh frustum has zero planes, which reject no sphere of
        // positive radius.
        return;
    }
    Matrix4 product;
    if (near_far_override) {
        float saved_near = 0.0f, saved_far = 0.0f;
        camera->get_near_far(&saved_near, &saved_far);
        // The projection is read between the two set_near_far calls, so the planes span 0.1 to 15.
        // The camera has its own distances back before the planes are built.
        camera->set_near_far(OVERRIDE_NEAR, OVERRIDE_FAR);
        matrix4_multiply(&product, camera->get_view_matrix(), camera->get_projection_matrix());
        camera->set_near_far(saved_near, saved_far);
    } else {
        matrix4_multiply(&product, camera->get_view_matrix(), camera->get_projection_matrix());
    }
    build_from_matrix(product);
}

void ViewFrustum::build_from_matrix(const Matrix4& view_projection) {
    matrix = view_projection;
    float p[PLANE_COUNT][4];
    matrix4_frustum_planes(&matrix, p);
    for (int i = 0; i < PLANE_COUNT; ++i) planes[i] = {p[i][0], p[i][1], p[i][2], p[i][3]};
}

bool ViewFrustum::reaches_sweep(float x, float y, float z, float radius, float dx, float dy,
                                float dz) const {
    for (const FrustumPlane& p : planes) {
        const float distance = p.a * x + p.b * y + p.c * z + p.d;
        const float along = p.a * dx + p.b * dy + p.c * dz;
        // A plane rules the sweep out only when the sphere lies wholly behind it and the direction
        // never raises the plane's value. At a value of -5 with radius 2 and along = 0.3, the
        // sweep could still cross, so this plane keeps it.
        if (distance <= -radius && along <= 0.0f) return false;
    }
    return true;
}

bool ViewFrustum::contains_sphere(float x, float y, float z, float radius) const {
    // Near first: it rejects most of what lies behind the camera.
    static constexpr int ORDER[PLANE_COUNT] = {NEAR_PLANE, LEFT, RIGHT, BOTTOM, TOP, FAR_PLANE};
    for (int index : ORDER) {
        const FrustumPlane& p = planes[index];
        const float distance = p.a * x + p.b * y + p.c * z + p.d;
        if (distance <= -radius) return false;
    }
    return true;
}
