/*
 * Checks the camera's projection maths and setters, then the camera controllers. The controller
 * tests run on an engine fixture that points the global input at a scripted fake. Each one
 * attaches a controller as the camera's owner, moves an `EngineObject` target and calls
 * `camera.update` with frame times. It then reads the controller's public state: yaw target and
 * smooth yaw, distance, focus and latches. The projection tests need no engine and build a bare
 * `Camera`.
 */
#include "scene/camera.h"

#include <cmath>
#include <cstdlib>

#include "engine_fixture.h"
#include "fake_modules.h"
#include "scene/camera_controllers.h"

namespace {

using fakes::EngineFixture;

// A new camera is perspective and has near 0.1, far 200 and aspect 4:3. Row-major indices 10, 11
// and 14 make z' = z*f/(f-n) - n*f/(f-n) with w = z. For n = 0.1 and f = 200 that is about
// 1.0005*z - 0.10005.
TEST(CameraProjection, NewCameraMatricesMatchTheFormulas) {
    Camera camera;
    EXPECT_EQ(camera.orthographic, 0u);
    EXPECT_EQ(camera.get_projection_matrix(), &camera.perspective_matrix);
    const double fov = 1.256636, n = 0.1, f = 200.0, aspect = 4.0 / 3.0;
    const float* p = camera.perspective_matrix.m;
    EXPECT_FLOAT_EQ(p[0], float(1.0 / std::tan(fov / 2)));
    EXPECT_FLOAT_EQ(p[5], float(1.0 / std::tan(fov / (2 * aspect))));
    EXPECT_FLOAT_EQ(p[10], float(f / (f - n)));
    EXPECT_FLOAT_EQ(p[11], 1.0f);
    EXPECT_FLOAT_EQ(p[14], float(-n * f / (f - n)));
    EXPECT_EQ(p[15], 0.0f);
    // The default orthographic box is 100 units wide and high, so its scale is 2/100 = 0.02.
    const float* o = camera.orthographic_matrix.m;
    EXPECT_FLOAT_EQ(o[0], 0.02f);
    EXPECT_FLOAT_EQ(o[5], 0.02f);
    EXPECT_FLOAT_EQ(o[10], float(1.0 / (f - n)));
    EXPECT_FLOAT_EQ(o[14], float(n / (n - f)));
    EXPECT_FLOAT_EQ(o[15], 1.0f);
    EXPECT_FLOAT_EQ(camera.get_target_distance(), 1.0f);
}

TEST(CameraProjection, SettersRefuseValuesThatBreakTheMatrices) {
    struct Case {
        float near_z, far_z;
        bool taken;
    };
    // Near at zero or below, far below near and far equal to near are each refused. Only (1, 50)
    // is taken.
    const Case cases[] = {
        {0, 100, false}, {10, 5, false}, {5, 5, false}, {-1, 5, false}, {1, 50, true}};
    for (const Case& c : cases) {
        Camera camera;
        camera.set_near_far(c.near_z, c.far_z);
        float n = 0, f = 0;
        camera.get_near_far(&n, &f);
        EXPECT_FLOAT_EQ(n, c.taken ? c.near_z : 0.1f) << c.near_z << "," << c.far_z;
        EXPECT_FLOAT_EQ(f, c.taken ? c.far_z : 200.0f);
        // A refused pair leaves the defaults in place, so f/(f-n) never divides by zero and every
        // element stays finite.
        for (float e : camera.perspective_matrix.m) EXPECT_TRUE(std::isfinite(e));
    }

    Camera camera;
    // Arguments run fov, near, far, aspect. A fov of 4.0 is refused while far and aspect are still
    // taken, and a fov of 0 is refused too.
    camera.set_perspective(4.0f, 1.0f, 50.0f, 2.0f);
    EXPECT_FLOAT_EQ(camera.fov, 1.256636f);
    EXPECT_FLOAT_EQ(camera.aspect, 2.0f);
    EXPECT_FLOAT_EQ(camera.far_distance, 50.0f);
    camera.set_perspective(0.0f, 1.0f, 50.0f, 2.0f);
    EXPECT_FLOAT_EQ(camera.fov, 1.256636f);

    // A width of zero or below falls back to 100 x 100, so the height of 10 is dropped as well.
    // The camera still switches to orthographic.
    for (float width : {0.0f, -1.0f}) {
        camera.set_orthographic(width, 10.0f, 1.0f, 50.0f);
        EXPECT_FLOAT_EQ(camera.ortho_width, 100.0f);
        EXPECT_FLOAT_EQ(camera.ortho_height, 100.0f);
        EXPECT_EQ(camera.orthographic, 1u);
    }
    camera.set_orthographic(15.0f, 10.0f, 1.0f, 50.0f);
    EXPECT_FLOAT_EQ(camera.orthographic_matrix.m[0], 2.0f / 15.0f);
}

TEST(CameraView, LookedAtPointsLieAheadOnTheViewAxis) {
    // A fixed seed keeps the 20 positions reproducible. Each coordinate is (rand()%2000 -
    // 1000)/50, so it lies in [-20, 19.98].
    std::srand(7);
    auto random = [] { return float(std::rand() % 2000 - 1000) / 50.0f; };
    for (int i = 0; i < 20; ++i) {
        Camera camera;
        const Vector3 p(random(), random(), random()), q(random(), random(), random());
        camera.set_position(p.x, p.y, p.z, true);
        camera.look_at(q.x, q.y, q.z);
        const Vector3 seen = vector3_transform_coord(q, camera.get_view_matrix());
        const float distance = vector3_length(vector3_sub(q, p));
        // The tolerance grows with the distance, because float error in the view matrix scales
        // with how far the looked-at point lies.
        EXPECT_NEAR(seen.x, 0.0f, 1e-3f * distance + 1e-4f);
        EXPECT_NEAR(seen.y, 0.0f, 1e-3f * distance + 1e-4f);
        EXPECT_NEAR(seen.z, distance, 1e-3f * distance + 1e-4f);
    }
    // The near plane projects to depth 0 and the far plane to depth 1.
    Camera camera;
    // `vector3_transform_coord` divides by w. Near (z = 0.1) therefore lands on depth 0 and far (z
    // = 200) on depth 1.
    const Matrix4* projection = camera.get_projection_matrix();
    EXPECT_NEAR(vector3_transform_coord({0, 0, 0.1f}, projection).z, 0.0f, 1e-6f);
    EXPECT_NEAR(vector3_transform_coord({0, 0, 200.0f}, projection).z, 1.0f, 1e-6f);
}

// Controllers driven through the engine's queries by scripted input.
class Controllers : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_input = &input;
        // The target gets parts from a null set-up, so it has a position without any object data
        // behind it.
        target.parts->setup_parts(nullptr);
        // The isometric controller owns the camera in every test unless a test hands it to another
        // controller.
        camera.set_owner(static_cast<CameraController*>(&iso));
    }
    void move_target(float x, float y, float z) { target.set_position(x, y, z, true); }
    bool camera_finite() const {
        return std::isfinite(camera.position.x) && std::isfinite(camera.position.y) &&
               std::isfinite(camera.position.z) && std::isfinite(camera.pitch) &&
               std::isfinite(camera.yaw);
    }
    static bool finite(const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    fakes::ScriptedInput input;
    EngineObject target;
    Camera camera;
    IsometricCameraController iso;
};

TEST_F(Controllers, IsometricTurnsOnceThenAgainWhenCaughtUp) {
    iso.set_target(&target);
    const float start = iso.yaw_target;
    // About a quarter turn (pi/4). The first update with A held moves the yaw target down by
    // exactly this step.
    const float step = 0.7853975f;
    input.hold(DIK_A);
    camera.update(0.05f);
    EXPECT_FLOAT_EQ(iso.yaw_target, start - step);
    int turns = 1;
    for (int frame = 0; frame < 200; ++frame) {
        const float before = iso.yaw_target;
        // While A stays held, a new turn may only start once the smoothed yaw is within 0.5 of the
        // current target.
        const bool caught_up = std::fabs(iso.yaw_target - iso.yaw_smooth) < 0.5f;
        camera.update(0.05f);
        if (iso.yaw_target != before) {
            EXPECT_TRUE(caught_up) << frame;
            ++turns;
        }
    }
    EXPECT_GT(turns, 1);
    // Releasing A clears the latch, so the next press counts as a fresh turn.
    input.hold(DIK_A, false);
    camera.update(0.05f);
    EXPECT_EQ(iso.turn_left_latch, 0u);
}

TEST_F(Controllers, IsometricDistanceStaysInItsRange) {
    iso.set_target(&target);
    // Large and small wheel steps in both directions each run for 20 frames. The distance stays
    // clamped to [1.5, 5] throughout.
    for (std::int32_t wheel : {1200, -1200, 120, -120}) {
        input.wheel = wheel;
        for (int i = 0; i < 20; ++i) {
            camera.update(0.05f);
            EXPECT_GE(iso.distance, 1.5f);
            EXPECT_LE(iso.distance, 5.0f);
        }
    }
    input.wheel = 0;
    // Holding W with no wheel pulls the distance in until it rests at the 1.5 minimum.
    input.hold(DIK_W);
    for (int i = 0; i < 40; ++i) camera.update(0.05f);
    EXPECT_FLOAT_EQ(iso.distance, 1.5f);
}

TEST_F(Controllers, IsometricWithoutInputStillFollows) {
    iso.set_target(&target);
    // With input switched off, the held A and the wheel do not change yaw or distance. The focus
    // still follows the target to (3, _, 3).
    camera.input_enabled = false;
    input.hold(DIK_A);
    input.wheel = 1200;
    move_target(3, 0, 3);
    for (int i = 0; i < 200; ++i) camera.update(0.05f);
    EXPECT_FLOAT_EQ(iso.yaw_target, 6.2904f);
    EXPECT_FLOAT_EQ(iso.distance, 5.0f);
    EXPECT_NEAR(iso.focus.x, 3.0f, 0.01f);
    EXPECT_NEAR(iso.focus.z, 3.0f, 0.01f);
}

TEST_F(Controllers, IsometricSurvivesAFarJumpAndALongFrame) {
    iso.set_target(&target);
    for (int i = 0; i < 20; ++i) camera.update(0.05f);
    move_target(50, 0, 0);
    // A 50-unit jump combined with a 0.5 s frame must not overshoot into infinity or NaN. The
    // focus then settles within a unit of the target.
    camera.update(0.5f);
    EXPECT_TRUE(finite(iso.focus));
    EXPECT_TRUE(std::isfinite(iso.distance_smooth));
    EXPECT_TRUE(camera_finite());
    for (int i = 0; i < 200; ++i) camera.update(0.05f);
    EXPECT_TRUE(camera_finite());
    EXPECT_NEAR(iso.focus.x, 50.0f, 1.0f);
    // A far target at a normal frame rate converges too.
    move_target(50, 0, 25);
    for (int i = 0; i < 200; ++i) camera.update(0.05f);
    EXPECT_TRUE(camera_finite());
    EXPECT_NEAR(iso.focus.z, 25.0f, 1.0f);
}

TEST_F(Controllers, IsometricSetViewAimsOnceThenFollowsAgain) {
    iso.set_target(&target);
    move_target(10, 0, 0);
    const Vector3 eye(0, 3, -5), look(0, 1, 0);
    // `set_view` aims the camera once at `look`. The first update consumes `use_view`, and the
    // next update follows the target at x = 10 again.
    iso.set_view(&eye, &look, 0.25f);
    EXPECT_EQ(iso.use_view, 1u);
    camera.update(0.05f);
    EXPECT_EQ(iso.use_view, 0u);
    EXPECT_NEAR(camera.target.x, 0.0f, 1e-5f);
    camera.update(0.05f);
    EXPECT_GT(camera.target.x, 0.0f);
    // Null eye and look only set the yaw. The smoothed and target yaw both jump to the given angle
    // at once.
    iso.set_view(nullptr, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(iso.yaw_smooth, 1.0f);
    EXPECT_FLOAT_EQ(iso.yaw_target, 1.0f);
}

TEST_F(Controllers, ChaseKeepsItsZoomAndReportsAtLeastTwo) {
    ChaseCameraController chase;
    chase.set_target(&target);
    camera.set_owner(static_cast<CameraController*>(&chase));
    camera.set_position(0, 2, -4, true);
    // `zoom_distance` is static and outlives this test, so it is set here and restored to 2 at the
    // end.
    ChaseCameraController::zoom_distance = 2.0f;
    input.hold(DIK_W);
    for (int i = 0; i < 20; ++i) {
        camera.update(0.05f);
        EXPECT_GE(ChaseCameraController::zoom_distance, 1.0f);
        // W zooms in, but the zoom stays at 1 or more and the reported target distance never drops
        // below 2.
        EXPECT_GE(camera.get_target_distance(), 2.0f);
    }
    input.hold(DIK_W, false);
    input.hold(DIK_S);
    for (int i = 0; i < 40; ++i) camera.update(0.05f);
    // S zooms out no further than 8.
    EXPECT_LE(ChaseCameraController::zoom_distance, 8.0f);
    // One long frame with a far target stays finite.
    move_target(100, 0, 100);
    camera.update(0.5f);
    EXPECT_TRUE(camera_finite());
    ChaseCameraController::zoom_distance = 2.0f;
}

TEST_F(Controllers, FixedFollowStaysAndLooksAtTargetPlusOffset) {
    FixedFollowCameraController fixed;
    fixed.set_target(&target);
    const Vector3 offset(0, 1, 0);
    fixed.set_offset(&offset);
    camera.set_owner(static_cast<CameraController*>(&fixed));
    camera.set_position(5, 5, 5, true);
    move_target(1, 2, 3);
    camera.update(0.05f);
    // The fixed controller never moves the camera. It only aims at the target plus the offset, so
    // y = 2 + 1 = 3.
    EXPECT_FLOAT_EQ(camera.position.x, 5.0f);
    EXPECT_FLOAT_EQ(camera.target.y, 3.0f);
    EXPECT_FLOAT_EQ(camera.get_target_distance(), 2.0f);
}

TEST_F(Controllers, MouselookMovesBothPointsAlongTheView) {
    MouselookCameraController free_look;
    camera.set_owner(static_cast<CameraController*>(&free_look));
    camera.set_position(0, 0, 0, true);
    camera.look_at(0, 0, 10);
    input.hold(DIK_W);
    // W held for 0.25 s moves position and target 1 unit along the view, which is 4 units per
    // second. Both points shift together, so the view direction is kept.
    camera.update(0.25f);
    EXPECT_NEAR(camera.position.z, 1.0f, 1e-5f);
    EXPECT_NEAR(camera.target.z, 11.0f, 1e-5f);
}

TEST_F(Controllers, EngineHandsOutOneIsometricController) {
    engine->register_engine_types();
    CameraController* a = nullptr;
    CameraController* b = nullptr;
    // Type 6 is only valid after `register_engine_types`. Both requests return the same isometric
    // controller instance.
    engine->create_controller(6, &a);
    engine->create_controller(6, &b);
    EXPECT_EQ(a, b);
}

}  // namespace
