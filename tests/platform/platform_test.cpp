// The platform module on the off-screen window system: windows by id,
// activation on show, display-mode decisions, the pump's close, and key
// polling past the key table.

#include <SDL.h>
#include <gtest/gtest.h>

#include "backend/window/window_system.h"
#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "platform/platform_interface.h"
#include "platform/platform_key_table.h"

namespace {

// Each test runs against a fresh kernel that has a repository and a platform interface registered,
// and the platform is initialised before the test body runs.
class PlatformTest : public ::testing::Test {
protected:
    // The interfaces have to be registered before bind_interfaces so that g_repository and
    // g_platform are set when they are used below. The default variables have to exist before
    // platform init reads its setup.
    void SetUp() override {
        reset();
        Kernel* kernel = Kernel::instance();
        kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
        kernel->register_interface("PlatformInterface", new ObjectFactory<PlatformInterface>(),
                                   true);
        bind_interfaces(kernel);
        g_repository->add_default_variables(&instance_token);
        platform = g_platform;
        ASSERT_EQ(platform->init(kernel), RESULT_OK);
        // Clears any message left by an earlier test, so pump results start from none.
        g_last_platform_message = PLATFORM_MSG_NONE;
    }
    void TearDown() override {
        reset();
        window::shutdown();
    }
    // Deletes the kernel and unbinds the globals. TearDown calls it, and so does a test that needs
    // the platform gone.
    static void reset() {
        delete g_kernel_instance;
        g_kernel_instance = nullptr;
        unbind_interfaces();
    }

    // Only its address matters: it is passed to add_default_variables.
    char instance_token = 0;
    PlatformInterface* platform = nullptr;
};

TEST_F(PlatformTest, WindowsAreHiddenUntilShownAndShowingActivates) {
    ASSERT_EQ(platform->create_window(WINDOW_ID_GAME, "Zorel Engine", 0, 0, 640, 480), RESULT_OK);
    auto* handle = static_cast<window::NativeWindow*>(platform->get_window_handle(WINDOW_ID_GAME));
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(window::is_shown(handle));
    // Id 0 asks for the active window, and none is active until a window is shown; id 7 was never
    // made.
    EXPECT_EQ(platform->get_window_handle(0), nullptr);  // nothing active yet
    EXPECT_EQ(platform->get_window_handle(7), nullptr);

    platform->show_window(WINDOW_ID_GAME);
    EXPECT_TRUE(window::is_shown(handle));
    EXPECT_EQ(platform->get_current_window(), WINDOW_ID_GAME);
    WindowRecord* record = nullptr;
    ASSERT_EQ(platform->get_window(0, &record), RESULT_OK);
    EXPECT_EQ(record->id, WINDOW_ID_GAME);
    EXPECT_EQ(record->mode, WINDOW_MODE_WINDOWED);
    EXPECT_EQ(record->get_title(), "Zorel Engine");
    EXPECT_FALSE(platform->is_fullscreen());

    // A failed lookup must leave the out pointer as it was, so the test checks that it still
    // points at the game record.
    WindowRecord* untouched = record;
    EXPECT_EQ(platform->get_window(9, &untouched), RESULT_FAIL);
    EXPECT_EQ(untouched, record);
    EXPECT_EQ(platform->apply_window_changes(9), RESULT_FAIL);

    // With both dirty flags clear, applying changes succeeds and does nothing. Marking the
    // geometry dirty makes the next apply clear the flag again.
    record->mode_dirty = false;
    record->geometry_dirty = false;
    EXPECT_EQ(platform->apply_window_changes(WINDOW_ID_GAME), RESULT_OK);
    record->width = 500;
    record->geometry_dirty = true;
    EXPECT_EQ(platform->apply_window_changes(WINDOW_ID_GAME), RESULT_OK);
    EXPECT_FALSE(record->geometry_dirty);
}

TEST_F(PlatformTest, WithoutAnInstanceNoWindowIsMade) {
    // This instance was never initialised, so it has no window system to make windows on, and
    // every request fails.
    PlatformInterface bare;
    EXPECT_EQ(bare.create_window(1, "x", 0, 0, 10, 10), RESULT_FAIL);
    EXPECT_EQ(bare.create_fullscreen_window(2, "x", 640, 480, 32), RESULT_FAIL);
    EXPECT_EQ(bare.get_window_handle(1), nullptr);
}

TEST_F(PlatformTest, DisplayModeChangesAreDecidedAgainstTheDisplay) {
    const DisplayMode& desktop = platform->get_desktop_mode();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(platform->change_display_mode(desktop.width, desktop.height, desktop.bits),
              RESULT_OK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    // A size of 13 by 7 pixels more than the desktop is not a listed mode, so the change is
    // refused and an error line goes to stderr.
    EXPECT_EQ(platform->change_display_mode(desktop.width + 13, desktop.height + 7, 32),
              RESULT_FAIL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Display Mode Not Compatible\n");

    // A refused mode still makes the full-screen window.
    ::testing::internal::CaptureStderr();
    // The stderr capture only swallows the refusal message. The request still records the 333
    // width with changed set, and the window is made.
    EXPECT_EQ(platform->create_fullscreen_window(WINDOW_ID_GAME, "Full", 333, 222, 32), RESULT_OK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform->is_fullscreen());
    DisplayMode* request = nullptr;
    platform->get_display_mode_request(&request);
    EXPECT_EQ(request->width, 333);
    EXPECT_TRUE(request->changed);
    EXPECT_NE(platform->get_window_handle(WINDOW_ID_GAME), nullptr);
}

TEST_F(PlatformTest, PumpEvents) {
    ASSERT_EQ(platform->create_window(WINDOW_ID_SERVER, "S", 0, 0, 100, 100), RESULT_OK);
    ASSERT_EQ(platform->create_window(WINDOW_ID_GAME, "G", 0, 0, 100, 100), RESULT_OK);
    auto* server =
        static_cast<window::NativeWindow*>(platform->get_window_handle(WINDOW_ID_SERVER));
    auto* game = static_cast<window::NativeWindow*>(platform->get_window_handle(WINDOW_ID_GAME));
    using window::EventKind;
    // Each case feeds its events, then pumps once and checks both the message and the current
    // window. The cases share one platform, so the current window carries from one case to the
    // next. For example, the second case closes the game window and then focuses the server: the
    // pump still reports the close, and the server becomes current.
    const struct {
        const char* what;
        std::vector<window::Event> events;
        PlatformMessage result;
        std::uint32_t current_after;
    } cases[] = {
        {"activate", {{EventKind::focus_gained, game}}, PLATFORM_MSG_ACTIVATE, WINDOW_ID_GAME},
        {"close then activate keeps the close",
         {{EventKind::close, game}, {EventKind::focus_gained, server}},
         PLATFORM_MSG_CLOSE,
         WINDOW_ID_SERVER},
        {"deactivate", {{EventKind::focus_lost, server}}, PLATFORM_MSG_DEACTIVATE, 0},
        {"move with nothing active", {{EventKind::moved, server}}, PLATFORM_MSG_MOVE, 0},
        {"minimise records nothing", {{EventKind::minimised, game}}, PLATFORM_MSG_NONE, 0},
        {"program close", {{EventKind::close, nullptr}}, PLATFORM_MSG_CLOSE, 0},
    };
    // The cases must run in the order listed, since later ones expect the current window that
    // earlier ones left.
    for (const auto& c : cases) {
        for (const window::Event& e : c.events) platform->handle_event(e);
        EXPECT_EQ(platform->pump_messages(), c.result) << c.what;
        EXPECT_EQ(platform->get_current_window(), c.current_after) << c.what;
    }

    // A move of the server window while the game is current changes only
    // the server's record.
    platform->handle_event({EventKind::focus_gained, game});
    WindowRecord* server_record = nullptr;
    WindowRecord* game_record = nullptr;
    platform->get_window(WINDOW_ID_SERVER, &server_record);
    platform->get_window(WINDOW_ID_GAME, &game_record);
    // Both flags are cleared first, so any flag set afterwards can only come from the move event.
    server_record->geometry_dirty = false;
    game_record->geometry_dirty = false;
    platform->handle_event({EventKind::moved, server});
    EXPECT_TRUE(server_record->geometry_dirty);
    EXPECT_FALSE(game_record->geometry_dirty);

    // An SDL quit with no window attached reaches the pump through SDL's own queue and is reported
    // as a close.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(platform->pump_messages(), PLATFORM_MSG_CLOSE);
}

TEST_F(PlatformTest, KeyPollingCoversEveryCodeWithoutOverrun) {
    // Every 8-bit code is polled with nothing pressed. No code may read as held or released, and
    // codes past the table's end must still be answered.
    for (int key = 0; key < 256; ++key) {
        EXPECT_FALSE(platform->is_key_held(static_cast<std::uint8_t>(key)));
        EXPECT_FALSE(platform->is_key_released(static_cast<std::uint8_t>(key)));
        EXPECT_FALSE(platform->is_key_releasing(static_cast<std::uint8_t>(key)));
    }
    // A library path that cannot be loaded gives a null handle.
    EXPECT_EQ(platform->load_module("/tmp/anything.so"), nullptr);
}

// Presses or lets go of a key in SDL's own keyboard state, where the window system's events
// leave it.
void set_key(SDL_Scancode key, bool down) {
    // SDL hands back its keyboard array as read-only; writing through the cast lets polling see a
    // key as down without any event.
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[key] = down ? 1 : 0;
}

// Key polling answers through the platform's key table: a code the table has a key for reads
// held while its key is down and released once after; a code whose row names no key reads as
// up whatever its key does.
TEST_F(PlatformTest, KeyPollingAnswersThroughTheKeyTable) {
    struct Case {
        std::uint8_t code;
        SDL_Scancode key;
        bool seen;
    };
    // Codes marked false have a table row that names no key, so their SDL key being down is never
    // seen.
    const Case cases[] = {
        {0x1E, SDL_SCANCODE_A, true},       {0xC8, SDL_SCANCODE_UP, true},
        {0x47, SDL_SCANCODE_KP_7, true},    {0x57, SDL_SCANCODE_F11, true},
        {0x9D, SDL_SCANCODE_RCTRL, true},   {0x0C, SDL_SCANCODE_MINUS, false},
        {0x38, SDL_SCANCODE_LALT, false},   {0xC7, SDL_SCANCODE_HOME, false},
        {0xD2, SDL_SCANCODE_INSERT, false}, {0x56, SDL_SCANCODE_NONUSBACKSLASH, false},
        {0xB8, SDL_SCANCODE_RALT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        set_key(c.key, true);
        // Polling held twice gives the same answer both times, so reading it does not consume the
        // state.
        EXPECT_EQ(platform->is_key_held(c.code), c.seen);
        EXPECT_EQ(platform->is_key_held(c.code), c.seen);
        set_key(c.key, false);
        // The release is reported on the first poll after the key goes up, and not on the next
        // one.
        EXPECT_EQ(platform->is_key_released(c.code), c.seen);
        EXPECT_FALSE(platform->is_key_released(c.code));  // once only
        EXPECT_FALSE(platform->is_key_held(c.code));
    }
}

TEST(PlatformKeyTable, LooksCodesUpPastTheFirstRows) {
    // The first 84 rows sit at the index equal to their code, so codes 0 to 83 can be found
    // directly. Higher codes are looked up in the rows after them.
    ASSERT_EQ(platform_key_table.size(), 170u);
    for (std::uint16_t code = 0; code <= 83; ++code) EXPECT_EQ(platform_key_table[code].code, code);
    struct Case {
        std::uint32_t code;
        std::uint16_t virtual_key;
    };
    // Codes with a row that has no key, such as 84 and 210, and codes with no row at all, such as
    // 0xFFFF, both give 0.
    const Case cases[] = {{0x01, 27}, {0x0B, 48}, {0x1E, 'A'}, {0x47, 71}, {84, 0},
                          {141, 146}, {157, 163}, {208, 40},   {210, 0},   {262, 1},
                          {264, 2},   {306, 0},   {307, 0},    {0xFFFF, 0}};
    for (const Case& c : cases) EXPECT_EQ(platform_virtual_key(c.code), c.virtual_key) << c.code;
}

TEST_F(PlatformTest, TheLargestDisplayModeCoversTheDesktop) {
    // The largest listed mode must be at least the size of the desktop in both width and height.
    DisplayMode largest;
    platform->get_largest_display_mode(&largest);
    const DisplayMode& desktop = platform->get_desktop_mode();
    EXPECT_GE(largest.width, desktop.width);
    EXPECT_GE(largest.height, desktop.height);

    // The off-screen display lists its one mode, which bounds every window.
    EXPECT_TRUE(window::mode_supported(largest.width, largest.height));
}

TEST_F(PlatformTest, LogErrorsGoThroughThePlatformWhileItLives) {
    ::testing::internal::CaptureStderr();
    // While the platform lives, an error is written with the error prefix and a tab before the
    // formatted text.
    morvel::trace::error("FAILD to load %s setup script", "kv_game.xml");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "***!ERROR!***\t FAILD to load kv_game.xml setup script\n");
    // After reset the kernel and the bound interfaces are gone. The log must then write the same
    // form of line to stderr without going through the platform.
    reset();  // the platform is gone: the log must not reach it
    ::testing::internal::CaptureStderr();
    morvel::trace::error("after");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "***!ERROR!***\t after\n");
}

}  // namespace
