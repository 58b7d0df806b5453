// The core's initialisation order, its main loop's ends, and what happens
// when a module fails to come up.

#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/core_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/frame_timer.h"
#include "kernel/repository.h"
#include "kernel/setup_script.h"
#include "tests/kernel/fake_modules.h"

namespace {

// Registers the repository, debug GUI, core and the fake platform, renderer and game, then
// acquires the core. The fakes' static results are reset first because they outlive each test.
class CoreLoopTest : public KernelTest {
protected:
    void SetUp() override {
        KernelTest::SetUp();
        FakeRender::result = RESULT_OK;
        FakeGame::init_result = RESULT_OK;
        kernel = Kernel::instance();
        kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
        kernel->register_interface("Debug GUI", new ObjectFactory<DebugGui>(), true);
        repository = static_cast<Repository*>(kernel->acquire_interface("Repository"));
        repository->add_default_variables(nullptr);
        kernel->register_interface("CoreInterface", new ObjectFactory<CoreInterface>(), true);
        kernel->register_interface("PlatformInterface",
                                   new ObjectFactory<FakePlatform, PlatformInterface>(), true);
        kernel->register_interface("RenderInterface", new ObjectFactory<FakeRender, RenderInterface>(), true);
        kernel->register_interface("GameInterface", new ObjectFactory<FakeGame, GameInterface>(), true);
        core = static_cast<CoreInterface*>(kernel->acquire_interface("CoreInterface"));
    }

    FakePlatform* platform() { return static_cast<FakePlatform*>(g_platform); }
    FakeGame* game() { return static_cast<FakeGame*>(g_game); }

    // Counts how many times a given call appears in the shared call log.
    std::size_t count(const std::string& call) {
        return static_cast<std::size_t>(std::count(call_log().begin(), call_log().end(), call));
    }

    Kernel* kernel = nullptr;
    Repository* repository = nullptr;
    CoreInterface* core = nullptr;
};

TEST_F(CoreLoopTest, InitBringsModulesUpInOrder) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    // The platform comes first, then the game is initialised and activated before the renderer,
    // which is then given the particle effects and the debug GUI's text panel.
    const std::vector<std::string> expected = {"platform init", "game init", "game activate",
                                               "render init", "define_particle_effects",
                                               "add_text_panel"};
    EXPECT_EQ(call_log(), expected);
    EXPECT_EQ(g_run_mode, RUN_MODE_GAME);
    void* timer = nullptr;
    // The core publishes its frame timer through the repository under Engine - Timer.
    repository->get_pointer("Engine - Timer", &timer);
    EXPECT_EQ(timer, core->get_timer());
    EXPECT_EQ(static_cast<FakeRender*>(g_render)->get_panels().at(0), g_debug_gui->get_panel());
    // No server window: the server script's display is off by default.
    EXPECT_FALSE(core->get_server_setup()->is_display_active());
}

TEST_F(CoreLoopTest, FailedGameOrRenderInitStopsInit) {
    FakeGame::init_result = RESULT_FAIL;
    EXPECT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_FAIL);
    // The renderer is never initialised after the game fails, and the run mode stays none.
    EXPECT_EQ(count("render init"), 0u);
    EXPECT_EQ(g_run_mode, RUN_MODE_NONE);
}

TEST_F(CoreLoopTest, FailedRenderInitIsReported) {
    FakeRender::result = RESULT_FAIL;
    EXPECT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_FAIL);
    // A failing renderer stops init before the particle effects are defined.
    EXPECT_EQ(count("define_particle_effects"), 0u);
}

TEST_F(CoreLoopTest, CloseStillRunsThatFrameThenEndsTheLoop) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    // The close arrives on the third pump, yet that frame still runs, giving three frames; each
    // frame takes two clock readings.
    platform()->pumps = {PLATFORM_MSG_NONE, PLATFORM_MSG_NONE, PLATFORM_MSG_CLOSE};
    platform()->clock = {0, 10, 100, 110, 200, 210};
    core->run();
    EXPECT_EQ(game()->dts.size(), 3u);
    // The first frame gets the timer's starting 0.04. The second gets the 10 ms of work between
    // readings 0 and 10, padded by sleep to the locked 0.05.
    EXPECT_FLOAT_EQ(game()->dts[0], 0.04f);
    EXPECT_FLOAT_EQ(game()->dts[1], 0.05f);
    EXPECT_EQ(platform()->sleeps.size(), 3u);  // the last iteration's timer update still runs
    bool running = true;
    // The close also clears Engine - Running.
    repository->get_bool("Engine - Running", &running);
    EXPECT_FALSE(running);
    // A second run returns at once; a second init changes nothing.
    call_log().clear();
    core->run();
    EXPECT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    EXPECT_TRUE(call_log().empty());
}

TEST_F(CoreLoopTest, RunningFlagOrAFalseFrameEndsTheLoop) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    // on_frame is a plain function pointer, so the lambda captures nothing. It clears Engine -
    // Running during the second frame, and the loop stops after that frame.
    game()->on_frame = [](int n) {
        if (n == 2) g_repository->set_bool("Engine - Running", false);
    };
    core->run();
    EXPECT_EQ(game()->dts.size(), 2u);
}

TEST_F(CoreLoopTest, AFrameAnsweringFalseEndsTheLoop) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    game()->stop_at_frame = 4;
    core->run();
    // The loop ends when frame 4 answers false, and unlike a close this leaves Engine - Running
    // set.
    EXPECT_EQ(game()->dts.size(), 4u);
    bool running = false;
    repository->get_bool("Engine - Running", &running);
    EXPECT_TRUE(running);
}

TEST_F(CoreLoopTest, WithoutAModeTheLoopOnlyPumps) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_NONE), RESULT_OK);
    platform()->pumps = {PLATFORM_MSG_NONE, PLATFORM_MSG_CLOSE};
    core->run();
    // Two pumps, the second a close, and no game frames at all.
    EXPECT_EQ(count("pump"), 2u);
    EXPECT_EQ(count("game frame"), 0u);
}

TEST_F(CoreLoopTest, ShutdownStopsTheGameFrame) {
    ASSERT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_OK);
    core->shutdown();
    EXPECT_EQ(count("game shutdown"), 1u);
}

TEST_F(CoreLoopTest, AMissingPlatformFailsInit) {
    // Starts from an empty kernel with no PlatformInterface registered, so init has no platform
    // and fails.
    reset_kernel_state();
    kernel = Kernel::instance();
    kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
    kernel->register_interface("CoreInterface", new ObjectFactory<CoreInterface>(), true);
    core = static_cast<CoreInterface*>(kernel->acquire_interface("CoreInterface"));
    EXPECT_EQ(core->init(kernel, RUN_MODE_GAME), RESULT_FAIL);
}

}  // namespace
