/*
 * Gives each test a fresh kernel with the game modules bound to the globals, FakeInput as the
 * input interface and FakeFactory as both resource factories, then hands the target an empty
 * Level. Tests add spawn points before make_player, since the player is initialised from the level
 * it finds. frame steps the player and then drops one-frame input, so a release or mouse move
 * counts for one update only. The other helpers read sprites, bodies and positions through the
 * player's current parts.
 */
#pragma once
// A Kernel with the Repository, the real engine and game module, scripted
// input, and fake bodies and meshes; a hand-made level with two spawn points
// and a finish; and the ball made and initialised as the game makes it.

#include <gtest/gtest.h>

#include "game/level/level.h"
#include "game/player.h"
#include "game/player_controller.h"
#include "game/target_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "player_fakes.h"
#include "scene/camera.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "tests/fixtures/game_kernel.h"

namespace player_test {

constexpr float FRAME = 0.05f;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unbinding first drops globals left by an earlier test; the input interface is registered
        // before bind_interfaces so that g_input is the FakeInput cast below.
        unbind_interfaces();
        kernel_ = new Kernel();
        fixtures::register_game_modules(kernel_);
        kernel_->register_interface("InputInterface", new ObjectFactory<FakeInput>(), true);
        bind_interfaces(kernel_);
        g_repository->add_default_variables(nullptr);
        g_repository->set_bool("Engine - Tutorial", true);
        g_engine->init(kernel_);
        // Both slots get FakeFactory, so every body is a FakeBody, as body() relies on.
        g_engine->set_resource_factories(&factory_, &factory_);
        g_target->start(0);
        g_engine->register_engine_types();
        input_ = static_cast<FakeInput*>(g_input);
        // What a level's configuration gives the balls' default set-ups.
        for (const char* name :
             {"ACTOR_AIR_BALL", "ACTOR_MARBLE_BALL", "ACTOR_METAL_BALL", "ACTOR_POWER_BALL"}) {
            ObjectSetup* setup = nullptr;
            g_engine->get_object_setup(g_engine->find_type_id(std::string("DEFAULT_SETUP_") + name),
                                       &setup);
            ASSERT_NE(setup, nullptr) << name;
            setup->type_name = name;
            // Each default setup gets the type's name and a mesh file named after it, such as
            // ACTOR_AIR_BALL.x.
            setup->mesh_file = std::string(name) + ".x";
        }

        level_ = new Level();
        g_target->level = level_;
    }

    void TearDown() override {
        // The target's pointer to the player is cleared before the kernel goes; the fixture
        // deletes the player itself.
        if (g_target != nullptr) g_target->player = nullptr;
        delete kernel_;
        unbind_interfaces();
        delete player_;
        player_ = nullptr;
    }

    // Returns the new point so tests can compare it with current_spawn.
    SpawnPoint* add_spawn(Vector3 pos, bool first, std::uint32_t checkpoint, std::uint32_t ball,
                          std::vector<std::uint32_t> allowed) {
        auto* spawn = new SpawnPoint();
        spawn->pos = pos;
        spawn->first_spawnpoint = first ? 1 : 0;
        spawn->checkpoint_id = checkpoint;
        spawn->default_ball = ball;
        spawn->allowed_balls = std::move(allowed);
        level_->add_spawn_point(spawn);
        return spawn;
    }

    // The level most tests use: a start, a checkpoint further on, a finish.
    void standard_level() {
        add_spawn({0, 2, 0}, true, 0, BALL_MARBLE, {BALL_MARBLE, BALL_METAL});
        add_spawn({5, 2, 0}, false, 20, BALL_MARBLE, {BALL_MARBLE, BALL_AIR});
        level_->set_finish_point(0, 2, -10);
    }

    void make_player() {
        player_ = new Player();
        g_target->player = player_;
        player_->init(1);
    }

    // One frame of the ball with the input as set; one-frame states (a
    // release) and mouse moves are gone afterwards.
    void frame(float dt = FRAME) {
        player_->update(dt);
        // Any state not held, such as a release, is erased after the update, so a
        // release(DIK_RETURN) is seen by the next frame only.
        for (auto it = input_->states.begin(); it != input_->states.end();)
            it = (it->second & INPUT_STATE_HELD) ? std::next(it) : input_->states.erase(it);
        input_->mouse_dx = input_->mouse_dy = 0;
    }

    void move_cursor_to(std::int32_t x, std::int32_t y) {
        // Deltas are relative to the player's cursor and are zeroed by frame, so they count for
        // one frame.
        input_->mouse_dx = x - player_->cursor_x;
        input_->mouse_dy = y - player_->cursor_y;
    }

    void hold(std::uint32_t code) { input_->states[code] = INPUT_STATE_HELD; }
    void release(std::uint32_t code) { input_->states[code] = INPUT_STATE_RELEASED; }

    bool visible(std::uint32_t sprite) const {
        // A handle with no element reads as hidden, and its alpha as 0.
        TextElement* element = player_->get_panel()->get_panel()->element_at(sprite);
        return element != nullptr && element->visible;
    }
    std::uint8_t alpha(std::uint32_t sprite) const {
        TextElement* element = player_->get_panel()->get_panel()->element_at(sprite);
        return element != nullptr ? element->alpha : 0;
    }

    static bool repository_bool(const char* name) {
        bool value = false;
        g_repository->get_bool(name, &value);
        return value;
    }

    FakeBody* body() const { return static_cast<FakeBody*>(player_->parts->physic); }
    FakeBody* body_of(std::uint32_t kind) const {
        return static_cast<FakeBody*>(player_->parts_of_kind(kind)->physic);
    }
    Vector3 ball_position() const {
        // Starts at -99 so a position left unfilled stands out.
        Vector3 p(-99, -99, -99);
        get_part_position(player_->parts, &p, 0);
        return p;
    }
    void place_ball(Vector3 p) {
        // Only the part's world transform is written; the fake body's pose is left as it was.
        matrix4_translation(&player_->parts->world_transforms[0], p.x, p.y, p.z);
    }

    // From the main menu into play, the tutorial's welcome page closed.
    void start_playing() {
        // The left button is held one frame and then removed rather than released; Return is then
        // released, and up to 40 frames wait for the page to close.
        move_cursor_to(700, 400);
        hold(INPUT_MOUSE_LEFT);
        frame();
        input_->states.erase(INPUT_MOUSE_LEFT);
        release(DIK_RETURN);
        frame();
        for (int i = 0; i < 40 && player_->page_showing; ++i) frame();
    }

    Kernel* kernel_ = nullptr;
    FakeFactory factory_;
    FakeInput* input_ = nullptr;
    Level* level_ = nullptr;
    Player* player_ = nullptr;
};

}  // namespace player_test
