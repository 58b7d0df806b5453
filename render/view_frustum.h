#pragma once
// The camera's view volume as six planes, for skipping objects whose
// bounding sphere lies wholly outside before any drawing work.

#include "scene/matrix4.h"

class Camera;

struct FrustumPlane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

class ViewFrustum {
public:
    enum PlaneIndex { LEFT = 0, RIGHT, BOTTOM, TOP, NEAR_PLANE, FAR_PLANE, PLANE_COUNT };

    ViewFrustum();

    // With the override on, the frustum always spans 0.1 to 15 from the
    // camera, whatever the camera's own near and far distances.
    void set_near_far_override(bool on) { near_far_override = on; }
    bool get_near_far_override() const { return near_far_override; }

    void build(Camera* camera);
    // True when the sphere is at least partly inside. A sphere that only
    // touches a plane from outside is outside; a distance that is not a
    // number rejects nothing.
    bool contains_sphere(float x, float y, float z, float radius) const;
    // False when the sphere, moved from where it is along the direction
    // (dx, dy, dz) as far as it goes, stays wholly outside one plane: then
    // nothing of the volume it sweeps lies inside.
    bool reaches_sweep(float x, float y, float z, float radius, float dx, float dy, float dz) const;

    const FrustumPlane& plane(int index) const { return planes[index]; }
    const Matrix4& view_projection() const { return matrix; }

    // Builds the planes straight from a view x projection product.
    void build_from_matrix(const Matrix4& view_projection);

private:
    bool near_far_override = false;
    Matrix4 matrix;
    FrustumPlane planes[PLANE_COUNT];
};
