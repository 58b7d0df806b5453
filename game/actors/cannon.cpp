/*
 * Runs a cannon of four parts addressed by index. init fixes the stand and barrel in place and
 * hinges stand to barrel and barrel to lid. Each update then either keeps the lid joint aligned
 * (locked) or runs the idle cycle, in which a loadable ball near the mouth is drawn in and hinged
 * to the lid while the lid closes. Once the lid has closed, the lid is locked to the barrel, the
 * ball is seated kinematically, and the player aims until firing sets the ball's velocity. The
 * flags seated, ready, ready_done, ball_joint_made, fired and reset_pending carry this order from
 * frame to frame, and drop_ball clears them all.
 */
#include "game/actors/cannon.h"

#include "game/actors/actor_types.h"
#include "game/player.h"
#include "game/player_state.h"
#include "input/input_code.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"
#include "scene/object_parts.h"
#include "scene/query_hit.h"

namespace {

// Both input helpers report nothing when there is no engine, so aiming and firing simply stop.
bool held(std::uint32_t key) {
    return g_engine != nullptr && g_engine->get_key_state(key, INPUT_STATE_HELD, true);
}

std::int32_t axis(std::uint32_t code) {
    std::int32_t value = 0;
    if (g_engine != nullptr) g_engine->get_input_axis(code, &value, true);
    return value;
}

// One step of an aim angle, taken only while the angle is inside the limit,
// so it can end one step beyond it.
void step_angle(float* angle, float step) {
    // Example: with the angle 0.001 below the limit and a step of 0.01, the angle ends 0.009
    // beyond the limit. Further steps outward are refused, while steps back inward are still
    // taken.
    if ((step < 0.0f && *angle > -CANNON_AIM_LIMIT) || (step > 0.0f && *angle < CANNON_AIM_LIMIT))
        *angle += step;
}

}  // namespace

bool cannon_loadable(std::uint32_t type_id) {
    return type_id == ACTOR_MARBLE_BALL || type_id == ACTOR_POWER_BALL ||
           type_id == ACTOR_CANNONBALL_SMALL;
}

// The direction is opposite the barrel's z axis, scaled by the hold offset. Small cannonballs then
// tip 0.28 down and are scaled by 30; every other ball gets 0.05 of lift and is scaled by 20.
Vector3 cannon_shot_velocity(const Vector3& zb, std::uint32_t ball_type) {
    Vector3 v = vector3_mul_scalar(vector3_normalize(zb), -CANNON_HOLD_OFFSET);
    if (ball_type == ACTOR_CANNONBALL_SMALL) {
        v.y -= 0.28f;
        return vector3_mul_scalar(v, 30.0f);
    }
    v.y += 0.05f;
    return vector3_mul_scalar(v, 20.0f);
}

bool Cannon::complete() const { return parts != nullptr && parts->part_count >= CANNON_PART_COUNT; }

void Cannon::init(std::uint32_t phase) {
    if (phase != 1) return;
    PhysicObject* physic = this->physic();
    if (physic == nullptr) return;
    if (!complete()) {
        // Every step addresses the four parts by index; with fewer the cannon
        // would aim at the origin and draw balls in there.
        morvel::trace::error("cannon: set-up has %u parts, needs foot, stand, barrel and lid",
                             parts != nullptr ? parts->part_count : 0u);
        return;
    }
    // The stand may only turn about world y, on its hinge.
    physic->set_frozen_position_x(CANNON_STAND_PART, true);
    physic->set_frozen_position_y(CANNON_STAND_PART, true);
    physic->set_frozen_position_z(CANNON_STAND_PART, true);
    physic->set_frozen_rotation_x(CANNON_STAND_PART, true);
    physic->set_frozen_rotation_z(CANNON_STAND_PART, true);
    physic->create_hinge_world_y(CANNON_STAND_PART);

    // The barrel's position is held fixed, and both hinges use axis (0, 0, 1): stand to barrel at
    // the barrel's position, and barrel to lid at the lid's position.
    physic->set_frozen_position_x(CANNON_BARREL_PART, true);
    physic->set_frozen_position_y(CANNON_BARREL_PART, true);
    physic->set_frozen_position_z(CANNON_BARREL_PART, true);
    const Vector3 z_axis{0.0f, 0.0f, 1.0f};
    const Vector3 barrel = part_position(CANNON_BARREL_PART);
    stand_joint =
        physic->create_hinge_between(CANNON_STAND_PART, CANNON_BARREL_PART, &z_axis, &barrel);
    const Vector3 lid = part_position(CANNON_LID_PART);
    lid_joint = physic->create_hinge_between(CANNON_BARREL_PART, CANNON_LID_PART, &z_axis, &lid);
}

std::uint32_t Cannon::on_message(std::uint32_t message, std::uint32_t) {
    // Words other than the three listed leave behaviour as it was.
    if (message == MSG_LEVEL_START) {
        std::string word;
        read_string("behaviour", &word);
        if (word == "idle")
            behaviour = CANNON_IDLE;
        else if (word == "locked")
            behaviour = CANNON_LOCKED;
        else if (word == "auto_fire")
            behaviour = CANNON_AUTO_FIRE;
    }
    return RESULT_OK;
}

void Cannon::update(float dt) {
    if (!complete() || physic() == nullptr) return;
    if (behaviour == CANNON_LOCKED)
        update_locked();
    else if (behaviour == CANNON_IDLE)
        update_idle(dt);
}

// The mouth is half a unit back from the lid's position along the lid's own z axis.
Vector3 Cannon::cannon_mouth() const {
    const Vector3 lid_z = vector3_normalize(part_axis(CANNON_LID_PART, 2));
    return vector3_sub(part_position(CANNON_LID_PART), vector3_mul_scalar(lid_z, 0.5f));
}

void Cannon::update_locked() {
    const Vector3 stand_x = part_axis(CANNON_STAND_PART, 0);
    physic()->set_joint_vector(&stand_x, lid_joint);
}

void Cannon::update_idle(float dt) {
    // After a small-cannonball shot, idle work waits until the timer passes CANNON_VIEW_SECONDS,
    // then hands the view back to the player.
    if (camera_timer_running) {
        camera_timer += dt;
        if (camera_timer <= CANNON_VIEW_SECONDS) return;
        camera_timer_running = false;
        camera_timer = 0.0f;
        if (Player* player = player_ball()) player->set_cannon_state(CANNON_STATE_FREE);
    }

    PhysicObject* physic = this->physic();
    const Vector3 mouth = cannon_mouth();
    const Vector3 stand_x = part_axis(CANNON_STAND_PART, 0);
    // Both joints are re-aimed along the stand's current x axis every frame.
    physic->set_joint_vector(&stand_x, lid_joint);
    physic->set_joint_vector(&stand_x, stand_joint);

    if (reset_pending) {
        put_parts_back();
        reset_pending = false;
        // Re-aiming a joint fixes it at the bodies' poses of that moment, the
        // turned ones just above; aimed again at the start poses, the hinges
        // hold the parts where they were put instead of yanking them back.
        const Vector3 start_x = part_axis(CANNON_STAND_PART, 0);
        physic->set_joint_vector(&start_x, lid_joint);
        physic->set_joint_vector(&start_x, stand_joint);
    }

    if (look_near_point(mouth, CANNON_TUTORIAL_RADIUS) != 0) {
        if (Player* player = player_ball()) player->show_tutorial_page(TUTORIAL_CANNON);
    }

    // The player's ball changes its parts when it changes its kind; a cannon
    // still holding the old ones would hold a body nobody sees.
    if (seated && ball_went_away()) drop_ball();

    // draw_in returns true only on the frame it seats the ball; until then, idle work ends here.
    if (!seated && !draw_in(mouth, dt)) return;
    if (ball == nullptr || ball->physic == nullptr) return;

    const Vector3 zb = part_axis(CANNON_BARREL_PART, 2);
    const Vector3 fire_direction = vector3_negate(zb);
    const Vector3 lid_up = part_axis(CANNON_LID_PART, 1);
    const float mass = ball->physic->get_mass(0);
    // The push shrinks as the lid tips, because it scales with lid_up.y, and it scales with the
    // ball's mass.
    const float push = mass * CANNON_LID_PUSH * lid_up.y;

    // Holding lasts until the lid's up y no longer exceeds the fire direction's y plus
    // CANNON_LID_CLOSED. Once ready is set, it stays set until fire or drop_ball clears it.
    if (!ready && fire_direction.y + CANNON_LID_CLOSED < lid_up.y) {
        hold(lid_up, push);
        return;
    }
    ready = true;
    run_ready(zb);
}

// For each hit, the callback returns true to move on. Distance to the target, 0.05 above the
// mouth, picks the case: beyond 0.1 the ball is pulled by force, from 0.01 to 0.1 it is stepped
// kinematically by CANNON_EASE_SPEED·dt, from 0.001 to 0.01 it is snapped to the target, and
// within 0.001 it is seated and the loop stops.
bool Cannon::draw_in(const Vector3& mouth, float dt) {
    if (look_near_point(mouth, CANNON_DRAW_RADIUS) == 0) return false;
    const Vector3 target = vector3_add(mouth, Vector3{0.0f, 0.05f, 0.0f});
    for_each_hit([&](const QueryHit& hit) {
        ObjectParts* other = hit.parts;
        if (other == nullptr) return true;
        // ball and ball_type are set by every hit, loadable or not.
        ball = other;
        ball_type = other->owner != nullptr ? other->owner->get_type(hit.part_index) : 0;
        if (!cannon_loadable(ball_type) || other->physic == nullptr) return true;
        const Vector3 at = position_of(other, 0);
        const Vector3 to = vector3_sub(target, at);
        const float dist = vector3_length(to);
        const Vector3 n = vector3_normalize(to);
        if (dist > 0.1f) {
            const Vector3 pull = vector3_mul_scalar(n, CANNON_DRAW_FORCE);
            other->physic->add_force(&pull, 0);
        } else if (dist > 0.01f) {
            other->physic->set_kinematic(0);
            const Vector3 step = vector3_add(at, vector3_mul_scalar(n, CANNON_EASE_SPEED * dt));
            other->physic->move_position(&step, 0);
        } else if (dist > 0.001f) {
            other->physic->set_kinematic(0);
            other->physic->move_position(&target, 0);
        } else {
            seated = true;
            return false;
        }
        return true;
    });
    return seated;
}

// Each frame the ball is pushed down and the lid is pushed along its up axis. The ball-to-lid
// hinge is made only once until fire or drop_ball clears the flag.
void Cannon::hold(const Vector3& lid_up, float push) {
    PhysicObject* physic = this->physic();
    fired = false;
    ball->physic->clear_kinematic(0);
    const Vector3 down{0.0f, -CANNON_BALL_PUSH_DOWN, 0.0f};
    ball->physic->add_force(&down, 0);
    const Vector3 close = vector3_mul_scalar(lid_up, push);
    physic->add_force(&close, CANNON_LID_PART);
    if (!ball_joint_made) {
        const Vector3 lid_z = part_axis(CANNON_LID_PART, 2);
        const Vector3 barrel = part_position(CANNON_BARREL_PART);
        ball_joint = physic->create_hinge_between_at(
            ball->physic->get_body(0), physic->get_body(CANNON_LID_PART), &lid_z, &barrel);
        ball_joint_made = true;
    }
}

// On the first ready frame, the ball hinge is swapped for a barrel-to-lid lock and the player is
// told the cannon is loaded. On later frames, the camera sits 1.2 along the barrel's z from a
// point one unit above the barrel and looks one unit along -z. On every frame the ball is then
// placed on the barrel's -z line, which is the line it is fired along.
void Cannon::run_ready(const Vector3& zb) {
    PhysicObject* physic = this->physic();
    const Vector3 barrel = part_position(CANNON_BARREL_PART);
    Player* player = player_ball();
    if (!ready_done) {
        physic->release_joint(ball_joint);
        ball_joint = 0;
        lock_joint =
            physic->create_hinge_between(CANNON_BARREL_PART, CANNON_LID_PART, &zb, &barrel);
        ready_done = true;
        if (player != nullptr) player->set_cannon_state(CANNON_STATE_LOADED);
    } else if (player != nullptr) {
        const Vector3 c = vector3_add(barrel, Vector3{0.0f, 1.0f, 0.0f});
        player->set_camera_pose(vector3_add(c, vector3_mul_scalar(zb, 1.2f)), vector3_sub(c, zb));
    }

    ball->physic->set_kinematic(0);
    physic->set_kinematic(CANNON_STAND_PART);
    physic->set_kinematic(CANNON_BARREL_PART);
    const Vector3 seat =
        vector3_sub(barrel, vector3_mul_scalar(vector3_normalize(zb), CANNON_HOLD_OFFSET));
    ball->physic->move_position(&seat, 0);

    aim();
    // The stand follows yaw only, while the barrel takes both pitch and yaw.
    const Vector3 barrel_turn{pitch, yaw, 0.0f};
    physic->move_orientation(&barrel_turn, CANNON_BARREL_PART);
    const Vector3 stand_turn{0.0f, yaw, 0.0f};
    physic->move_orientation(&stand_turn, CANNON_STAND_PART);

    // fired is cleared only in hold, so one ball is fired no more than once.
    if (held(CANNON_KEY_FIRE) && !fired) fire(zb);
}

// Mouse deltas and held keys each pass separately through step_angle, so each one checks the limit
// on its own.
void Cannon::aim() {
    const std::int32_t dx = axis(AXIS_MOUSE_X);
    step_angle(&yaw, static_cast<float>(dx) * CANNON_MOUSE_STEP);
    const std::int32_t dy = axis(AXIS_MOUSE_Y);
    step_angle(&pitch, static_cast<float>(dy) * CANNON_MOUSE_STEP);
    if (held(CANNON_KEY_LEFT)) step_angle(&yaw, -CANNON_KEY_STEP);
    if (held(CANNON_KEY_RIGHT)) step_angle(&yaw, CANNON_KEY_STEP);
    if (held(CANNON_KEY_UP)) step_angle(&pitch, -CANNON_KEY_STEP);
    if (held(CANNON_KEY_DOWN)) step_angle(&pitch, CANNON_KEY_STEP);
}

// Frees the kinematic parts and the lock, then clears the cycle so that the next idle update puts
// the parts back. A small cannonball keeps the player's view on the camera timer; any other ball
// frees the player at once.
void Cannon::fire(const Vector3& zb) {
    PhysicObject* physic = this->physic();
    physic->clear_kinematic(CANNON_STAND_PART);
    physic->clear_kinematic(CANNON_BARREL_PART);
    ball->physic->clear_kinematic(0);
    const Vector3 v = cannon_shot_velocity(zb, ball_type);
    ball->physic->set_linear_velocity(&v, 0);
    physic->release_joint(lock_joint);
    lock_joint = 0;

    reset_pending = true;
    ready_done = false;
    seated = false;
    ready = false;
    ball_joint_made = false;
    fired = true;

    if (ball_type == ACTOR_CANNONBALL_SMALL) {
        camera_timer_running = true;
    } else if (Player* player = player_ball()) {
        player->set_cannon_state(CANNON_STATE_FREE);
    }
    play_sound("CANNON_FIRE", false);
}

// Restores at most the four cannon parts, stopping at the first index that is missing from either
// transform list.
void Cannon::put_parts_back() {
    PhysicObject* physic = this->physic();
    for (std::uint32_t i = 0; i < CANNON_PART_COUNT && i < parts->part_count; ++i) {
        if (i >= parts->initial_transforms.size() || i >= parts->world_transforms.size()) break;
        parts->world_transforms[i].assign(parts->initial_transforms[i]);
        physic->reset_body(&parts->initial_transforms[i], i);
    }
}

// The ball counts as gone when there is none, or when it is the player's old parts. An owner that
// is not an Actor, or not the player, still counts as there.
bool Cannon::ball_went_away() const {
    if (ball == nullptr) return true;
    EngineObject* owner = ball->owner;
    auto* actor = dynamic_cast<Actor*>(owner);
    return actor != nullptr && actor->is_player() && actor->parts != ball;
}

// Also sets reset_pending, so that the next idle update puts the parts back. The player's view is
// freed only if the cannon had taken it.
void Cannon::drop_ball() {
    PhysicObject* physic = this->physic();
    if (physic != nullptr) {
        if (ball_joint != 0) physic->release_joint(ball_joint);
        if (lock_joint != 0) physic->release_joint(lock_joint);
        physic->clear_kinematic(CANNON_STAND_PART);
        physic->clear_kinematic(CANNON_BARREL_PART);
    }
    if (seated && ball != nullptr && ball->physic != nullptr) ball->physic->clear_kinematic(0);
    const bool had_view = ready_done || camera_timer_running;
    ball_joint = 0;
    lock_joint = 0;
    ball = nullptr;
    seated = false;
    ready = false;
    ready_done = false;
    ball_joint_made = false;
    fired = false;
    camera_timer_running = false;
    camera_timer = 0.0f;
    reset_pending = true;
    if (had_view) {
        if (Player* player = player_ball()) player->set_cannon_state(CANNON_STATE_FREE);
    }
}

// An incomplete cannon never built its joints, so it is left alone.
void Cannon::reset(std::uint32_t game_over) {
    Actor::reset(game_over);
    if (!complete()) return;
    // Only a cannon that holds something has anything to let go of; an empty
    // one keeps its state as it is.
    if (seated || ball_joint != 0 || lock_joint != 0 || camera_timer_running) drop_ball();
}
