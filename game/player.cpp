/*
 * Builds and runs the player ball's setup. Player::init makes the camera controllers and the
 * steering controller, reads the level's spawn points, makes and publishes the camera, and builds
 * all four ball kinds, keeping a physics body only on the one in play. The current ball is
 * whichever ObjectParts `parts` points at. set_ball_kind moves that pointer among the four ball
 * records and carries the fall-check height across the swap. The destructor frees all four balls
 * and hands back to the base only a `parts` that is none of them. Machines and actors change the
 * player through the setters here, and sprites go through the panel fetched in init.
 */
#include "game/player.h"

#include <string>
#include <vector>

#include "game/mesh_subset_tint.h"
#include "game/player_controller.h"
#include "game/target_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "physic/physic_object.h"
#include "scene/camera.h"
#include "scene/camera_controller.h"
#include "scene/engine_interface.h"
#include "scene/mesh_part.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/query_hit.h"

namespace {

// Controller types of the engine and the game.
constexpr std::uint32_t ZOREL_CAMERA = 2;
constexpr std::uint32_t ZOREL_CONTROLLER_CHASE_CAMERA = 3;
constexpr std::uint32_t ZOREL_CONTROLLER_MOUSELOOK_CAMERA = 4;
constexpr std::uint32_t ZOREL_CONTROLLER_FIXED_FOLLOW_CAMERA = 5;
constexpr std::uint32_t ZOREL_CONTROLLER_ISOMETRIC_CAMERA = 6;
constexpr std::uint32_t CONTROLLER_PLAYER = 159;

// Returns nullptr when there is no engine or the engine leaves the out pointer unset, so every
// caller checks the result before use.
CameraController* make_controller(std::uint32_t type_id) {
    CameraController* made = nullptr;
    if (g_engine != nullptr) g_engine->create_controller(type_id, &made);
    return made;
}

// The tint of one material written only when the model has it.
void tint(ObjectParts* parts, float r, float g, float b, float a, std::uint32_t material) {
    if (parts != nullptr) set_subset_colour(parts->mesh, r, g, b, a, 0, material);
}

}  // namespace

// The radius also decides is_ball_kind: any type that falls to the default case gets 0 and so
// counts as no ball, both for the spawn check in init and for the body radius.
float ball_radius(std::uint32_t type_id) {
    switch (type_id) {
        case ACTOR_AIR_BALL:
            return 0.3f;
        case ACTOR_MARBLE_BALL:
            return 0.2f;
        case ACTOR_METAL_BALL:
            return 0.25f;
        case ACTOR_POWER_BALL:
            return 0.2f;
        default:
            return 0.0f;
    }
}

bool is_ball_kind(std::uint32_t type_id) { return ball_radius(type_id) > 0.0f; }

Player::Player() {
    set_player(true);
    // One ball per run: a new ball starts the run's menus and tutorial afresh.
    reset_player_run_state();
}

// Clearing a map of raw pointers frees no spawn point. The level's spawns and fallback_spawn_ are
// not owned through it.
Player::~Player() {
    checkpoints.clear();
    // The first parts record the base made is not one of the balls; give it
    // back so the base frees it, and free the four balls here.
    ObjectParts* own = parts;
    // If `parts` points at one of the balls, `own` is dropped, so that ball is freed once, here,
    // and `parts` is left null.
    for (ObjectParts* ball : {air_parts, marble_parts, metal_parts, power_parts}) {
        if (ball == own) own = nullptr;
        delete ball;
    }
    parts = own;
}

// Any other type gives nullptr. choose_first_ball and set_ball_kind then leave the current ball as
// it is, and the body loop in init skips the type.
ObjectParts* Player::parts_of_kind(std::uint32_t type_id) const {
    switch (type_id) {
        case ACTOR_AIR_BALL:
            return air_parts;
        case ACTOR_MARBLE_BALL:
            return marble_parts;
        case ACTOR_METAL_BALL:
            return metal_parts;
        case ACTOR_POWER_BALL:
            return power_parts;
        default:
            return nullptr;
    }
}

// Any phase but 1 returns at once. The order of the steps matters: init_camera needs
// isometric_controller and current_spawn, which the lines before it set, and the ball loop needs
// first_kind from the spawn point.
void Player::init(std::uint32_t phase) {
    if (phase != 1) return;
    delete query_hit;
    query_hit = new QueryHit();

    chase_controller = make_controller(ZOREL_CONTROLLER_CHASE_CAMERA);
    mouselook_controller = make_controller(ZOREL_CONTROLLER_MOUSELOOK_CAMERA);
    isometric_controller = make_controller(ZOREL_CONTROLLER_ISOMETRIC_CAMERA);
    follow_controller = make_controller(ZOREL_CONTROLLER_FIXED_FOLLOW_CAMERA);
    for (CameraController* c :
         {chase_controller, mouselook_controller, isometric_controller, follow_controller})
        if (c != nullptr) c->set_target(this);
    // dynamic_cast gives nullptr if the engine made something that is not a PlayerController, and
    // the frame step then skips steering.
    controller = dynamic_cast<PlayerController*>(make_controller(CONTROLLER_PLAYER));
    set_owner(controller);

    Matrix4 start;
    matrix4_identity(&start);
    init_spawn_points(&start);
    init_camera();

    // current_spawn is never null here, because init_spawn_points falls back to a spawn point of
    // its own.
    std::uint32_t first_kind = current_spawn->default_ball;
    if (!is_ball_kind(first_kind)) {
        morvel::trace::error(
            "The level's first spawn point names no ball kind (%u); the ball "
            "starts as the marble ball",
            static_cast<unsigned>(first_kind));
        first_kind = ACTOR_MARBLE_BALL;
    }
    // Only the ball in play has a body in the physics scenes; the others are
    // built without one and get theirs when they are swapped in.
    build_ball(ACTOR_AIR_BALL, &air_parts, start);
    build_ball(ACTOR_MARBLE_BALL, &marble_parts, start);
    build_ball(ACTOR_METAL_BALL, &metal_parts, start);
    build_ball(ACTOR_POWER_BALL, &power_parts, start);
    // Releasing every body but first_kind's leaves one ball in the physics scenes. A ball whose
    // build got no physic object is skipped.
    for (std::uint32_t kind :
         {ACTOR_AIR_BALL, ACTOR_MARBLE_BALL, ACTOR_METAL_BALL, ACTOR_POWER_BALL}) {
        ObjectParts* ball = parts_of_kind(kind);
        if (kind != first_kind && ball != nullptr && ball->physic != nullptr)
            ball->physic->release_body(0);
    }
    choose_first_ball(first_kind);
    // The chosen ball's body is reset to the spawn translation. For example, a spawn at (4, 1, -2)
    // places the body there.
    if (parts != nullptr && parts->physic != nullptr) parts->physic->reset_body(&start, 0);

    panel = g_engine != nullptr ? g_engine->get_text_panel() : nullptr;
    add_player_sprites(panel, &sprites, cursor_x, cursor_y);

    // This is false when there is no target or the target reports no finish point, and run_finish
    // then never measures a distance.
    has_finish_point = g_target != nullptr && g_target->get_finish_point(&finish_point);

    if (g_engine != nullptr) {
        // The value starts from the current flag (1 after reset_player_run_state) and is handed to
        // the repository read. Its result becomes the flag, which stays 0 or 1.
        bool tutorial = g_tutorial_enabled != 0;
        g_engine->get_repository_bool("Engine - Tutorial", &tutorial);
        g_tutorial_enabled = tutorial ? 1 : 0;
    }
}

// The first seven spawns, in the target's order, get the yaws of SPAWN_VIEW_YAWS; an eighth keeps
// its own. A later spawn with a repeated checkpoint_id replaces the earlier one in the map. If
// several spawns are flagged first, the last one flagged wins.
void Player::init_spawn_points(Matrix4* start) {
    std::vector<SpawnPoint*> spawns;
    if (g_target != nullptr) g_target->get_spawn_points(&spawns);
    for (std::size_t i = 0; i < spawns.size() && i < std::size(SPAWN_VIEW_YAWS); ++i)
        if (spawns[i] != nullptr) spawns[i]->view_yaw = SPAWN_VIEW_YAWS[i];

    for (SpawnPoint* spawn : spawns) {
        if (spawn == nullptr) continue;
        checkpoints[spawn->checkpoint_id] = spawn;
        if (spawn->first_spawnpoint != 0) first_spawn = current_spawn = spawn;
    }
    if (first_spawn == nullptr) {
        // A level must flag where the ball starts; without one the ball
        // starts at the first spawn point listed, or at the origin.
        SpawnPoint* first = nullptr;
        for (SpawnPoint* spawn : spawns)
            if (spawn != nullptr && first == nullptr) first = spawn;
        if (first == nullptr) {
            fallback_spawn_ = std::make_unique<SpawnPoint>();
            fallback_spawn_->default_ball = ACTOR_MARBLE_BALL;
            first = fallback_spawn_.get();
        }
        morvel::trace::error(
            "The level flags no first spawn point; the ball starts at (%g, %g, %g)",
            double(first->pos.x), double(first->pos.y), double(first->pos.z));
        first_spawn = current_spawn = first;
    }
    // The translation built here is the pose that init gives the four balls and the body reset.
    matrix4_translation(start, current_spawn->pos.x, current_spawn->pos.y, current_spawn->pos.z);
}

// The eye sits 7 above and 5 along +z from the spawn. For example, a spawn at (2, 0, -3) gives an
// eye at (2, 7, 2), looking back at the spawn.
void Player::init_camera() {
    if (g_engine != nullptr) g_engine->create_camera(ZOREL_CAMERA, &camera);
    if (camera == nullptr) {
        morvel::trace::error("The player's camera could not be made");
        return;
    }
    // The camera starts out driven by the isometric controller, and set_cannon_state later moves
    // it between that controller and the follow controller.
    camera->set_owner(isometric_controller);
    const Vector3 p = current_spawn->pos;
    const Vector3 eye(p.x, p.y + 7.0f, p.z + 5.0f);
    if (isometric_controller != nullptr)
        isometric_controller->set_view(&eye, &p, current_spawn->view_yaw);
    camera->set_position(eye.x, eye.y, eye.z, true);
    camera->look_at(p.x, p.y, p.z);
    // g_engine is not null here, since camera is only set by create_camera. Publishing under
    // "Active - Camera" is how PlayerController::update finds the heading it steers by.
    g_engine->set_repository_pointer("Active - Camera", camera);
}

// The slot gets the ball even when the engine or its physics object is missing. Since `new` never
// yields null, the four slots are all set after init.
void Player::build_ball(std::uint32_t type_id, ObjectParts** slot, const Matrix4& start) {
    auto* ball = new ObjectParts();
    ball->set_owner(this);
    if (g_engine != nullptr) g_engine->init_object_by_type(type_id, ball);
    *slot = ball;
    if (ball->physic != nullptr) ball->physic->set_sphere_radius(ball_radius(type_id), 0);
    // The air ball's material 0 is 80% opaque and its material 1 fully opaque. The power ball's
    // material 1 is made fully opaque, and the other two kinds keep the model's colours.
    if (type_id == ACTOR_AIR_BALL) {
        tint(ball, 1.0f, 1.0f, 1.0f, 0.8f, 0);
        tint(ball, 1.0f, 1.0f, 1.0f, 1.0f, 1);
    } else if (type_id == ACTOR_POWER_BALL) {
        tint(ball, 1.0f, 1.0f, 1.0f, 1.0f, 1);
    }
    // Only the first part's transforms are moved to the spawn, and only when both lists hold an
    // entry.
    if (ball->part_count > 0 && !ball->initial_transforms.empty() &&
        !ball->world_transforms.empty()) {
        ball->initial_transforms[0].assign(start);
        ball->world_transforms[0].assign(start);
    }
}

// A type that is no ball kind returns with `parts`, ball_type and setup unchanged.
void Player::choose_first_ball(std::uint32_t type_id) {
    ObjectParts* ball = parts_of_kind(type_id);
    if (ball == nullptr) return;
    // The parts the base made at construction were never built; the balls
    // take over from them.
    if (parts != nullptr && parts != air_parts && parts != marble_parts && parts != metal_parts &&
        parts != power_parts)
        delete parts;
    parts = ball;
    ball_type = type_id;
    if (g_engine != nullptr) {
        ObjectSetup* found = nullptr;
        // The setup is looked up by name, "DEFAULT_SETUP_" followed by the kind's type name. setup
        // is replaced only when the lookup returns RESULT_OK.
        if (g_engine->get_object_setup(
                g_engine->find_type_id("DEFAULT_SETUP_" + g_engine->get_type_name(type_id)),
                &found) == RESULT_OK)
            setup = found;
    }
}

// Every call clears both charges and the glow and inflation, even when the kind does not change.
void Player::set_ball_kind(std::uint32_t new_type) {
    glow = 1.0f;
    colour_r = colour_g = colour_b = 1.0f;
    boost_fired = 0.0f;
    power_charged = false;
    charge_timer = 0.0f;
    inflation = 1.0f;
    air_charged = false;

    if (ball_type == ACTOR_AIR_BALL && air_parts != nullptr) {
        // With inflation just set to 1, material 0 gets alpha 1 - 0.2 * 1.1 = 0.78 and material 1
        // gets alpha 1. This is the air ball's unswollen look, at scale 1.
        tint(air_parts, 1.0f, 1.0f, 1.0f, 1.0f - (inflation - 0.8f) * 1.1f, 0);
        tint(air_parts, 1.0f, 1.0f, 1.0f, 1.0f - (inflation - 1.0f), 1);
        if (air_parts->part_count > 0 && !air_parts->part_scales.empty())
            air_parts->part_scales[0] = inflation;
        if (air_parts->physic != nullptr) air_parts->physic->set_angular_damping(0.1f, 0);
    }
    if (ball_type == ACTOR_POWER_BALL) tint(power_parts, colour_r, colour_g, colour_b, 1.0f, 1);

    inflate_phase = INFLATE_IDLE;
    float height = 0.0f;
    const bool have_body = parts != nullptr && parts->physic != nullptr;
    // The height is read from the old body before the swap, so that it can be written to the new
    // one afterwards.
    if (have_body) height = parts->physic->get_last_contact_height(0);

    ObjectParts* next = parts_of_kind(new_type);
    // When the kind is the same or is not a ball kind, no swap happens, but the resets above have
    // still been done.
    if (next != nullptr && new_type != ball_type) {
        replace_parts(next);
        ball_type = new_type;
        if (parts->physic != nullptr) {
            parts->physic->set_sphere_radius(ball_radius(new_type), 0);
            parts->physic->set_shape_flag_8(true, 0);
        }
    }
    // The fall check carries on from the height the old body last touched.
    if (have_body && parts->physic != nullptr) parts->physic->set_last_contact_height(0, height);
}

// Calls for a kind other than the current ball are ignored. For the air ball, the grow phase
// starts whether `charged` is true or false. For the power ball, the kind is recorded and the
// boost prompt is shown only when charged.
void Player::set_charge(std::uint32_t type, bool charged, std::uint32_t kind) {
    if (type != ball_type) return;
    if (type == ACTOR_AIR_BALL) {
        air_charged = charged;
        charge_timer = 0.0f;
        inflate_phase = INFLATE_GROW;
    } else if (type == ACTOR_POWER_BALL) {
        power_charged = charged;
        charge_timer = 0.0f;
        charge_kind = kind;
        if (charged) show(sprites.press_to_boost, true);
    }
}

// Other state values are stored without changing the camera or the sprites. The frame step steers
// and moves the camera only while the state is FREE.
void Player::set_cannon_state(std::uint32_t state) {
    cannon_state = state;
    if (state == CANNON_STATE_FREE) {
        show(sprites.press_to_fire, false);
        if (camera != nullptr) camera->set_owner(isometric_controller);
    } else if (state == CANNON_STATE_LOADED) {
        show(sprites.press_to_fire, true);
        if (camera != nullptr) camera->set_owner(follow_controller);
        // Loading zeroes both velocities of the current body.
        if (parts != nullptr && parts->physic != nullptr) {
            const Vector3 zero;
            parts->physic->set_angular_velocity(&zero, 0);
            parts->physic->set_linear_velocity(&zero, 0);
        }
    }
}

void Player::set_camera_pose(Vector3 position, Vector3 at) {
    if (camera == nullptr) return;
    camera->set_position(position.x, position.y, position.z, true);
    camera->look_at(at.x, at.y, at.z);
}

// An id with no spawn point leaves the respawn point unchanged.
void Player::set_checkpoint(std::uint32_t checkpoint_id) {
    auto it = checkpoints.find(checkpoint_id);
    if (it != checkpoints.end()) current_spawn = it->second;
}

// Before init, or when there is no panel, this does nothing.
void Player::show(std::uint32_t sprite, bool visible) {
    if (panel != nullptr) panel->set_element_visible(sprite, visible);
}

void Player::show_lives(bool visible) {
    for (std::uint32_t life : sprites.life) show(life, visible);
}
