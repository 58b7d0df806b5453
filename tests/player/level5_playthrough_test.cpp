// Level 5 played end to end in this process with every real module, as the
// program runs it, but with scripted input and the fixed frame time: from the
// main menu into play, along the road, off its edge and back at the spawn
// point, to the finish, through the banner back to the main menu, and out by
// the exit button.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/window/window_system.h"
#include "game/player.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "kernel/core_interface.h"
#include "kernel/core_services.h"
#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/game_interface.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "kernel/run_mode.h"
#include "kernel/startup.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "scene/camera.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "sound/sound_interface.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/scripted_input.h"

namespace {

namespace fs = std::filesystem;

constexpr float FRAME_TIME = 0.05f;  // the game's locked frame time

// The player's hands: keys and the left button held or released, mouse
// moves, all set by the script before each frame.
using fixtures::ScriptedInput;

class Level5Playthrough : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program("level5_run"); }

    void frame() {
        core_->frame(FRAME_TIME);
        input_->mouse_dx = input_->mouse_dy = 0;
        // A release lasts one frame.
        for (auto it = input_->states.begin(); it != input_->states.end();)
            it = it->second == INPUT_STATE_RELEASED ? input_->states.erase(it) : std::next(it);
    }
    void hold(std::uint32_t code) { input_->states[code] = INPUT_STATE_HELD; }
    void let_go(std::uint32_t code) { input_->states[code] = INPUT_STATE_RELEASED; }
    void move_cursor_to(Player* player, std::int32_t x, std::int32_t y) {
        input_->mouse_dx = x - player->cursor_x;
        input_->mouse_dy = y - player->cursor_y;
    }

    static Vector3 ball(Player* player) {
        Vector3 p(-99, -99, -99);
        get_part_position(player->parts, &p, 0);
        return p;
    }
    static bool running() {
        bool value = false;
        g_repository->get_bool("Engine - Running", &value);
        return value;
    }
    static bool paused() {
        bool value = false;
        g_repository->get_bool("Debug - Pause Physic", &value);
        return value;
    }
    static bool visible(Player* player, std::uint32_t sprite) {
        TextElement* element = player->get_panel()->get_panel()->element_at(sprite);
        return element != nullptr && element->visible;
    }

};

TEST_F(Level5Playthrough, FromTheMenuToTheFinishAndOut) {
    // The first frame loads level 5 and opens the main menu over it.
    frame();
    Player* player = g_target->player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->ball_type, BALL_MARBLE);
    Vector3 p = ball(player);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.4f, 1e-4f);
    EXPECT_NEAR(p.z, 2.0f, 1e-4f);
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    EXPECT_TRUE(paused());
    void* camera = nullptr;
    g_repository->get_pointer("Active - Camera", &camera);
    EXPECT_EQ(camera, static_cast<void*>(player->get_camera()));
    EXPECT_TRUE(visible(player, player->get_sprites().background));
    // Only the ball in play has a body in the scenes.
    for (std::uint32_t kind : {BALL_AIR, BALL_MARBLE, BALL_METAL, BALL_POWER}) {
        ObjectParts* parts = player->parts_of_kind(kind);
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->physic, nullptr);
        PhysicBody* body = parts->physic->get_body(0);
        ASSERT_NE(body, nullptr) << kind;
        EXPECT_EQ(body->primary_actor != nullptr, kind == BALL_MARBLE) << kind;
    }

    // Start: onto the start button, then press. The mouse counts of the
    // frame that starts the game steer the ball, so the cursor moves first.
    move_cursor_to(player, 700, 350);
    frame();
    hold(INPUT_MOUSE_LEFT);
    frame();
    input_->states.clear();
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(player->page_showing && visible(player, g_tutorial_sprite));

    // The ball settles on the first platform.
    for (int i = 0; i < 40; ++i) frame();
    p = ball(player);
    // It rests on the floor's top (2.0) at its radius, where it landed.
    EXPECT_NEAR(p.y, 2.2f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
    // The click on start does not swing the camera: it looks down the road.
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    player->get_camera()->get_rotation(&pitch, &yaw, &roll);
    EXPECT_NEAR(std::fabs(yaw), 3.14f, 0.1f);

    // Up rolls it along the road, away from the camera.
    hold(DIK_UP);
    for (int i = 0; i < 60; ++i) frame();
    input_->states.clear();
    p = ball(player);
    EXPECT_LT(p.z, -2.0f);
    EXPECT_LT(std::fabs(p.x), 0.4f);
    for (int i = 0; i < 20; ++i) frame();  // let it slow down

    // Off the side: a life is lost and the ball is back at the start.
    hold(DIK_LEFT);
    int frames = 0;
    while (player->lives == 3 && frames < 400) {
        frame();
        ++frames;
    }
    input_->states.clear();
    ASSERT_EQ(player->lives, 2) << "the ball never fell";
    EXPECT_FALSE(visible(player, player->get_sprites().life[2]));
    p = ball(player);
    EXPECT_NEAR(p.x, 0.0f, 0.05f);
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(player->lives, 2) << "a respawned ball stays on the platform";

    // A change of kind puts the new body where the old one was, in play.
    const Vector3 before = ball(player);
    player->set_ball_kind(BALL_METAL);
    EXPECT_EQ(player->get_type(0), BALL_METAL);
    p = ball(player);
    EXPECT_NEAR(p.x, before.x, 1e-4f);
    EXPECT_NEAR(p.z, before.z, 1e-4f);
    for (int i = 0; i < 20; ++i) frame();
    p = ball(player);
    EXPECT_NEAR(p.y, 2.25f, 0.06f) << "the metal ball rests on the platform";
    EXPECT_NEAR(p.z, before.z, 0.3f);
    player->set_ball_kind(BALL_MARBLE);
    for (int i = 0; i < 20; ++i) frame();
    p = ball(player);
    EXPECT_NEAR(p.y, 2.2f, 0.06f);
    EXPECT_EQ(player->lives, 2);

    // Along the road to the finish.
    hold(DIK_UP);
    frames = 0;
    while (!g_finish_reached && frames < 600) {
        frame();
        ++frames;
    }
    input_->states.clear();
    ASSERT_TRUE(g_finish_reached) << "stopped at " << ball(player).x << ", " << ball(player).y
                                  << ", " << ball(player).z;
    EXPECT_TRUE(visible(player, player->get_sprites().level_complete));

    // About five seconds of banner, then the main menu with the level reset.
    frames = 0;
    while (g_game_state == GAME_STATE_PLAYING && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 95);
    EXPECT_LE(frames, 105);
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    EXPECT_FALSE(visible(player, player->get_sprites().level_complete));
    EXPECT_EQ(player->lives, 3);
    p = ball(player);
    EXPECT_NEAR(p.z, 2.0f, 0.05f);
    frame();
    EXPECT_TRUE(paused());
    EXPECT_TRUE(visible(player, player->get_sprites().background));

    // The exit button ends the program.
    EXPECT_TRUE(running());
    move_cursor_to(player, 800, 560);
    frame();
    hold(INPUT_MOUSE_LEFT);
    frame();
    EXPECT_FALSE(running());
}

}  // namespace
