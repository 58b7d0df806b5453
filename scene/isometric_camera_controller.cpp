#include <cmath>

#include "scene/camera.h"
#include "scene/camera_controllers.h"
#include "scene/controller_input.h"

namespace {

// The controller's own quarter and eighth turns, a little short of pi/2 and pi/4.
constexpr float QUARTER_TURN = std::bit_cast<float>(0x3FC90FD0u);  // 1.570795
constexpr float TURN_STEP = std::bit_cast<float>(0x3F490FD0u);     // 0.7853975
constexpr float MIN_DISTANCE = 1.5f;
constexpr float MAX_DISTANCE = 5.0f;
// A further step is taken while the key stays held once the smoothed yaw has
// nearly caught up.
constexpr float CATCH_UP = 0.5f;

// 0.6 within the limit, rising by 2 per unit beyond it.
float follow_factor(const Vector3& p, const Vector3& q, float limit) {
    if (std::isnan(limit)) return 1.0f;
    const float d = vector3_length(vector3_sub(q, p));
    return d <= limit ? 0.6f : 2.0f * (d - limit) + 0.6f;
}

void turn(bool held, std::uint8_t* latch, float* yaw_target, float yaw_smooth, float step) {
    if (!held) {
        *latch = 0;
        return;
    }
    if (*latch == 0) {
        *latch = 1;
        *yaw_target += step;
    } else if (std::fabs(*yaw_target - yaw_smooth) < CATCH_UP) {
        *yaw_target += step;
    }
}

float cos_f(float a) { return static_cast<float>(std::cos(double(a))); }
float sin_f(float a) { return static_cast<float>(std::sin(double(a))); }

}  // namespace

void IsometricCameraController::update(float dt, Camera* camera, bool enabled) {
    if (camera == nullptr || target == nullptr) return;
    Vector3 t;
    float goal_yaw = 0.0f;
    if (use_view != 0) {
        t = look;
        use_view = 0;
    } else {
        target->get_position(&t.x, &t.y, &t.z);
        goal_yaw = target->yaw + yaw_target;
    }

    float zoom = float(axis_value(AXIS_MOUSE_WHEEL, enabled)) * dt * 0.5f;
    if (key_held(DIK_W, enabled) || key_held(joystick_button(6), enabled)) zoom += 2.0f * dt;
    if (key_held(DIK_S, enabled) || key_held(joystick_button(7), enabled)) zoom -= 4.0f * dt;

    turn(any_held(DIK_A, INPUT_MOUSE_LEFT, joystick_button(4), enabled), &turn_left_latch,
         &yaw_target, yaw_smooth, -TURN_STEP);
    turn(any_held(DIK_D, INPUT_MOUSE_RIGHT, joystick_button(5), enabled), &turn_right_latch,
         &yaw_target, yaw_smooth, TURN_STEP);

    distance = (1.0f - zoom) * distance;
    if (!(distance >= MIN_DISTANCE)) distance = MIN_DISTANCE;
    if (distance > MAX_DISTANCE) distance = MAX_DISTANCE;
    camera->set_target_distance(distance);

    const float a = yaw_smooth + QUARTER_TURN;
    const Vector3 estimate(focus.x - cos_f(a) * distance_smooth, focus.y,
                           focus.z - sin_f(a) * distance_smooth);
    // Past a gain of 1 each step overshoots further than the last: a far target
    // or one long frame would otherwise run the camera off to infinity.
    const float k = capped_gain(follow_factor(estimate, t, distance) * dt);

    focus.add_assign(vector3_mul_scalar(vector3_sub(t, focus), k));
    yaw_smooth += (goal_yaw - yaw_smooth) * capped_gain(4.0f * dt);
    distance_smooth += (distance - distance_smooth) * k;
    height = 0.8f * distance_smooth + focus.y + 0.5f;

    const float b = yaw_smooth + QUARTER_TURN;
    camera->set_position(focus.x - cos_f(b) * distance_smooth, height,
                         focus.z - sin_f(b) * distance_smooth, true);
    look = vector3_lerp(t, look, 0.5f);
    camera->look_at(look.x, look.y, look.z);
}

void IsometricCameraController::set_view(const Vector3* focus_, const Vector3* look_, float yaw) {
    if (focus_ == nullptr && look_ == nullptr) {
        yaw_smooth = yaw_target = yaw;
        return;
    }
    yaw_smooth = 0.0f;
    distance_smooth = 0.0f;
    yaw_target = yaw;
    distance = 5.0f;
    height = 4.0f;
    if (focus_ != nullptr) focus = *focus_;
    turn_left_latch = turn_right_latch = 0;
    if (look_ != nullptr) look = *look_;
    use_view = 1;
}
