// Level 5's cannon and hover platform in the whole program, as it runs them:
// the packed level's own set-ups, placements and models on the real physics.
// The ball is rolled along the cannon's approach and fired, and set on the
// hover in the lower tier.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/window/window_system.h"
#include "game/actors/cannon.h"
#include "game/actors/hover.h"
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
#include "physic/physic_object.h"
#include "scene/engine_interface.h"
#include "scene/object_parts.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/scripted_input.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t CANNON_ID = 94;
constexpr std::uint16_t HOVER_ID = 96;

class Level5CannonHover : public fixtures::ProgramRun {
protected:
    void SetUp() override { start_program("level5_cannon_hover_run"); }

    // From the main menu into play, as a player clicks start.
    Player* start_playing() {
        frame();  // loads level 5 and opens the main menu
        Player* player = g_target->player;
        if (player == nullptr) return nullptr;
        click_start(player);
        frame(10);
        return player;
    }
    // The ball put at a point with a velocity; it last touched ground there.
    static void put_ball(Player* player, Vector3 at, Vector3 velocity = {}) {
        Matrix4 pose;
        matrix4_translation(&pose, at.x, at.y, at.z);
        player->parts->physic->reset_body(&pose, 0);
        player->parts->physic->set_linear_velocity(&velocity, 0);
        player->parts->physic->set_last_contact_height(0, at.y);
    }
    void fire_the_cannon(Player* player);
    void ride_the_hover(Player* player);
};

// Rolled along the platform behind the start toward the mouth, the ball is
// drawn in, seated and loaded; the shot sends it over the start platform and
// the gap beyond it onto the landing, whose far wall stops it.
void Level5CannonHover::fire_the_cannon(Player* player) {
    auto* cannon = object<Cannon>(CANNON_ID);
    ASSERT_NE(cannon, nullptr);
    ASSERT_EQ(cannon->parts->part_count, CANNON_PART_COUNT);
    EXPECT_EQ(cannon->behaviour, CANNON_IDLE);
    const Vector3 mouth = cannon->cannon_mouth();
    // The barrel hangs level on its trunnions.
    EXPECT_GT(cannon->part_axis(CANNON_BARREL_PART, 2).z, 0.99f);

    for (float speed : {3.0f, 6.0f}) {
        SCOPED_TRACE(speed);
        const std::int16_t lives = player->lives;
        put_ball(player, Vector3{mouth.x + 1.6f, 2.2f, mouth.z}, Vector3{-speed, 0, 0});
        int frames = 0;
        while (frames < 100 && player->cannon_state != CANNON_STATE_LOADED) {
            frame();
            ++frames;
        }
        ASSERT_EQ(player->cannon_state, CANNON_STATE_LOADED) << "not loaded in 5 s";
        frame(5);
        const Vector3 seat = vector3_sub(cannon->part_position(CANNON_BARREL_PART),
                                         Vector3{0.0f, 0.0f, CANNON_HOLD_OFFSET});
        EXPECT_LT(vector3_length(vector3_sub(ball(player), seat)), 0.05f);

        input_->hold(CANNON_KEY_FIRE);
        frame();
        input_->states.clear();
        EXPECT_EQ(player->cannon_state, CANNON_STATE_FREE);
        // Over the start platform, the gap and onto the landing.
        float lowest_on_start = 10.0f;
        for (int i = 0; i < 30; ++i) {
            frame();
            const Vector3 p = ball(player);
            if (p.z < 3.5f && p.z > -4.0f) lowest_on_start = std::min(lowest_on_start, p.y);
        }
        EXPECT_GT(lowest_on_start, 2.1f) << "the ball left the start platform";
        frame(60);
        const Vector3 p = ball(player);
        EXPECT_LT(p.z, -6.7f) << "not on the landing";
        EXPECT_GT(p.z, -16.3f);
        EXPECT_LT(std::fabs(p.x), 5.8f);
        EXPECT_NEAR(p.y, 1.2f, 0.05f) << "the ball rests on the landing's floor";
        EXPECT_EQ(player->lives, lives);
        EXPECT_FALSE(cannon->seated);
        frame(10);  // the parts go back for the next round
    }
}

// The hover stays put while the ball is upstairs; carrying the ball in the
// lower tier it flies its patrol toward the far waypoint.
void Level5CannonHover::ride_the_hover(Player* player) {
    auto* hover = object<Hover>(HOVER_ID);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->behaviour, HOVER_PATROL);
    ASSERT_EQ(hover->path.size(), 2u);
    const Vector3 start = hover->part_position(0);
    const Vector3 far = hover->path[1];
    frame(20);
    EXPECT_EQ(player->in_lower_scene, 0);
    EXPECT_LT(vector3_length(vector3_sub(hover->part_position(0), start)), 1e-3f);

    // It settles and waits at its start, then sets off with the ball aboard.
    put_ball(player, vector3_add(start, Vector3{0.0f, 1.4f, 0.0f}));
    const float away = vector3_length(vector3_sub(start, far));
    float nearest = away;
    float deepest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        frame();
        ASSERT_EQ(player->in_lower_scene, 1) << "the ball left the lower tier at frame " << i;
        const Vector3 h = hover->part_position(0);
        nearest = std::min(nearest, std::hypot(h.x - far.x, h.z - far.z));
        deepest = std::max(deepest, start.y - h.y);
    }
    EXPECT_EQ(hover->target_index, 1u);
    EXPECT_LT(nearest, away - 3.0f) << "the hover did not set off toward its far waypoint";
    EXPECT_LT(deepest, 1.5f) << "the hover sank";
    EXPECT_LT(vector3_length(vector3_sub(ball(player), hover->part_position(0))),
              hover->ride_radius)
        << "the ball fell off";
}

// Both in one run of the program, which keeps the test short.
TEST_F(Level5CannonHover, TheCannonFiresDownTheRoadAndTheHoverPatrolsBelow) {
    Player* player = start_playing();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(g_game_state, GAME_STATE_PLAYING);
    ASSERT_NE(object<Cannon>(CANNON_ID), nullptr);
    ASSERT_NE(object<Hover>(HOVER_ID), nullptr);
    fire_the_cannon(player);
    if (HasFatalFailure()) return;
    ride_the_hover(player);
}

}  // namespace
