// The game frame: its steps in order, the physics substeps of the locked
// row (paused and stepped), the close, the task switch, and the game
// window made from the game script.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "input/input_code.h"
#include "input/input_interface.h"
#include "kernel/core_interface.h"
#include "kernel/debug_gui.h"
#include "kernel/factory.h"
#include "kernel/frame_timer.h"
#include "kernel/repository.h"
#include "scene/engine_interface.h"
#include "scene/task.h"
#include "tests/kernel/fake_modules.h"

#ifdef ZORELS_TEST_WITH_PHYSIC
#include "physic/physic_interface.h"
#endif
#ifdef ZORELS_TEST_WITH_SOUND
#include "sound/sound_interface.h"
#endif

namespace {

// Logs each input call. init records "all" only when keyboard, mouse and joystick are all
// requested, which the windowed-start test counts.
class FakeInput : public InputInterface {
public:
    std::uint32_t init(Kernel*, void*, bool keyboard, bool mouse, bool joystick) override {
        call_log().push_back(std::string("input init ") +
                             (keyboard && mouse && joystick ? "all" : "some"));
        return RESULT_OK;
    }
    void update_keyboard() override { call_log().push_back("keyboard"); }
    void update_mouse() override { call_log().push_back("mouse"); }
    void update_joystick() override { call_log().push_back("joystick"); }
};

// Reports a key state as true only for the exact query of DIK_ADD with INPUT_STATE_RELEASED and
// enabled set, and only while plus_released is set.
class FakeEngine : public EngineInterface {
public:
    bool get_key_state(std::uint32_t key, std::uint32_t mask, bool enabled) override {
        return key == DIK_ADD && mask == INPUT_STATE_RELEASED && enabled && plus_released;
    }
    // Static so that a test can flip it without a handle on the engine instance the kernel makes;
    // SetUp clears it before each test.
    static inline bool plus_released = false;
};

// Each N gives its own class, so the log tells apart the tasks registered under different type
// ids: 100 makes task 1 and 101 makes task 2.
template <int N>
class FakeTask : public Task {
public:
    void start() override { call_log().push_back("start " + std::to_string(N)); }
    void stop() override { call_log().push_back("stop " + std::to_string(N)); }
    void update(float) override { call_log().push_back("task " + std::to_string(N)); }
};

#ifdef ZORELS_TEST_WITH_PHYSIC
class FakePhysic : public PhysicInterface {
public:
    std::uint32_t init(Kernel*) override { return RESULT_OK; }
    // Logs steps_left and tags the first substep of a frame. It keeps dt so that a test can check
    // the substep length.
    void update(float dt, bool first, std::uint16_t steps_left) override {
        call_log().push_back("physic " + std::to_string(steps_left) + (first ? " first" : ""));
        last_dt = dt;
    }
    static inline float last_dt = 0.0f;
};
#endif

#ifdef ZORELS_TEST_WITH_SOUND
// Logs init, shutdown and update so the frame-order tests can place the sound step last.
class FakeSound : public SoundInterface {
public:
    std::uint32_t init(void*) override {
        call_log().push_back("sound init");
        return RESULT_OK;
    }
    void shutdown() override { call_log().push_back("sound shutdown"); }
    void update() override { call_log().push_back("sound update"); }
};
#endif

namespace fs = std::filesystem;

class GameFrameTest : public WorkingFolderTest {
protected:
    GameFrameTest() : WorkingFolderTest("zorels_frame_") {}
    // Registers a real Repository, Debug GUI, CoreInterface and GameInterface alongside fakes for
    // platform, render, input and engine, plus physic or sound when built in, and task types 100
    // and 101. The Repository's default variables are added right after it is registered, before
    // the other modules are registered and bound.
    void SetUp() override {
        WorkingFolderTest::SetUp();
        FakeEngine::plus_released = false;

        kernel = Kernel::instance();
        kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
        kernel->register_interface("Debug GUI", new ObjectFactory<DebugGui>(), true);
        static_cast<Repository*>(kernel->acquire_interface("Repository"))
            ->add_default_variables(nullptr);
        kernel->register_interface("CoreInterface", new ObjectFactory<CoreInterface>(), true);
        kernel->register_interface("PlatformInterface",
                                   new ObjectFactory<FakePlatform, PlatformInterface>(), true);
        kernel->register_interface("RenderInterface",
                                   new ObjectFactory<FakeRender, RenderInterface>(), true);
        kernel->register_interface("GameInterface", new ObjectFactory<GameInterface>(), true);
        kernel->register_interface("InputInterface", new ObjectFactory<FakeInput, InputInterface>(),
                                   true);
        kernel->register_interface("Zorel Engine", new ObjectFactory<FakeEngine, EngineInterface>(),
                                   true);
#ifdef ZORELS_TEST_WITH_PHYSIC
        kernel->register_interface("PhysicInterface",
                                   new ObjectFactory<FakePhysic, PhysicInterface>(), true);
#endif
#ifdef ZORELS_TEST_WITH_SOUND
        kernel->register_interface("SoundInterface", new ObjectFactory<FakeSound, SoundInterface>(),
                                   true);
#endif
        kernel->register_type_factory(100, new ObjectFactory<FakeTask<1>, ModuleInterface>(), true);
        kernel->register_type_factory(101, new ObjectFactory<FakeTask<2>, ModuleInterface>(), true);
        bind_interfaces(kernel);
        // What the core's init does before the game's: the timer.
        timer = std::make_unique<FrameTimer>();
        g_repository->set_pointer("Engine - Timer", timer.get());
        // Runs after bind_interfaces, because g_platform is only set by the bind.
        g_platform->init(kernel);
    }
    void TearDown() override {
        // The base TearDown deletes the kernel and its modules before the timer they were handed
        // is freed.
        WorkingFolderTest::TearDown();
        timer.reset();
    }

    // Clears the shared log before the frame, so the returned vector holds only this frame's
    // calls. The frame's bool result goes into last_result. The default dt is 0.05 s.
    std::vector<std::string> frame_calls(float dt = 0.05f) {
        call_log().clear();
        last_result = g_game->frame(dt);
        return call_log();
    }

    // rfind starting at position 0 can only match at the start, so this counts the entries that
    // begin with prefix.
    std::size_t count_prefix(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(),
                          [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    // The cast holds because SetUp registers FakePlatform as the PlatformInterface.
    FakePlatform* platform() { return static_cast<FakePlatform*>(g_platform); }

    Kernel* kernel = nullptr;
    std::unique_ptr<FrameTimer> timer;
    bool last_result = false;
};

// With the default 0.05 s frame and physics built in, four substeps counting steps_left down from
// 3 to 0 are expected between the task and the render.
TEST_F(GameFrameTest, StepsRunInOrder) {
    g_game->init(kernel);
    ASSERT_EQ(g_game->activate_task(100), RESULT_OK);
    std::vector<std::string> expected = {"pump", "keyboard", "mouse", "joystick", "task 1"};
#ifdef ZORELS_TEST_WITH_PHYSIC
    for (const char* step : {"physic 3", "physic 2", "physic 1", "physic 0"})
        expected.push_back(step);
#endif
    expected.push_back("render");
#ifdef ZORELS_TEST_WITH_SOUND
    expected.push_back("sound update");
#endif
    EXPECT_EQ(frame_calls(), expected);
    EXPECT_TRUE(last_result);
}

TEST_F(GameFrameTest, ACloseFromThisFramesPumpEndsItAfterEveryStep) {
    g_game->init(kernel);
    // The pump yields a close message. The frame is expected to return false but still end with
    // its last step: sound update when sound is built in, otherwise render.
    platform()->pumps = {PLATFORM_MSG_CLOSE};
    const auto calls = frame_calls();
    EXPECT_FALSE(last_result);
#ifdef ZORELS_TEST_WITH_SOUND
    const std::string last = "sound update";
#else
    const std::string last = "render";
#endif
    EXPECT_EQ(calls.back(), last);
}

#ifdef ZORELS_TEST_WITH_PHYSIC
// While Debug - Pause Physic is set, a frame runs no substeps unless the plus key reads as
// released, and then it runs the usual four.
TEST_F(GameFrameTest, PausedPhysicsStepsOnlyOnThePlusRelease) {
    g_game->init(kernel);
    g_repository->set_bool("Debug - Pause Physic", true);
    auto calls = frame_calls();
    EXPECT_EQ(count_prefix(calls, "physic"), 0u);
    EXPECT_EQ(count_prefix(calls, "render"), 1u);
    FakeEngine::plus_released = true;
    calls = frame_calls();
    EXPECT_EQ(count_prefix(calls, "physic"), 4u);
    FakeEngine::plus_released = false;
    g_repository->set_bool("Debug - Pause Physic", false);

    // Locked Time Index 0 gives seven substeps of 1/140 s, and 7 × 1/140 = 0.05 s, the whole
    // frame. Index 77 gives four again.
    g_repository->set_number("Engine - Locked Time Index", 0);
    calls = frame_calls();
    EXPECT_EQ(count_prefix(calls, "physic"), 7u);
    EXPECT_FLOAT_EQ(FakePhysic::last_dt, 1.0f / 140.0f);
    g_repository->set_number("Engine - Locked Time Index", 77);
    EXPECT_EQ(count_prefix(frame_calls(), "physic"), 4u);
}

TEST_F(GameFrameTest, ACloseDuringTheStepsEndsTheFrameWithoutTheRestOrARender) {
    g_game->init(kernel);
    // With quit_looks at 2, the frame is expected to stop after two substeps. It does no render,
    // returns false and clears Engine - Running.
    platform()->quit_looks = 2;
    const auto calls = frame_calls();
    EXPECT_EQ(count_prefix(calls, "physic"), 2u);
    EXPECT_EQ(count_prefix(calls, "render"), 0u);
    EXPECT_FALSE(last_result);
    bool running = true;
    g_repository->get_bool("Engine - Running", &running);
    EXPECT_FALSE(running);
}
#endif

// Activating 100 starts task 1. Switching to 101 stops task 1 before starting task 2. The unknown
// id 999 fails, adds nothing to the log and leaves a task current.
TEST_F(GameFrameTest, TaskSwitchStopsTheOldAndStartsTheNew) {
    g_game->init(kernel);
    call_log().clear();
    EXPECT_EQ(g_game->activate_task(100), RESULT_OK);
    EXPECT_EQ(g_game->activate_task(101), RESULT_OK);
    EXPECT_EQ(g_game->activate_task(999), RESULT_FAIL);
    const std::vector<std::string> expected = {"start 1", "stop 1", "start 2"};
    EXPECT_EQ(call_log(), expected);
    EXPECT_NE(g_game->get_task(), nullptr);
}

// The script asks for a 1024x768 window with an 800x600x16 full-screen mode. The second logged
// call must be create_window with that size, and the full-screen mode is only stored as a changed
// display-mode request, with no change_display_mode call.
TEST_F(GameFrameTest, WindowedStartRecordsTheFullScreenModeWithoutChangingIt) {
    fs::create_directories("data/scripts/setup");
    std::ofstream("data/scripts/setup/kv_game.xml")
        << "<game title=\"Zorels\"><display startup=\"windowed\"><settings>"
           "<fullscreen resolution_x=\"800\" resolution_y=\"600\" color_bits=\"16\"/>"
           "<windowed width=\"1024\" height=\"768\"/></settings></display></game>";
    // The script is named with backslashes, as the game names it, although the file was written
    // through a forward-slash path.
    g_repository->set_string("Setup - Game Script File", "data\\scripts\\setup\\kv_game.xml");
    g_game->init(kernel);
    EXPECT_EQ(call_log().at(1), "create_window 2 Zorels 1024x768");
    EXPECT_EQ(std::count(call_log().begin(), call_log().end(), "change_display_mode"), 0);
    EXPECT_EQ(std::count(call_log().begin(), call_log().end(), "input init all"), 1);
    DisplayMode* request = nullptr;
    g_platform->get_display_mode_request(&request);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->changed);
    EXPECT_EQ(request->width, 800);
    EXPECT_EQ(request->height, 600);
    EXPECT_EQ(request->bits, 16);
}

TEST_F(GameFrameTest, ScriptSizesBeyondTheDisplayAreCutToItWithAnError) {
    fs::create_directories("data/scripts/setup");
    const struct {
        const char* startup;
        const char* made;
    } cases[] = {
        {"windowed", "create_window 2 Zorels 1280x1024"},
        {"fullscreen", "create_fullscreen_window 2 Zorels 1280x600x32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startup);
        // Width -1, height 70000 and resolution_x 65535 all exceed the display. The first box
        // shows the window size as 65535 x 4464, which is -1 and 70000 taken modulo 65536. The
        // expected results cut the sizes to 1280x1024 windowed and 1280x600x32 full screen; with
        // no color_bits in the script, 32 appears.
        std::ofstream("data/scripts/setup/kv_game.xml")
            << "<game title=\"Zorels\"><display startup=\"" << c.startup << "\"><settings>"
            << "<fullscreen resolution_x=\"65535\" resolution_y=\"600\"/>"
               "<windowed width=\"-1\" height=\"70000\"/></settings></display></game>";
        g_repository->set_string("Setup - Game Script File", "data\\scripts\\setup\\kv_game.xml");
        // Cleared for each case so that the count of two error boxes covers only this case's init.
        platform()->boxes.clear();
        // A fresh GameInterface for each case instead of g_game, so each case goes through its own
        // init.
        GameInterface game;
        game.init(kernel);
        EXPECT_EQ(std::count(call_log().begin(), call_log().end(), c.made), 1) << call_log().at(0);
        // One error for the windowed size, one for the full-screen mode.
        ASSERT_EQ(platform()->boxes.size(), 2u);
        EXPECT_NE(platform()->boxes[0].find("kv_game.xml: a window of 65535 x 4464"),
                  std::string::npos)
            << platform()->boxes[0];
        // Without this clear, the count of c.made in the next case would include calls from this
        // one.
        call_log().clear();
    }
}

TEST_F(GameFrameTest, MissingScriptGivesTheDefaultWindowAndAnError) {
    g_game->init(kernel);
    EXPECT_EQ(call_log().at(1), "create_window 2 Zorel Engine 640x480");
    ASSERT_EQ(platform()->boxes.size(), 1u);
    EXPECT_EQ(platform()->boxes[0], "ERROR|***!ERROR!***\t FAILD to load  setup script");
}

}  // namespace
