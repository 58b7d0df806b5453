#include "render/view_frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/camera.h"

namespace {

// The camera starts at the origin looking along +z with near 0.1 and far 200.
TEST(ViewFrustum, OverrideCullsBeyondFifteenAndLeavesTheCameraAlone) {
    Camera camera;
    for (bool override_on : {true, false}) {
        ViewFrustum frustum;
        frustum.set_near_far_override(override_on);
        frustum.build(&camera);
        EXPECT_EQ(frustum.contains_sphere(0, 0, 20, 1), !override_on) << override_on;
        EXPECT_TRUE(frustum.contains_sphere(0, 0, 10, 1));
        float near_z = 0, far_z = 0;
        camera.get_near_far(&near_z, &far_z);
        EXPECT_FLOAT_EQ(near_z, 0.1f);
        EXPECT_FLOAT_EQ(far_z, 200.0f);
    }
}

TEST(ViewFrustum, SpheresAtTheCameraAndOnAPlane) {
    Camera camera;
    ViewFrustum frustum;
    frustum.build(&camera);
    // Behind the near plane unless the sphere reaches past it.
    EXPECT_FALSE(frustum.contains_sphere(0, 0, 0, 0));
    EXPECT_TRUE(frustum.contains_sphere(0, 0, 0, 1));

    // A point exactly on the left plane: outside at radius 0, inside with any radius.
    const FrustumPlane& left = frustum.plane(ViewFrustum::LEFT);
    const float z = 10.0f;
    // On the plane where y = 0: a*x + c*z + d = 0.
    const float x = -(left.c * z + left.d) / left.a;
    EXPECT_FALSE(frustum.contains_sphere(x, 0, z, 0));
    EXPECT_TRUE(frustum.contains_sphere(x, 0, z, 0.001f));
    // A centre that is not a number is rejected by no plane.
    EXPECT_TRUE(frustum.contains_sphere(std::numeric_limits<float>::quiet_NaN(), 0, z, 0));
}

TEST(ViewFrustum, OrthographicPlanesMeasureWorldDistances) {
    Camera camera;
    Matrix4 ortho;
    // A 10 x 10 box from 0.1 to 50 along +z (the usual left-handed orthographic matrix).
    ortho.set(2.0f / 10, 0, 0, 0, 0, 2.0f / 10, 0, 0, 0, 0, 1.0f / (50 - 0.1f), 0, 0, 0,
              -0.1f / (50 - 0.1f), 1);
    Matrix4 product;
    matrix4_multiply(&product, camera.get_view_matrix(), &ortho);
    ViewFrustum frustum;
    frustum.build_from_matrix(product);
    const FrustumPlane& left = frustum.plane(ViewFrustum::LEFT);
    const FrustumPlane& right = frustum.plane(ViewFrustum::RIGHT);
    EXPECT_NEAR(left.a, -right.a, 1e-6f);              // parallel pair
    EXPECT_NEAR(left.a * 2.0f + left.d, 7.0f, 1e-4f);  // x = 2 is 7 units inside x = -5
    EXPECT_TRUE(frustum.contains_sphere(-5.5f, 0, 10, 0.6f));
    EXPECT_FALSE(frustum.contains_sphere(-5.5f, 0, 10, 0.4f));
}

// A sphere outside the frustum reaches in when its sweep carries it back in;
// one whose sweep runs outward, or along a plane it lies wholly beyond, stays
// out. The camera looks along +z from the origin.
TEST(ViewFrustum, SweptSpheresReachInOnlyWhereTheirSweepRunsBackIn) {
    Camera camera;
    ViewFrustum frustum;
    frustum.build(&camera);
    struct Case {
        float x, y, z, radius;  // the sphere
        float dx, dy, dz;       // the sweep
        bool reaches;
    } cases[] = {
        {0, 0, 10, 1, 0, -1, 0, true},      // inside already
        {0, 0, -5, 1, 0, 0, 1, true},       // behind, swept forward into view
        {0, 0, -5, 1, 0, 0, -1, false},     // behind, swept further back
        {0, 0, -5, 1, 1, 0, 0, false},      // behind, swept along the near plane
        {0, 30, 10, 1, 0, -1, 0, true},     // above the top plane, swept down into view
        {0, 30, 10, 1, 0, 1, 0, false},     // above it, swept up
        {0, 30, 10, 1, 0, -1, 1, true},     // swept down and on: reaches the far part
        {-40, 0, 10, 1, -1, -1, 0, false},  // left of the left plane, swept further left
        {-40, 0, 10, 45, -1, 0, 0, true},   // so wide it reaches in where it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.reaches_sweep(c.x, c.y, c.z, c.radius, c.dx, c.dy, c.dz), c.reaches)
            << c.x << " " << c.y << " " << c.z << " r " << c.radius << " along " << c.dx << " "
            << c.dy << " " << c.dz;
}

}  // namespace
