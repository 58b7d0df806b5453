// Steering: the push each kind gets from the keys, the mouse and the
// joystick, relative to the camera's heading, and the speed limit.

#include <gtest/gtest.h>

#include <cmath>

#include "player_fixture.h"

namespace player_test {
namespace {

class Steering : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        standard_level();
        make_player();
    }

    // One controller step; answers the torque and force pushed (zero when none).
    void step(float yaw, Vector3* torque, Vector3* force) {
        player_->get_camera()->yaw = yaw;
        body()->torques.clear();
        body()->forces.clear();
        player_->get_controller()->update(FRAME, player_, true);
        *torque = body()->torques.empty() ? Vector3(0, 0, 0) : body()->torques.back();
        *force = body()->forces.empty() ? Vector3(0, 0, 0) : body()->forces.back();
    }
};

void expect_vector(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

TEST_F(Steering, KeysPushAlongTheNearestCompassDirection) {
    const float r = 0.21f / std::sqrt(2.0f);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> keys;
        float yaw;
        Vector3 torque, force;
    } cases[] = {
        {"up", {DIK_UP}, 0.0f, {0.21f, 0, 0}, {0, 0, 0.609f}},
        {"left", {DIK_LEFT}, 0.0f, {0, 0, 0.21f}, {-0.609f, 0, 0}},
        {"left and right", {DIK_LEFT, DIK_RIGHT}, 0.0f, {0, 0, 0}, {0, 0, 0}},
        {"up and left", {DIK_UP, DIK_LEFT}, 0.0f, {r, 0, r}, {-2.9f * r, 0, 2.9f * r}},
        {"yaw 0.3 keeps the world axes", {DIK_UP}, 0.3f, {0.21f, 0, 0}, {0, 0, 0.609f}},
    };
    for (const Case& c : cases) {
        input_->clear();
        for (std::uint32_t k : c.keys) hold(k);
        Vector3 torque, force;
        step(c.yaw, &torque, &force);
        expect_vector(torque, c.torque.x, c.torque.y, c.torque.z, c.what);
        expect_vector(force, c.force.x, c.force.y, c.force.z, c.what);
    }
}

TEST_F(Steering, MouseAndJoystickFollowTheExactHeading) {
    Vector3 torque, force;
    input_->mouse_dy = -5;  // ay = -0.1 with the marble's sensitivity
    hold(DIK_DOWN);         // the keys give way to analog input
    step(0.3f, &torque, &force);
    const Vector3 forward(-std::sin(0.3f), 0, std::cos(0.3f));
    // Shaped: a single axis keeps its value; the force pushes along forward.
    expect_vector(force, 2.9f * 0.1f * forward.x, 0, 2.9f * 0.1f * forward.z, "mouse");

    input_->clear();
    player_->set_ball_kind(BALL_AIR);
    input_->mouse_dy = -5;  // ten times weaker for the air ball
    step(0.0f, &torque, &force);
    expect_vector(force, 0, 0, 0.01f, "air mouse");

    input_->clear();
    input_->joystick_y = -50;  // 0.002 a count for every kind
    step(0.0f, &torque, &force);
    expect_vector(force, 0, 0, 0.1f, "joystick");
}

TEST_F(Steering, FastBallLosesOnlyThePushAlongItsTravel) {
    player_->set_ball_kind(BALL_METAL);
    body()->linear = Vector3(0, 0, 3);
    Vector3 torque, force;
    hold(DIK_UP);
    step(0.0f, &torque, &force);
    expect_vector(force, 0, 0, 0, "with the travel");
    input_->clear();
    hold(DIK_DOWN);
    step(0.0f, &torque, &force);
    expect_vector(force, 0, 0, -2.3f * 1.2f, "against the travel");
}

TEST_F(Steering, ForceFactorCountsForOneStep) {
    hold(DIK_UP);
    Vector3 torque, force;
    player_->force_factor = 1.8f;
    step(0.0f, &torque, &force);
    EXPECT_NEAR(force.z, 0.609f * 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(player_->force_factor, 1.0f);
    step(0.0f, &torque, &force);
    EXPECT_NEAR(force.z, 0.609f, 1e-4f);
}

TEST_F(Steering, NoCameraNoPush) {
    g_repository->set_pointer("Active - Camera", nullptr);
    hold(DIK_UP);
    body()->forces.clear();
    player_->get_controller()->update(FRAME, player_, true);
    EXPECT_TRUE(body()->forces.empty());
    EXPECT_TRUE(body()->torques.empty());
}

}  // namespace
}  // namespace player_test
