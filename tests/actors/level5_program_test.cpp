// The machines of level 5 in the whole program, as it runs them: real models,
// bodies, particle parts and sounds. The ball is put on each switch and the
// machine it runs is watched.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/window/window_system.h"
#include "game/actors/engine_machine.h"
#include "game/actors/fan.h"
#include "game/actors/floor_fan.h"
#include "game/actors/magnet.h"
#include "game/actors/switch_actor.h"
#include "game/looping_machine_sound.h"
#include "game/player.h"
#include "game/player_state.h"
#include "game/target_interface.h"
#include "kernel/core_interface.h"
#include "kernel/core_services.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/repository.h"
#include "kernel/run_mode.h"
#include "kernel/startup.h"
#include "physic/physic_desc.h"
#include "game/level/level.h"
#include "physic/physic_interface.h"
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"
#include "sound/sound_buffer_interface.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/scripted_input.h"

namespace {

namespace fs = std::filesystem;

class Level5Machines : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program("level5_machines_run"); }

    // The ball put at rest at a point.
    static void put_ball(Player* player, Vector3 at) {
        Matrix4 pose;
        matrix4_translation(&pose, at.x, at.y, at.z);
        player->parts->physic->reset_body(&pose, 0);
    }
    static float spin(EngineObject* fan) {
        Vector3 w;
        fan->parts->physic->get_angular_velocity(&w, 1);
        return vector3_length(w);
    }
};

// Every object of the level is built as placed: a piece whose shapes or model
// cannot be made is logged at load, and a player would meet it missing.
TEST_F(Level5Machines, LoadsWithoutAnError) {
    ::testing::internal::CaptureStderr();
    frame();  // loads level 5 and opens the main menu
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("***!ERROR!***"), std::string::npos) << log;
}

TEST_F(Level5Machines, SwitchesRunTheirMachines) {
    frame();  // loads level 5 and opens the main menu
    Player* player = g_target->player;
    ASSERT_NE(player, nullptr);
    auto* fan = object<Fan>(31);
    ASSERT_NE(fan, nullptr);
    auto* fan_switch = object<Switch>(32);
    auto* floor_fan = object<FloorFan>(33);
    auto* floor_switch = object<Switch>(34);
    ASSERT_NE(fan_switch, nullptr);
    ASSERT_NE(floor_fan, nullptr);
    ASSERT_NE(floor_switch, nullptr);
    ASSERT_NE(object<Magnet>(35), nullptr);
    ASSERT_NE(object<EngineMachine>(37), nullptr);

    // The engines run behind the menu.
    frame();
    ASSERT_NE(g_engine_loop.buffer, nullptr);
    EXPECT_TRUE(g_engine_loop.buffer->is_playing());

    click_start(player);
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    frame(10);
    EXPECT_FALSE(fan->active);
    EXPECT_LT(spin(fan), 0.1f);

    // On the fan's momentary switch: the fan spins up and sounds.
    const Vector3 on_fan_switch = vector3_add(fan_switch->part_position(0), Vector3{0, 0.25f, 0});
    put_ball(player, on_fan_switch);
    frame(30);
    EXPECT_TRUE(fan_switch->state);
    EXPECT_TRUE(fan->active);
    EXPECT_GT(spin(fan), 1.0f);
    ASSERT_NE(g_fan_loop.buffer, nullptr);
    EXPECT_TRUE(g_fan_loop.buffer->is_playing());

    // On the floor fan's toggle switch, then over the floor fan: it holds the ball up.
    put_ball(player, vector3_add(floor_switch->part_position(0), Vector3{0, 0.25f, 0}));
    frame(20);
    EXPECT_TRUE(floor_switch->state);
    EXPECT_TRUE(floor_fan->active);
    // The ball left the momentary switch at once, before its button rose with
    // something near: it stays on until something comes near again.
    EXPECT_TRUE(fan_switch->state);
    frame(20);  // the propeller spins up
    const Vector3 base = floor_fan->part_position(0);
    put_ball(player, vector3_add(base, Vector3{0, 1.0f, 0}));
    float low = 10.0f;
    for (int i = 0; i < 40; ++i) {
        frame();
        low = std::min(low, ball(player).y - base.y);
    }
    EXPECT_GT(low, 0.3f) << "the ball floats above the floor fan";

    // The metal ball on the magnet's toggle switch: the magnet pulls it in,
    // holds it and, after three seconds, the ball is lost.
    auto* magnet = object<Magnet>(35);
    auto* magnet_switch = object<Switch>(36);
    ASSERT_NE(magnet_switch, nullptr);
    player->set_ball_kind(BALL_METAL);
    frame();
    const std::int16_t lives = player->lives;
    put_ball(player, vector3_add(magnet_switch->part_position(0), Vector3{0, 0.3f, 0}));
    frame(10);  // the heavy ball bounces on the button before the press counts
    EXPECT_TRUE(magnet->active);
    ASSERT_NE(g_magnet_loop.buffer, nullptr);
    EXPECT_TRUE(g_magnet_loop.buffer->is_playing());
    float nearest = 10.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        nearest =
            std::min(nearest, vector3_length(vector3_sub(ball(player), magnet->part_position(0))));
    }
    EXPECT_LT(nearest, 1.2f) << "drawn to the magnet's head";
    for (int i = 0; i < 100 && player->lives == lives; ++i) frame();
    EXPECT_EQ(player->lives, lives - 1);
}

// The level settles as play starts: with the ball at rest at its spawn point,
// the loose pieces, ropes and sails of the simulated scene are asleep within
// five seconds. A piece placed inside scenery, or a sail that trembles on,
// keeps its bodies awake, and the first seconds of play pay for their physics
// in every frame.
class Level5AtRest : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program("level5_rest_run", true, false); }
};

// The bodies of a level object that move on their own, ropes by their
// segments and cloths by their elements.
template <class Visit>
void each_dynamic_body(PhysicBody* body, Visit&& visit) {
    if (body == nullptr) return;
    if (auto* cloth = dynamic_cast<PhysicClothBody*>(body)) {
        for (auto& element : cloth->elements) each_dynamic_body(element.get(), visit);
        return;
    }
    if (body->segment_count() > 0) {
        for (std::uint32_t i = 0; i < body->segment_count(); ++i)
            each_dynamic_body(body->segment(i), visit);
        return;
    }
    if (body->primary_actor != nullptr && body->primary_actor->is_dynamic())
        visit(*body->primary_actor);
}

TEST_F(Level5AtRest, LooseBodiesFallAsleep) {
    frame();  // loads level 5 and opens the main menu
    Player* player = g_target->player;
    ASSERT_NE(player, nullptr);
    click_start(player);
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    frame(100);  // five seconds without a touch

    ASSERT_NE(g_physic, nullptr);
    const physics::Scene* simulated =
        g_physic->is_upper_active() ? g_physic->upper_scene : g_physic->lower_scene;
    ASSERT_NE(simulated, nullptr);
    int bodies = 0, awake = 0;
    std::string awake_at;
    ASSERT_NE(g_target->level, nullptr);
    const ObjectList* list = g_target->level->get_object_list();
    ASSERT_NE(list, nullptr);
    for (std::uint32_t n = 0; n < list->count; ++n) {
        auto* object = static_cast<Actor*>(list->objects[n]);
        if (object == nullptr || object->parts == nullptr || object->parts == player->parts ||
            object->parts->physic == nullptr)
            continue;
        for (std::uint32_t i = 0; i < object->parts->part_count; ++i)
            each_dynamic_body(object->parts->physic->get_body(i), [&](physics::Actor& actor) {
                if (actor.scene() != simulated) return;
                ++bodies;
                if (actor.is_sleeping()) return;
                ++awake;
                awake_at += " " + std::to_string(object->get_object_id());
            });
    }
    ASSERT_GT(bodies, 100) << "level 5's moving pieces were not found";
    // Switches keep their buttons awake, and a machine may turn by itself.
    EXPECT_LE(awake, 10) << awake << " of " << bodies << " bodies awake, of objects" << awake_at;
}

}  // namespace
