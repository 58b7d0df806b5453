#pragma once
// The cannon: a ball that rolls into its mouth is drawn in and seated, the
// hinged lid closes over it, the view goes to the cannon, the player aims with
// the mouse or the arrows and fires with the space bar; the parts then return
// to their start poses for the next ball.
//
// Parts by index: 0 foot, 1 stand, 2 barrel, 3 lid. The barrel fires along
// its -z; the mouth lies half a unit behind the lid's pivot along the lid's z.

#include <cstdint>

#include "game/actors/machine_actor.h"

enum CannonBehaviour : std::uint32_t {
    CANNON_LOCKED = 1,
    CANNON_AUTO_FIRE = 2,
    CANNON_IDLE = 3,
};

constexpr std::uint32_t CANNON_FOOT_PART = 0;
constexpr std::uint32_t CANNON_STAND_PART = 1;
constexpr std::uint32_t CANNON_BARREL_PART = 2;
constexpr std::uint32_t CANNON_LID_PART = 3;
constexpr std::uint32_t CANNON_PART_COUNT = 4;

constexpr float CANNON_TUTORIAL_RADIUS = 0.7f;
constexpr float CANNON_DRAW_RADIUS = 0.35f;
constexpr float CANNON_DRAW_FORCE = 5.0f;
constexpr float CANNON_EASE_SPEED = 0.2f;
constexpr float CANNON_AIM_LIMIT = 22.5f;
constexpr float CANNON_KEY_STEP = 0.5f;
constexpr float CANNON_MOUSE_STEP = 0.01f;
constexpr float CANNON_VIEW_SECONDS = 3.0f;
// The lid closes once its up axis has dropped this far below the line of fire.
constexpr float CANNON_LID_CLOSED = 0.14f;
constexpr float CANNON_LID_PUSH = 120.0f;
constexpr float CANNON_BALL_PUSH_DOWN = 15.0f;
constexpr float CANNON_HOLD_OFFSET = 0.8f;

// DirectInput scan codes of the keys the cannon reads.
constexpr std::uint32_t CANNON_KEY_LEFT = 0xCB;
constexpr std::uint32_t CANNON_KEY_RIGHT = 0xCD;
constexpr std::uint32_t CANNON_KEY_UP = 0xC8;
constexpr std::uint32_t CANNON_KEY_DOWN = 0xD0;
constexpr std::uint32_t CANNON_KEY_FIRE = 0x39;

// Balls that fit the mouth: the marble ball, the power ball, the small cannonball.
bool cannon_loadable(std::uint32_t type_id);

// The velocity a shot gives a ball of this type, with the barrel's z axis zb.
Vector3 cannon_shot_velocity(const Vector3& zb, std::uint32_t ball_type);

class Cannon : public MachineActor {
public:
    void init(std::uint32_t phase) override;
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
    void update(float dt) override;
    // A restart teleports the balls: any hinge or kinematic hold on one would
    // yank it back across the level, so the cannon lets go and starts empty.
    void reset(std::uint32_t game_over) override;

    Vector3 cannon_mouth() const;

    std::uint32_t behaviour = 0;
    bool ready = false;
    bool seated = false;
    bool reset_pending = false;
    bool fired = false;
    bool ball_joint_made = false;
    bool ready_done = false;
    float yaw = 0.0f;
    float pitch = 0.0f;
    ObjectParts* ball = nullptr;
    std::uint32_t ball_type = 0;
    float camera_timer = 0.0f;
    bool camera_timer_running = false;
    std::uint32_t stand_joint = 0;
    std::uint32_t lid_joint = 0;
    std::uint32_t ball_joint = 0;
    std::uint32_t lock_joint = 0;

private:
    bool complete() const;
    void update_locked();
    void update_idle(float dt);
    // False when no ball could be seated this update.
    bool draw_in(const Vector3& mouth, float dt);
    void hold(const Vector3& lid_up, float push);
    void run_ready(const Vector3& zb);
    void aim();
    void fire(const Vector3& zb);
    void put_parts_back();
    // Lets go of the ball: no hinge, nothing kinematic, no view on the cannon.
    void drop_ball();
    bool ball_went_away() const;
};
