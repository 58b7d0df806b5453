#pragma once
// The player ball: one object for the five player types. It holds a complete
// body for each of the four ball kinds and shows one at a time, the level's
// spawn points, the lives, the charges machines give, the camera and its
// controllers, and the sprites of the menus, the HUD and the tutorial.
//
// Its per-frame step (menus, tutorial pages, finish banner, steering) is in
// player_frame.cpp, the tutorial pages in player_tutorial.cpp, falls and
// restarts in player_lives.cpp, the charges' effects in
// ball_charge_effects.cpp.

#include <cstdint>
#include <map>
#include <memory>

#include "game/level/level_records.h"
#include "game/player_sprites.h"
#include "scene/actor.h"
#include "scene/vector3.h"

class Camera;
class CameraController;
class GuiPanel;
class Matrix4;
class ObjectParts;
class PlayerController;

enum ChargeKind : std::uint32_t {
    CHARGE_BOOST = 1,
    CHARGE_JUMP = 2,
    CHARGE_MAGNETIC = 3,
};

enum CannonState : std::uint32_t {
    CANNON_STATE_FREE = 1,
    CANNON_STATE_LOADED = 2,
};

enum TutorialPhase : std::uint32_t {
    TUTORIAL_FADE_IN = 0,
    TUTORIAL_SHOWN = 1,
    TUTORIAL_FADE_OUT = 2,
    TUTORIAL_DONE = 3,
};

enum InflatePhase : std::uint32_t {
    INFLATE_IDLE = 0,
    INFLATE_GROW = 1,
    INFLATE_HOLD = 2,
    INFLATE_SHRINK = 3,
};

// The player object's type and the four ball kinds' types.
constexpr std::uint32_t ACTOR_PLAYER = 27;
constexpr std::uint32_t ACTOR_AIR_BALL = BALL_AIR;
constexpr std::uint32_t ACTOR_MARBLE_BALL = BALL_MARBLE;
constexpr std::uint32_t ACTOR_METAL_BALL = BALL_METAL;
constexpr std::uint32_t ACTOR_POWER_BALL = BALL_POWER;

// View yaws given to the first spawn points of a level, in order (3.1452 is
// the game's own value, a little more than pi).
inline constexpr float SPAWN_VIEW_YAWS[7] = {3.1452f, -1.5726f, -1.5726f, -1.5726f,
                                             1.5726f, 0.0f,     0.0f};

// Sphere radius of a ball kind's body; 0 for a type that is no ball kind.
float ball_radius(std::uint32_t type_id);
bool is_ball_kind(std::uint32_t type_id);

class Player : public Actor {
public:
    Player();
    ~Player() override;

    void update(float dt) override;
    void init(std::uint32_t phase) override;
    // The respawn after a fall: a life, the spawn point, the level's objects.
    void reset(std::uint32_t ignored) override;

    // What the machines and other actors call.
    void set_ball_kind(std::uint32_t type_id);
    void set_charge(std::uint32_t ball_type, bool charged, std::uint32_t kind);
    void set_cannon_state(std::uint32_t state);
    void set_camera_pose(Vector3 position, Vector3 at);
    void set_controls_enabled(bool value) { controls_enabled_ = value; }
    bool controls_enabled() const { return controls_enabled_; }
    bool has_power_charge() const { return power_charged; }
    void show_tutorial_page(std::int32_t page);
    void set_checkpoint(std::uint32_t checkpoint_id);

    // One frame of the charges' effects: the air ball's swelling, the power
    // ball's glow and boost.
    void update_charge_effects(float dt);

    // Back to the level's first spawn point with three lives and the marble
    // ball, the level reset. The finish banner's end places the camera
    // behind the ball; the menu's restart above it.
    void restart_from_first_spawn(bool banner_camera);

    ObjectParts* parts_of_kind(std::uint32_t type_id) const;
    PlayerController* get_controller() const { return controller; }
    Camera* get_camera() const { return camera; }
    GuiPanel* get_panel() const { return panel; }
    const PlayerSprites& get_sprites() const { return sprites; }

    // An actor may raise the next steering step's force; the controller sets
    // it back to 1 after each step.
    float force_factor = 1.0f;
    bool controls_enabled_ = true;
    bool air_charged = false;
    bool power_charged = false;
    float charge_timer = 0.0f;
    std::uint32_t charge_kind = CHARGE_BOOST;
    bool in_menu = false;
    std::int16_t lives = 3;
    std::uint32_t cannon_state = CANNON_STATE_FREE;
    std::uint32_t ball_type = 0;
    ObjectParts* marble_parts = nullptr;
    ObjectParts* air_parts = nullptr;
    ObjectParts* metal_parts = nullptr;
    ObjectParts* power_parts = nullptr;
    CameraController* chase_controller = nullptr;
    CameraController* mouselook_controller = nullptr;
    CameraController* isometric_controller = nullptr;
    CameraController* follow_controller = nullptr;
    PlayerController* controller = nullptr;
    Camera* camera = nullptr;
    PlayerSprites sprites;
    std::int32_t cursor_x = 300;
    std::int32_t cursor_y = 300;
    bool page_showing = true;  // the welcome page is pending from the start
    std::uint32_t page_phase = TUTORIAL_FADE_IN;
    std::int32_t page_number = TUTORIAL_WELCOME;
    float page_alpha = 0.0f;
    Vector3 finish_point;
    bool has_finish_point = false;
    SpawnPoint* first_spawn = nullptr;
    SpawnPoint* current_spawn = nullptr;
    std::map<std::uint32_t, SpawnPoint*> checkpoints;
    GuiPanel* panel = nullptr;
    float glow = 1.0f;
    float colour_r = 1.0f;
    float colour_g = 1.0f;
    float colour_b = 1.0f;
    float boost_fired = 0.0f;
    float inflation = 1.0f;
    std::uint32_t inflate_phase = INFLATE_IDLE;

private:
    void init_spawn_points(Matrix4* start);
    void init_camera();
    void build_ball(std::uint32_t type_id, ObjectParts** slot, const Matrix4& start);
    void choose_first_ball(std::uint32_t type_id);
    // Puts the current ball at the spawn point at rest and all four bodies'
    // fall checks at its height.
    void place_at_spawn(const SpawnPoint* spawn);
    void set_all_contact_heights(float height);
    void place_camera(const SpawnPoint* spawn, float back, bool reset_yaw);
    void show(std::uint32_t sprite, bool visible);
    void show_lives(bool visible);

    // The frame's steps (player_frame.cpp, player_tutorial.cpp).
    void update_cursor();
    void run_main_menu();
    void run_ingame_menu();
    void run_playing(float dt);
    void run_tutorial_page(float dt);
    void run_finish(float dt);
    void close_ingame_menu();
    void console(const char* line);
    bool key(std::uint32_t code, std::uint32_t state) const;
    void set_page_alpha(float alpha);
    void update_air_charge(float dt);
    void update_power_charge(float dt);

    // The click that starts the game is still down when play begins; the
    // camera, which turns on that button, ignores it until it is let go.
    bool start_click_down_ = false;
    // A stand-in spawn point for a level that has none to start from.
    std::unique_ptr<SpawnPoint> fallback_spawn_;
};
