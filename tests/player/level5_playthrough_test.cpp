// Level 5 played end to end in this process with every real module, as the
// program runs it, with a player's keys and mouse: from the main menu into
// play, into the cannon and over the gap, through the checkpoint, onto the
// switch that starts the floor fan, into the air ball, up on the fan and over
// the wall; pumped up at the pump and over the rails; into the steel ball,
// which the magnet draws over a gap; over two balance boards, down the slopes
// and drops into the lower tier; into the power ball, onto the hover across
// the chasm, charged at the generator and boosted up the ramp out of the
// tier to the finish; through the banner back to the main menu, and out by
// the exit button. Each stage checks what its machine did.

#include <algorithm>

#include "game/actors/balance.h"
#include "game/actors/cannon.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/floor_fan.h"
#include "game/actors/generator.h"
#include "game/actors/hover.h"
#include "game/actors/magnet.h"
#include "game/actors/melter.h"
#include "game/actors/morph.h"
#include "game/actors/pump.h"
#include "game/actors/rope.h"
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
constexpr std::uint16_t PUMP = 102;
constexpr std::uint16_t PUMP_CHECKPOINT = 101;
constexpr std::uint16_t MAGNET_CHECKPOINT = 105;
constexpr std::uint16_t STEEL_MORPH = 106;
constexpr std::uint16_t MAGNET = 108;
constexpr std::uint16_t MAGNET_SWITCH = 109;
constexpr std::uint16_t ISLAND_CHECKPOINT = 110;
constexpr std::uint16_t FIRST_BOARD = 111;
constexpr std::uint16_t SECOND_BOARD = 113;
constexpr std::uint16_t SAIL = 141;
constexpr std::uint16_t STAYS[2] = {147, 149};
constexpr std::uint16_t TIER_CHECKPOINT = 201;
constexpr std::uint16_t POWER_MORPH = 202;
constexpr std::uint16_t HOVER = 203;
constexpr std::uint16_t GENERATOR = 206;
constexpr float LANDING_FLOOR = 1.0f;
constexpr float LEDGE_FLOOR = 2.9f;
constexpr float LEDGE_EDGE_X = 17.5f;
constexpr float RAILS_FROM_X = 29.5f;  // the gap the rails span, at floor 2.9
constexpr float RAILS_TO_X = 31.5f;
constexpr float MAGNET_GAP_FROM_X = 39.5f;
constexpr float MAGNET_GAP_TO_X = 40.5f;
constexpr float TIER_FLOOR = -10.5f;
constexpr float TERRACE_FLOOR = -8.5f;

class Level5Playthrough : public course::CourseRun {
protected:
    const char* folder() const override { return "level5_run"; }

    // Rolls onto a checkpoint's cup and checks that its spawn point is now
    // the one the ball comes back to.
    void reach_checkpoint(std::uint16_t id, Flat at) {
        ASSERT_NE(object<Melter>(id), nullptr);
        ASSERT_TRUE(drive_to(at, 0.1f, 400, 1.2f, 0.3f)) << "never reached checkpoint " << id;
        frame(2);
        ASSERT_NE(player()->current_spawn, nullptr);
        EXPECT_EQ(player()->current_spawn->checkpoint_id, id);
    }
    // Steers onto a morph station until the ball has become `kind`.
    void morph_into(std::uint16_t station, Flat at, std::uint32_t kind) {
        ASSERT_NE(object<Morph>(station), nullptr);
        ASSERT_TRUE(wait_for(
            [&] {
                if (player()->ball_type == kind) return true;
                steer(at, 0.8f);
                return false;
            },
            300))
            << "morph station " << station << " never changed the ball";
        hands_.release_all();
        EXPECT_EQ(player()->get_type(0), kind);
    }
    // Tilt of a balance board along its length (its forward axis's height).
    static float tilt(Balance* balance) { return balance->part_axis(1, 2).y; }
    // Crosses a balance board southward, with a run-up: the end resting on
    // the ground is a small step up. Gives its tilt at rest and the steepest
    // the other way.
    void cross_board(Balance* balance, float far_z, float* before, float* after) {
        *before = tilt(balance);
        *after = *before;
        ASSERT_TRUE(wait_for(
            [&] {
                if (ball().z > far_z) return true;
                const float t = tilt(balance);
                *after = std::max(*after, t);
                steer({42.5f, far_z + 3.0f}, ball().z < far_z - 5.2f ? 1.6f : 0.8f);
                return false;
            },
            300))
            << "stuck on the balance board at " << ball().z;
    }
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
    ASSERT_NO_FATAL_FAILURE(reach_checkpoint(CHECKPOINT, {0.0f, -11.0f}));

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
    ASSERT_NO_FATAL_FAILURE(morph_into(AIR_MORPH, {14.5f, -13.0f}, BALL_AIR));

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

    // Stage 6, the pump: the air ball seated on its nozzle is pumped up, and
    // only so is it wide enough to ride the rails over the next gap.
    ASSERT_NO_FATAL_FAILURE(reach_checkpoint(PUMP_CHECKPOINT, {23.0f, -13.0f}));
    auto* pump = object<Pump>(PUMP);
    ASSERT_NE(pump, nullptr);
    EXPECT_FALSE(p->air_charged);
    ASSERT_TRUE(wait_for(
        [&] {
            if (pump->state == PUMP_PUMPING) return true;
            steer({26.8f, -13.0f}, 0.5f);
            return false;
        },
        300))
        << "the pump never seated the air ball";
    hands_.release_all();
    EXPECT_TRUE(p->air_charged);
    ASSERT_TRUE(wait_for([&] { return pump->state == PUMP_RELEASING; }, 60));
    float narrowest = 10.0f, lowest_on_rails = 10.0f;
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 at = ball();
            if (at.x > RAILS_FROM_X && at.x < RAILS_TO_X) {
                narrowest = std::min(narrowest, p->inflation);
                lowest_on_rails = std::min(lowest_on_rails, at.y);
            }
            if (at.x > RAILS_TO_X + 0.8f) return true;
            steer({33.0f, -13.0f}, 1.5f);
            return false;
        },
        300))
        << "the air ball never crossed the rails; it is at " << ball().x << ", " << ball().y;
    EXPECT_GT(narrowest, 1.2f) << "the ball crossed the rails without being pumped up";
    EXPECT_GT(lowest_on_rails, LEDGE_FLOOR) << "the ball dropped between the rails";
    EXPECT_EQ(p->lives, lives);

    // Stage 5, the steel ball and the magnet: once steel, the ball is drawn
    // over the gap by the magnet, onto the switch that turns the magnet off.
    ASSERT_NO_FATAL_FAILURE(reach_checkpoint(MAGNET_CHECKPOINT, {32.88f, -13.0f}));
    auto* magnet = object<Magnet>(MAGNET);
    auto* magnet_switch = object<Switch>(MAGNET_SWITCH);
    ASSERT_NE(magnet, nullptr);
    ASSERT_NE(magnet_switch, nullptr);
    EXPECT_TRUE(magnet->active);
    ASSERT_NO_FATAL_FAILURE(morph_into(STEEL_MORPH, {36.68f, -13.0f}, BALL_METAL));
    float fastest_over_gap = 0.0f;
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 at = ball();
            if (at.x > MAGNET_GAP_FROM_X && at.x < MAGNET_GAP_TO_X)
                fastest_over_gap = std::max(fastest_over_gap, velocity().x);
            return !magnet->active && at.x > MAGNET_GAP_TO_X;
        },
        200))
        << "the magnet never drew the steel ball over; it is at " << ball().x;
    EXPECT_GT(fastest_over_gap, 3.0f) << "the magnet is what pulls the ball over";
    EXPECT_EQ(p->ball_type, BALL_METAL);
    EXPECT_FALSE(magnet_switch->state);
    EXPECT_NEAR(ball().y, LEDGE_FLOOR + 0.25f, 0.05f);
    EXPECT_EQ(p->lives, lives);

    // Stage 7, the crossing on moving pieces: two balance boards over a
    // chasm, each tipping under the steel ball as it passes its hinge.
    auto* first_board = object<Balance>(FIRST_BOARD);
    auto* second_board = object<Balance>(SECOND_BOARD);
    ASSERT_NE(first_board, nullptr);
    ASSERT_NE(second_board, nullptr);
    ASSERT_TRUE(drive_to({40.9f, -14.2f}, 0.3f));  // off the switch, round the magnet
    ASSERT_TRUE(drive_to({42.5f, -14.2f}, 0.2f, 200, 1.0f, 0.3f));
    float rest = 0.0f, tipped = 0.0f;
    ASSERT_NO_FATAL_FAILURE(cross_board(first_board, -6.4f, &rest, &tipped));
    EXPECT_LT(rest, -0.1f);
    EXPECT_GT(tipped, 0.1f) << "the first board never tipped";
    ASSERT_NO_FATAL_FAILURE(reach_checkpoint(ISLAND_CHECKPOINT, {42.5f, -4.8f}));
    // The island's mast carries its sail under the yard and is stayed by two
    // ropes, all hanging well above the ball's way.
    auto* sail = object<ClothSail>(SAIL);
    ASSERT_NE(sail, nullptr);
    EXPECT_GT(sail->parts->part_count, 1u);
    for (std::uint32_t i = 0; i < sail->parts->part_count; ++i)
        EXPECT_GT(sail->part_position(i).y, ball().y + 1.0f) << "the sail sagged onto the road";
    for (std::uint16_t id : STAYS) {
        auto* stay = object<Rope>(id);
        ASSERT_NE(stay, nullptr);
        EXPECT_GT(stay->parts->part_count, 1u);
        for (std::uint32_t i = 0; i < stay->parts->part_count; ++i)
            EXPECT_GT(stay->part_position(i).y, ball().y + 0.5f) << "a stay hangs onto the road";
    }
    ASSERT_NO_FATAL_FAILURE(cross_board(second_board, 1.8f, &rest, &tipped));
    EXPECT_GT(tipped, 0.1f) << "the second board never tipped";
    EXPECT_EQ(p->lives, lives);

    // Stage 8, the road down: two slopes, each running through a pipe laid
    // along it, and two drops to the lower tier. Inside a pipe the ball rolls
    // on its bottom, 0.09 under its axis across the slope (0.1 straight down).
    constexpr float SLOPE = 0.48773f;  // tan 26 degrees
    struct Tube {
        float centre_z, axis_y;
        int samples = 0;
        float worst = 0.0f;
    } tubes[] = {{10.549f, 1.2546f}, {20.549f, -0.6967f}};
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 at = ball();
            for (Tube& tube : tubes) {
                if (std::fabs(at.z - tube.centre_z) > 0.7f) continue;
                const float on_bottom = tube.axis_y - 0.1f - SLOPE * (at.z - tube.centre_z);
                tube.worst = std::max(tube.worst, std::fabs(at.y - on_bottom));
                ++tube.samples;
            }
            if (at.y < -6.5f) return true;
            steer({42.5f, 30.5f}, 1.2f);
            return false;
        },
        800))
        << "never got down the slopes; the ball is at " << ball().z << ", " << ball().y;
    for (const Tube& tube : tubes) {
        EXPECT_GT(tube.samples, 0) << "never in the pipe at " << tube.centre_z;
        EXPECT_LT(tube.worst, 0.05f) << "not through the pipe at " << tube.centre_z;
    }
    EXPECT_EQ(p->in_lower_scene, 0);
    ASSERT_TRUE(wait_for(
        [&] {
            if (p->in_lower_scene != 0 && ball().y < TIER_FLOOR + 0.5f) return true;
            steer({38.18f, 31.4f}, 1.0f);
            return false;
        },
        300))
        << "never dropped into the lower tier";
    EXPECT_EQ(p->lives, lives);

    // Stage 4, the hover: the power ball rides it across the chasm of the
    // lower tier, which only runs while the ball is down there.
    ASSERT_NO_FATAL_FAILURE(reach_checkpoint(TIER_CHECKPOINT, {38.18f, 31.4f}));
    ASSERT_NO_FATAL_FAILURE(morph_into(POWER_MORPH, {35.18f, 31.4f}, BALL_POWER));
    auto* hover = object<Hover>(HOVER);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->behaviour, HOVER_PATROL);
    ASSERT_TRUE(drive_to({33.4f, 31.4f}, 0.2f, 200, 1.0f, 0.3f));
    ASSERT_TRUE(wait_for(
        [&] {
            return hover->target_index == 0 && hover->end_wait > 0.1f && hover->end_wait < 1.0f;
        },
        600))
        << "the hover never came back to the near side";
    float farthest_ridden = ball().x;
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 h = hover->part_position(0);
            if (ball().y > TIER_FLOOR) farthest_ridden = std::min(farthest_ridden, ball().x);
            if (hover->target_index == 1 && hover->end_wait > 0.3f) return true;
            steer({h.x, h.z}, 0.8f);
            return false;
        },
        400))
        << "the ball fell off the hover; it is at " << ball().x << ", " << ball().y;
    EXPECT_LT(farthest_ridden, 27.5f) << "the hover did not carry the ball over the chasm";
    EXPECT_EQ(p->in_lower_scene, 1);
    ASSERT_TRUE(drive_to({23.5f, 31.4f}, 0.3f, 200, 1.0f, 0.5f)) << "never got off the hover";
    EXPECT_EQ(p->lives, lives);

    // Stage 6, the power ball's charge: the generator charges it with a
    // boost, which is the only way up the steep ramp out of the tier.
    auto* generator = object<Generator>(GENERATOR);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->charge_kind, CHARGE_BOOST);
    ASSERT_TRUE(drive_to({22.2f, 33.9f}, 0.2f, 300, 1.0f, 0.3f));
    ASSERT_TRUE(wait_for(
        [&] {
            if (p->has_power_charge()) return true;
            if (generator->state == GENERATOR_IDLE)
                steer({21.0f, 33.9f}, 1.0f);
            else
                hands_.release_all(), frame();
            return false;
        },
        300))
        << "the generator never charged the power ball";
    EXPECT_EQ(p->charge_kind, CHARGE_BOOST);
    ASSERT_TRUE(drive_to({22.5f, 33.9f}, 0.3f, 200, 1.0f, 0.5f));
    ASSERT_TRUE(drive_to({18.2f, 31.4f}, 0.2f, 300, 1.0f, 0.3f));
    bool boosted = false;
    ASSERT_TRUE(wait_for(
        [&] {
            const Vector3 at = ball();
            if (p->in_lower_scene == 0 && at.y > TERRACE_FLOOR) return true;
            if (!boosted && at.y > TIER_FLOOR + 0.3f) {
                // On the ramp: the space bar fires the boost up it.
                hands_.keys({SDL_SCANCODE_SPACE});
                frame();
                boosted = true;
                return false;
            }
            if (boosted)
                hands_.release_all(), frame();
            else
                steer({14.0f, 31.4f}, 1.5f);
            return false;
        },
        200))
        << "the boost never carried the ball up out of the tier; it is at " << ball().x << ", "
        << ball().y;
    EXPECT_NE(p->boost_fired, 0.0f);
    EXPECT_EQ(p->lives, lives);

    // The finish, on the terrace above the ramp: the banner for about five
    // seconds, then the main menu with the level reset.
    ASSERT_TRUE(wait_for(
        [&] {
            if (g_finish_reached) return true;
            steer({10.0f, 31.4f}, 0.8f);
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
