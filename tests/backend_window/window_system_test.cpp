// The SDL-backed window layer under the off-screen driver: hidden windows,
// the event pump's close requests, the clock and the message-box policy.

#include "backend/window/window_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "backend/window/sdl_video.h"

namespace {

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window::init_video()); }
    void TearDown() override { window::shutdown(); }
};

TEST_F(WindowSystemTest, WindowsAreMadeHiddenAndShownOnRequest) {
    window::NativeWindow* w = window::create("zorels", 0, 0, 320, 200, window::Style::overlapped);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(window::is_shown(w));
    window::show(w);
    EXPECT_TRUE(window::is_shown(w));
    window::hide(w);
    EXPECT_FALSE(window::is_shown(w));
    const window::Rect rect = window::outer_rect(w);
    EXPECT_GE(rect.width, 320);
    EXPECT_GE(rect.height, 200);
    EXPECT_NE(window::native_handle(w), nullptr);

    // Sizes outside what a window can have are clamped, not passed on.
    window::NativeWindow* tiny = window::create("tiny", 0, 0, 0, 0, window::Style::none);
    ASSERT_NE(tiny, nullptr);
    EXPECT_GE(window::outer_rect(tiny).width, 1);
    window::destroy(tiny);
    window::destroy(tiny);  // a second destroy of a gone window does nothing
}

// A window larger than every display mode only costs memory: however it is
// resized, it stays within the largest mode, the cap the setup scripts'
// window sizes are fitted to.
TEST_F(WindowSystemTest, ResizesStopAtTheLargestDisplayMode) {
    window::Mode largest;
    ASSERT_TRUE(window::largest_mode(&largest));
    window::NativeWindow* w = window::create("zorels", 0, 0, 320, 200, window::Style::overlapped);
    ASSERT_NE(w, nullptr);
    auto* sdl = static_cast<SDL_Window*>(window::native_handle(w));
    auto size = [sdl] {
        int width = 0, height = 0;
        SDL_GetWindowSize(sdl, &width, &height);
        return std::pair(width, height);
    };

    window::move_resize(w, 0, 0, 16000, 16000);
    EXPECT_EQ(size(), std::pair(largest.width, largest.height));
    SDL_SetWindowSize(sdl, 16000, 16000);  // SDL's own resizes hold the cap too
    EXPECT_EQ(size(), std::pair(largest.width, largest.height));

    // A resize that went around the cap, as one from outside the program
    // does, is undone when its size change is read.
    SDL_SetWindowMaximumSize(sdl, 20000, 20000);
    SDL_SetWindowSize(sdl, 16000, 9000);
    ASSERT_EQ(size(), std::pair(16000, 9000));
    bool sized = false;
    for (const window::Event& e : window::poll_events())
        sized = sized || (e.kind == window::EventKind::sized && e.window == w);
    EXPECT_TRUE(sized);
    EXPECT_EQ(size(), std::pair(largest.width, largest.height));

    window::move_resize(w, 0, 0, 300, 200);  // sizes within the display are kept
    EXPECT_EQ(size(), std::pair(300, 200));
    window::destroy(w);
}

TEST_F(WindowSystemTest, QuitEventsAndSignalsBecomeOneClose) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Long work between two polls sees the close, and leaves it for the poll.
    EXPECT_TRUE(window::quit_pending());
    auto events = window::poll_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, window::EventKind::close);
    EXPECT_TRUE(window::poll_events().empty());
    EXPECT_FALSE(window::quit_pending());

    window::install_quit_signals();
    std::raise(SIGTERM);  // caught: the test process goes on
    EXPECT_TRUE(window::quit_signalled());
    EXPECT_TRUE(window::quit_pending());
    events = window::poll_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, window::EventKind::close);
    EXPECT_EQ(events[0].window, nullptr);
    EXPECT_TRUE(window::poll_events().empty());  // reported once
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST_F(WindowSystemTest, DisplayModesAndTheDesktop) {
    window::Mode desktop;
    ASSERT_TRUE(window::desktop_mode(&desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_EQ(desktop.bits % 8, 0);
    EXPECT_TRUE(window::mode_supported(desktop.width, desktop.height));
    EXPECT_FALSE(window::mode_supported(desktop.width + 7, desktop.height + 3));
}

TEST_F(WindowSystemTest, MessageBoxesNeverWaitWithoutADisplay) {
    ASSERT_FALSE(window::interactive());  // the suite runs off screen
    ::testing::internal::CaptureStderr();
    window::message_box("Error", "Display Mode Not Compatible");
    window::message_box_quiet("ERROR", "already on standard error");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "Error: Display Mode Not Compatible\n");
}

TEST_F(WindowSystemTest, ClockMovesForwardAndKeysAreBoundedByCode) {
    const std::uint32_t before = window::ticks_ms();
    window::delay_ms(1);
    EXPECT_GE(window::ticks_ms(), before);
    EXPECT_FALSE(window::key_down(0x4E));
    EXPECT_FALSE(window::key_down(0xFFFF));
    EXPECT_FALSE(window::key_down(0));
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The start-up that both the window layer and the gpu layer use.
TEST(SdlVideoStart, FallsBackOffScreenOnlyWhenNoDriverWasNamed) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    {
        // A driver the user names is honoured, even when it cannot start.
        ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
        EXPECT_FALSE(window::detail::start_sdl_video(SDL_INIT_VIDEO));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    {
        // With no display to reach and no driver named, video still starts.
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ASSERT_TRUE(window::detail::start_sdl_video(SDL_INIT_VIDEO));
        EXPECT_NE(SDL_GetCurrentVideoDriver(), nullptr);
        // The fallback is not left behind for whoever starts video next.
        EXPECT_EQ(SDL_GetHint(SDL_HINT_VIDEODRIVER), nullptr);
        // A second start is one more reference, not a second service.
        ASSERT_TRUE(window::detail::start_sdl_video(SDL_INIT_VIDEO));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

}  // namespace
