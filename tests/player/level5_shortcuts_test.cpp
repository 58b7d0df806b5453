// Level 5 has no way to the finish but through its machines: a player who
// only rolls toward it, or hits keys at random, never gets there. Holding Up
// runs into the gap in front of the start; random play is seeded. One short
// random run is part of every test run; ZORELS_LONG_RUNS=1 plays several
// seeds for five minutes of game time each (by hand). The gaps that a machine
// gets the ball over are tried without the machine, and the loose pieces are
// checked to stay where they stand until hit.

#include <algorithm>
#include <cstdlib>
#include <random>

#include "game/player_state.h"
#include "tests/player/level5_course.h"

namespace {

class Level5Shortcuts : public course::CourseRun {
protected:
    const char* folder() const override { return "level5_shortcuts_run"; }

    // Frames of play; false as soon as the finish is reached.
    template <class Hands>
    bool never_finishes(int frames, Hands hands) {
        for (int i = 0; i < frames; ++i) {
            hands(i);
            frame();
            if (g_finish_reached) return false;
        }
        return true;
    }
};

TEST_F(Level5Shortcuts, HoldingUpNeverReachesTheFinish) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    int falls = 0;
    std::int16_t lives = player()->lives;
    // Half a minute of game time: several falls, a game over among them.
    EXPECT_TRUE(never_finishes(600, [&](int) {
        hands_.keys({SDL_SCANCODE_UP});
        if (player()->lives != lives) ++falls, lives = player()->lives;
    }));
    EXPECT_GT(falls, 0) << "holding Up should run the ball off into the gap";
}

// Arrow keys, the space bar and mouse moves in random spells, as someone
// who does not know the course might try.
void random_play(fixtures::PlayerHands& hands, std::mt19937& random, int frame) {
    static const SDL_Scancode keys[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT,
                                        SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE};
    if (frame % 8 != 0) return;
    std::set<SDL_Scancode> down;
    for (SDL_Scancode key : keys)
        if (random() % 3 == 0) down.insert(key);
    hands.keys(down);
    if (random() % 6 == 0)
        fixtures::PlayerHands::move_mouse(static_cast<int>(random() % 41) - 20,
                                          static_cast<int>(random() % 41) - 20);
}

TEST_F(Level5Shortcuts, RandomPlayNeverReachesTheFinish) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    const bool long_runs = std::getenv("ZORELS_LONG_RUNS") != nullptr;
    const int seeds = long_runs ? 5 : 1;
    const int frames = long_runs ? 6000 : 1200;  // five minutes, or one
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
        EXPECT_TRUE(never_finishes(frames, [&](int i) { random_play(hands_, random, i); }));
    }
}

// Each gap of the course held against the balls that have not been through
// its machine: the rails hold only the pumped-up air ball, and only the steel
// ball is drawn over the magnet's gap.
TEST_F(Level5Shortcuts, GapsAreCrossedOnlyWithTheirMachine) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    struct Gap {
        const char* what;
        std::uint32_t kind;
        Vector3 from;
        course::Flat to;
        float far_x;  // where the far side's floor starts
    };
    const Gap gaps[] = {
        {"air ball, not pumped, at the rails",
         BALL_AIR,
         {28.5f, 3.2f, -13.0f},
         {33.0f, -13.0f},
         31.5f},
        {"marble at the rails", BALL_MARBLE, {28.5f, 3.1f, -13.0f}, {33.0f, -13.0f}, 31.5f},
        {"steel ball at the rails", BALL_METAL, {28.5f, 3.15f, -13.0f}, {33.0f, -13.0f}, 31.5f},
        {"marble at the magnet's gap", BALL_MARBLE, {38.5f, 3.1f, -13.0f}, {43.0f, -13.0f}, 40.5f},
        {"air ball at the magnet's gap", BALL_AIR, {38.5f, 3.2f, -13.0f}, {43.0f, -13.0f}, 40.5f},
    };
    for (const Gap& gap : gaps) {
        SCOPED_TRACE(gap.what);
        place_ball(gap.from, gap.kind);
        const std::int16_t lives = player()->lives;
        float farthest = gap.from.x;
        for (int i = 0; i < 100 && player()->lives == lives; ++i) {
            steer(gap.to, 2.0f);
            if (ball().y > 2.8f) farthest = std::max(farthest, ball().x);
        }
        hands_.release_all();
        EXPECT_LT(farthest, gap.far_x) << "got over the gap";
    }
}

// The steep ramp out of the lower tier: the power ball without a boost rolls
// back down it and stays below.
TEST_F(Level5Shortcuts, TheLowerTierIsLeftOnlyWithTheBoost) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    place_ball({19.5f, -10.3f, 31.4f}, BALL_POWER);
    ASSERT_FALSE(player()->has_power_charge());
    float highest = -100.0f;
    for (int i = 0; i < 200; ++i) {
        hands_.keys(i % 2 == 0 ? std::set<SDL_Scancode>{SDL_SCANCODE_SPACE}
                               : std::set<SDL_Scancode>{});
        steer({12.0f, 31.4f}, 2.4f);
        highest = std::max(highest, ball().y);
    }
    EXPECT_LT(highest, -9.5f) << "the ball climbed the ramp without a boost";
    EXPECT_EQ(player()->in_lower_scene, 1);
}

// Loose pieces stand on their floors until something hits them.
TEST_F(Level5Shortcuts, LoosePiecesStayWhereTheyStand) {
    start_game();
    ASSERT_FALSE(HasFatalFailure());
    // Crates, a barrel, boards, bars, cannonballs and stone balls.
    const std::uint16_t pieces[] = {60, 61, 62, 336, 337, 341, 343, 345, 347, 349, 352};
    Vector3 before[std::size(pieces)];
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
        EngineObject* piece = g_engine->find_object(pieces[i]);
        ASSERT_NE(piece, nullptr) << pieces[i];
        get_part_position(piece->parts, &before[i], 0);
    }
    frame(40);
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
        Vector3 now;
        get_part_position(g_engine->find_object(pieces[i])->parts, &now, 0);
        EXPECT_NEAR(now.y, before[i].y, 0.15f) << "piece " << pieces[i] << " did not stay put";
    }
}

}  // namespace
