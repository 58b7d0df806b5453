// Level 5 played end to end in this process with every real module, as the
// program runs it, with a player's keys and mouse: from the main menu into
// play, into the cannon and over the gap, through the checkpoint, onto the
// switch that starts the floor fan, into the air ball, up on the fan and
// over the wall to the finish, through the banner back to the main menu, and
// out by the exit button. Each stage checks what its machine did.

#include <algorithm>

#include "game/actors/cannon.h"
#include "game/actors/floor_fan.h"
#include "game/actors/melter.h"
#include "game/actors/morph.h"
#include "game/actors/switch_actor.h"
#include "tests/player/level5_course.h"

namespace {

using course::Flat;

// Where the course's pieces stand (see the plan in level5.lvl).
constexpr std::uint16_t CANNON = 94;
constexpr std::uint16_t CHECKPOINT = 20;
constexpr std::uint16_t FAN_SWITCH = 23;
constexpr std::uint16_t AIR_MORPH = 24;
constexpr std::uint16_t FLOOR_FAN = 26;
constexpr float LANDING_FLOOR = 1.0f;
constexpr float LEDGE_FLOOR = 2.9f;
constexpr float LEDGE_EDGE_X = 17.5f;

class Level5Playthrough : public course::CourseRun {
protected:
    const char* folder() const override { return "level5_run"; }
};

TEST_F(Level5Playthrough, FromTheMenuThroughEveryStageToTheFinishAndOut) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    Player* p = player();
    EXPECT_EQ(p->ball_type, BALL_MARBLE);
    const std::int16_t lives = p->lives;

    // Stage 1: into the cannon behind the start, rolling along its approach.
    auto* cannon = object<Cannon>(CANNON);
    ASSERT_NE(cannon, nullptr);
    ASSERT_TRUE(drive_to({2.6f, 4.9f}, 0.3f));
    ASSERT_TRUE(drive_to({2.6f, 5.9f}, 0.15f, 200, 1.0f, 0.5f));
    const bool loaded = wait_for(
        [&] {
            if (p->cannon_state == CANNON_STATE_LOADED) return true;
            steer({-0.4f, 5.9f}, 1.5f);  // on past the mouth, toward the stop
            return false;
        },
        200);
    hands_.release_all();
    ASSERT_TRUE(loaded) << "the cannon never took the ball; it is at " << ball().x << ", "
                        << ball().z;
    frame(10);
    EXPECT_TRUE(cannon->ready);
    // Fire: the ball skims the start platform, flies the gap and lands.
    hands_.keys({SDL_SCANCODE_SPACE});
    frame();
    hands_.release_all();
    EXPECT_EQ(p->cannon_state, CANNON_STATE_FREE);
    float fastest = 0.0f, lowest_over_gap = 10.0f;
    for (int i = 0; i < 60; ++i) {
        frame();
        const Vector3 b = ball(), v = velocity();
        fastest = std::max(fastest, std::hypot(v.x, v.z));
        if (b.z < -4.0f && b.z > -6.5f) lowest_over_gap = std::min(lowest_over_gap, b.y);
    }
    EXPECT_GT(fastest, 8.0f) << "the shot is what crosses the gap";
    EXPECT_GT(lowest_over_gap, LANDING_FLOOR + 0.25f) << "the ball dropped into the gap";
    ASSERT_TRUE(wait_for([&] { return std::hypot(velocity().x, velocity().z) < 1.0f; }, 200));
    Vector3 b = ball();
    ASSERT_LT(b.z, -6.7f) << "not on the landing";
    EXPECT_NEAR(b.y, LANDING_FLOOR + 0.2f, 0.05f);
    EXPECT_EQ(p->lives, lives);

    // The checkpoint on the landing: its spawn point becomes the current one.
    auto* checkpoint = object<Melter>(CHECKPOINT);
    ASSERT_NE(checkpoint, nullptr);
    ASSERT_TRUE(drive_to({0.0f, -11.0f}, 0.1f, 400, 1.2f, 0.3f));
    frame(2);
    ASSERT_NE(p->current_spawn, nullptr);
    EXPECT_EQ(p->current_spawn->checkpoint_id, CHECKPOINT);

    // Stage 2: over the bridge onto the switch, which starts the floor fan.
    auto* fan_switch = object<Switch>(FAN_SWITCH);
    auto* floor_fan = object<FloorFan>(FLOOR_FAN);
    ASSERT_NE(fan_switch, nullptr);
    ASSERT_NE(floor_fan, nullptr);
    EXPECT_FALSE(floor_fan->active);
    ASSERT_TRUE(drive_to({4.0f, -13.0f}, 0.4f));
    ASSERT_TRUE(drive_to({9.0f, -13.0f}, 0.4f));
    ASSERT_TRUE(wait_for(
        [&] {
            steer({12.0f, -13.0f}, 0.8f);
            return fan_switch->state;
        },
        300))
        << "the marble never pressed the switch";
    EXPECT_TRUE(floor_fan->active);

    // Stage 3: the morph station makes the air ball.
    auto* morph = object<Morph>(AIR_MORPH);
    ASSERT_NE(morph, nullptr);
    ASSERT_TRUE(wait_for(
        [&] {
            if (p->ball_type == BALL_AIR) return true;
            steer({14.5f, -13.0f}, 0.8f);
            return false;
        },
        300))
        << "the morph station never changed the ball";
    hands_.release_all();
    EXPECT_EQ(p->get_type(0), BALL_AIR);

    // The floor fan lifts the air ball above the wall; pushed on, it lands on
    // the ledge.
    float highest = 0.0f;
    ASSERT_TRUE(wait_for(
        [&] {
            highest = std::max(highest, ball().y);
            if (ball().y > LEDGE_FLOOR + 0.35f) return true;
            steer({16.8f, -13.0f}, 0.8f);
            return false;
        },
        400))
        << "the fan lifted the air ball only to " << highest;
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 at = ball();
            if (at.x > LEDGE_EDGE_X + 0.4f && at.y > LEDGE_FLOOR) return true;
            steer({19.0f, -13.0f}, 1.0f);
            return false;
        },
        300))
        << "the air ball never got onto the ledge";
    EXPECT_EQ(p->lives, lives) << "a life was lost on the way";

    // The finish: the banner for about five seconds, then the main menu with
    // the level reset.
    ASSERT_TRUE(wait_for(
        [&] {
            if (g_finish_reached) return true;
            steer({20.5f, -13.0f}, 0.8f);
            return false;
        },
        400))
        << "never reached the finish; the ball is at " << ball().x << ", " << ball().y << ", "
        << ball().z;
    hands_.release_all();
    int frames = 0;
    while (g_game_state == GAME_STATE_PLAYING && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 95);
    EXPECT_LE(frames, 105);
    EXPECT_EQ(g_game_state, GAME_STATE_MAIN_MENU);
    EXPECT_EQ(p->lives, 3);
    EXPECT_EQ(p->ball_type, BALL_MARBLE);
    b = ball();
    EXPECT_NEAR(b.z, 2.0f, 0.05f);
    frame();

    // The exit button ends the program.
    EXPECT_TRUE(running());
    click(800, 560);
    EXPECT_FALSE(running());
}

}  // namespace
