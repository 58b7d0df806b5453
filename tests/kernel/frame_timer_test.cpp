// The locked-time table and the frame timer, on a fake clock.

#include <gtest/gtest.h>

#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/frame_timer.h"
#include "kernel/repository.h"
#include "tests/kernel/fake_modules.h"

namespace {

class FrameTimerTest : public KernelTest {
protected:
    // Sets up the repository, debug GUI and fake platform that the timer works with, along with
    // the repository's default variables.
    void SetUp() override {
        KernelTest::SetUp();
        Kernel* kernel = Kernel::instance();
        kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
        kernel->register_interface("Debug GUI", new ObjectFactory<DebugGui>(), true);
        kernel->register_interface("PlatformInterface",
                                   new ObjectFactory<FakePlatform, PlatformInterface>(), true);
        bind_interfaces(kernel);
        g_repository->add_default_variables(nullptr);
        platform = static_cast<FakePlatform*>(g_platform);
    }

    // The first element of the debug GUI panel holds the frame-rate line.
    std::string fps_line() const { return g_debug_gui->get_panel()->element_at(0)->text; }

    FakePlatform* platform = nullptr;
};

TEST(LockedTimeTableTest, RowsAddUpAndOutOfRangeGivesTheDefault) {
    const std::uint32_t substeps[] = {7, 6, 5, 4, 3, 2};
    // Rows step down from 7 substeps to 2, and in each row substeps times the substep time gives
    // the frame time.
    for (std::uint16_t i = 0; i < LOCKED_TIME_ROWS; ++i) {
        const LockedTimeEntry& row = locked_time_row(i);
        EXPECT_EQ(row.substeps, substeps[i]);
        EXPECT_NEAR(row.substeps * row.substep_time, row.frame_time, 1e-6f) << i;
    }
    // Row 3 is the default: 4 substeps of 0.0125 s give a 0.05 s frame.
    EXPECT_FLOAT_EQ(locked_time_row(3).substep_time, 0.0125f);
    // Any index past the last row, up to 0xFFFF, returns the default row 3 itself, not a copy.
    EXPECT_EQ(&locked_time_row(6), &locked_time_table[3]);
    EXPECT_EQ(&locked_time_row(0xFFFF), &locked_time_table[3]);
}

TEST_F(FrameTimerTest, PacesToTheLockedTime) {
    FrameTimer timer;
    EXPECT_FLOAT_EQ(timer.dt + timer.sleep, 0.04f);  // the first frame's time

    const struct {
        std::uint32_t t0, t1;
        std::uint32_t slept;  // 0: no sleep
        float dt;
    } frames[] = {
        {1000, 1010, 40, 0.01f},                 // 10 ms of work
        {2000, 2000, 49, 0.001f},                // no measurable work
        {3000, 3070, 0, 0.07f},                  // longer than the locked time
        {0xFFFFFFF0u, 0x10u, 18, 0.032f},  // the counter wraps between readings
        {5000, 5049, 1, 0.049f},
    };
    // The timer sleeps whatever remains of the 50 ms locked frame. 1000 to 1010 is 10 ms of work
    // and a 40 ms sleep. No work counts as 1 ms, so 49 ms are slept. 70 ms of work gets no sleep.
    // The wrap from 0xFFFFFFF0 to 0x10 reads as 32 ms, leaving 18.
    for (const auto& f : frames) {
        platform->sleeps.clear();
        timer.update(f.t0, f.t1);
        EXPECT_FLOAT_EQ(timer.dt, f.dt) << f.t0;
        if (f.slept == 0) {
            // Without a sleep, the sleep time must also read 0.
            EXPECT_TRUE(platform->sleeps.empty());
            EXPECT_EQ(timer.sleep, 0.0f);
        } else {
            ASSERT_EQ(platform->sleeps.size(), 1u);
            EXPECT_EQ(platform->sleeps[0], f.slept) << f.t0;
        }
    }
}

TEST_F(FrameTimerTest, ShowsTheSmoothedRateOfTheWorkAlone) {
    FrameTimer timer;
    timer.update(0, 10);
    // 10 ms of work alone gives 100 frames per second. The smoothed value shown starts at 43 and
    // climbs toward that, reading 99 after 200 more frames.
    EXPECT_FLOAT_EQ(timer.fps, 100.0f);
    EXPECT_FLOAT_EQ(timer.smoothed_fps, 43.0f);
    EXPECT_FLOAT_EQ(timer.dt + timer.sleep, 0.05f);  // the next frame's time
    EXPECT_EQ(fps_line(), "FPS: 43");
    for (int i = 0; i < 200; ++i) timer.update(0, 10);
    EXPECT_EQ(fps_line(), "FPS: 99");
}

TEST_F(FrameTimerTest, ResetCountsAFixedFrameAndTheIndexIsReadLive) {
    FrameTimer timer;
    timer.reset = true;
    timer.update(0, 5000);  // a long level load
    // A reset frame counts as 0.04 s however long the work took, so 5000 ms of loading still
    // sleeps 10 ms to fill the 0.05 s frame, and the flag is cleared.
    EXPECT_FLOAT_EQ(timer.dt, 0.04f);
    EXPECT_FALSE(timer.reset);
    ASSERT_EQ(platform->sleeps.size(), 1u);
    EXPECT_EQ(platform->sleeps[0], 10u);

    // The row index is read from the repository on each call: 0 gives 7 substeps, and 9, being out
    // of range, falls back to the default row.
    EXPECT_EQ(timer.current_row().substeps, 4u);
    g_repository->set_number("Engine - Locked Time Index", 0);
    EXPECT_EQ(timer.current_row().substeps, 7u);
    g_repository->set_number("Engine - Locked Time Index", 9);
    EXPECT_EQ(timer.current_row().substeps, 4u);
    // The locked frame time keeps the value taken when the timer was built, whatever the index
    // says now.
    EXPECT_FLOAT_EQ(timer.locked_frame_time, 0.05f);  // taken once
}

}  // namespace
