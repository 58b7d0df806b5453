// Level 5 has no way to the finish but through its machines: a player who
// only rolls toward it, or hits keys at random, never gets there. Holding Up
// runs into the gap in front of the start; random play is seeded. One short
// random run is part of every test run; ZORELS_LONG_RUNS=1 plays several
// seeds for five minutes of game time each (by hand).

#include <cstdlib>
#include <random>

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
void random_play(Level5Shortcuts* run, fixtures::PlayerHands& hands, std::mt19937& random,
                 int frame) {
    static const SDL_Scancode keys[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT,
                                        SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE};
    (void)run;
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
        EXPECT_TRUE(never_finishes(frames, [&](int i) { random_play(this, hands_, random, i); }));
    }
}

}  // namespace
