/*
 * Drives InputInterface with SDL events pushed onto the real SDL queue by fixture helpers. It then
 * checks the per-code states that each update_keyboard, update_mouse or update_joystick call
 * derives from those events. Keys are expected to step from held to released to clear, while mouse
 * and joystick buttons pass through an extra releasing state first. Typed text comes out of the
 * same keyboard updates, so the number of updates between a press and a read matters. Each fixture
 * test gets a fresh InputInterface and leaves the SDL queue empty, and the joystick test builds
 * its own instance around a virtual device.
 */
#include "input/input_interface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/fixtures/sdl_events.h"

namespace {

using fixtures::push_joystick_button;
using fixtures::push_key;
using fixtures::push_mouse_button;
using fixtures::push_mouse_motion;
using fixtures::push_window_event;

struct InputTest : ::testing::Test {
    InputInterface input;
    void SetUp() override { input.init(nullptr, nullptr, true, true, true); }
    // Flush the whole SDL queue so an event pushed but never consumed, such as the focus event at
    // the end of the focus test, cannot reach the next test's fresh InputInterface.
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // Press, let go, and run the update in which the character is typed.
    void tap(SDL_Scancode scancode) {
        push_key(scancode, true);
        input.update_keyboard();
        push_key(scancode, false);
        input.update_keyboard();
        // The first update after the release only reports the key released;
        // RepressInTheNextUpdateTypesNothing shows that a new press at this point types nothing.
        input.update_keyboard();
    }
};

TEST_F(InputTest, KeyStatesOverUpdates) {
    // Each row: is the key down before the update, and the state after it.
    struct Step {
        bool down;
        std::uint32_t state;
    };
    // The second sequence shows a press right after a release going straight back to held, and the
    // third shows a key kept down staying held.
    const std::vector<std::vector<Step>> sequences = {
        {{true, INPUT_STATE_HELD}, {false, INPUT_STATE_RELEASED}, {false, 0}},
        {{true, INPUT_STATE_HELD}, {false, INPUT_STATE_RELEASED}, {true, INPUT_STATE_HELD}},
        {{true, INPUT_STATE_HELD}, {true, INPUT_STATE_HELD}, {false, INPUT_STATE_RELEASED}},
    };
    for (const auto& sequence : sequences) {
        for (const Step& step : sequence) {
            push_key(SDL_SCANCODE_W, step.down);
            input.update_keyboard();
            // A mask of 0xF asks whether any state bit is set, so this ties "any state" to whether
            // a state is expected at all.
            EXPECT_TRUE(input.test_state(DIK_W, 0xF) == (step.state != 0));
            if (step.state != 0) {
                EXPECT_TRUE(input.test_state(DIK_W, step.state));
            }
        }
        // Return W to no state before the next sequence: one update turns a held key to released
        // and a second clears it, which also works when the sequence already ended released.
        push_key(SDL_SCANCODE_W, false);
        input.update_keyboard();
        input.update_keyboard();
    }
}

// A tap or click whose press and release both fall between two updates
// counts as one press: held at the first update, then released as after any
// press, and nothing more.
TEST_F(InputTest, APressAndReleaseBetweenTwoUpdatesReadsAsOnePress) {
    push_key(SDL_SCANCODE_S, true);
    push_key(SDL_SCANCODE_S, false);
    // Keys skip the releasing state that mouse buttons have: held, then released, then nothing,
    // and the tap still types its character.
    const std::uint32_t key_states[] = {INPUT_STATE_HELD, INPUT_STATE_RELEASED, 0, 0};
    for (std::uint32_t expected : key_states) {
        input.update_keyboard();
        EXPECT_EQ(input.test_state(DIK_S, 0xF), expected != 0);
        if (expected != 0) EXPECT_TRUE(input.test_state(DIK_S, expected));
    }
    EXPECT_EQ(input.get_typed_string(), "s");

    push_mouse_button(SDL_BUTTON_LEFT, true);
    push_mouse_button(SDL_BUTTON_LEFT, false);
    // Mouse buttons take one more update to clear than keys: held, releasing, released, then no
    // state.
    const std::uint32_t button_states[] = {INPUT_STATE_HELD, INPUT_STATE_RELEASING,
                                           INPUT_STATE_RELEASED, 0};
    for (std::uint32_t expected : button_states) {
        input.update_mouse();
        EXPECT_EQ(input.test_state(INPUT_MOUSE_LEFT, 0xF), expected != 0);
        if (expected != 0) EXPECT_TRUE(input.test_state(INPUT_MOUSE_LEFT, expected));
    }
}

TEST_F(InputTest, TypedLineWithBackspaceAndEnter) {
    // Typed text accumulates across taps until Return. Backspace removes the b, Return leaves only
    // a newline in the per-update string, and get_typed_line hands over the finished line "ac".
    tap(SDL_SCANCODE_A);
    tap(SDL_SCANCODE_B);
    EXPECT_EQ(input.get_typed_string(), "ab");
    tap(SDL_SCANCODE_BACKSPACE);
    tap(SDL_SCANCODE_C);
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(input.get_typed_string(), "\n");
    std::string line;
    input.get_typed_line(&line);
    EXPECT_EQ(line, "ac");
    // One more update with nothing typed empties the string again.
    input.update_keyboard();
    EXPECT_EQ(input.get_typed_string(), "");
}

// A press in the very update that would type the released key cancels the character, while the
// key's state follows the new press and reads held.
TEST_F(InputTest, RepressInTheNextUpdateTypesNothing) {
    push_key(SDL_SCANCODE_A, true);
    input.update_keyboard();
    push_key(SDL_SCANCODE_A, false);
    input.update_keyboard();
    push_key(SDL_SCANCODE_A, true);
    input.update_keyboard();
    EXPECT_EQ(input.get_typed_string(), "");
    EXPECT_TRUE(input.is_key_held(DIK_A));
}

TEST_F(InputTest, LeftControlStopsTypingButNotStates) {
    // Control goes down and is never released, and tap's first update processes it before Z
    // arrives. The Z tap then types nothing, although Control still reads held.
    push_key(SDL_SCANCODE_LCTRL, true);
    tap(SDL_SCANCODE_Z);
    EXPECT_EQ(input.get_typed_string(), "");
    EXPECT_TRUE(input.is_key_held(DIK_LCONTROL));
}

TEST_F(InputTest, MouseButtonReleasesOverThreeUpdates) {
    // Walks a left click through its release: held, then releasing with the released bit not yet
    // set, then released, then no state at all.
    push_mouse_button(SDL_BUTTON_LEFT, true);
    input.update_mouse();
    EXPECT_TRUE(input.is_left_button_held());
    push_mouse_button(SDL_BUTTON_LEFT, false);
    input.update_mouse();
    EXPECT_TRUE(input.is_left_button_releasing());
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASED));
    input.update_mouse();
    EXPECT_TRUE(input.test_state(INPUT_MOUSE_LEFT, INPUT_STATE_RELEASED));
    input.update_mouse();
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_LEFT, 0xF));

    // Two buttons pressed before one update both read held after it.
    push_mouse_button(SDL_BUTTON_RIGHT, true);
    push_mouse_button(SDL_BUTTON_MIDDLE, true);
    input.update_mouse();
    EXPECT_TRUE(input.test_state(INPUT_MOUSE_RIGHT, INPUT_STATE_HELD));
    EXPECT_TRUE(input.is_middle_button_held());
}

TEST_F(InputTest, MotionWheelAndMovedFlags) {
    // Relative motion of 3 and 4 with the cursor at 10,10; a wheel notch of -1 is expected to read
    // -120.
    push_mouse_motion(3, 4, 10, 10);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    SDL_PushEvent(&wheel);
    input.update_mouse();
    EXPECT_EQ(input.get_mouse_dx(), 3);
    EXPECT_EQ(input.get_mouse_dy(), 4);
    EXPECT_EQ(input.get_mouse_wheel(), -120);
    // The per-axis flags are expected only when one axis alone moved. A move of 3,4 sets the
    // general flag but neither axis flag, and the later move of 5,0 sets only the X flag.
    EXPECT_TRUE(input.test_state(INPUT_MOUSE_MOVED, INPUT_STATE_MOVED));
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_MOVED_X, INPUT_STATE_MOVED));
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_MOVED_Y, INPUT_STATE_MOVED));

    push_mouse_motion(5, 0, 15, 10);
    input.update_mouse();
    // Wheel and motion readings last one update: with no new wheel event the wheel reads 0, and an
    // update with no events clears the deltas and the moved flag.
    EXPECT_EQ(input.get_mouse_wheel(), 0);
    EXPECT_EQ(input.get_cursor_x(), 15);
    EXPECT_TRUE(input.test_state(INPUT_MOUSE_MOVED_X, INPUT_STATE_MOVED));
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_MOVED_Y, INPUT_STATE_MOVED));

    input.update_mouse();
    EXPECT_EQ(input.get_mouse_dx(), 0);
    EXPECT_FALSE(input.test_state(INPUT_MOUSE_MOVED, INPUT_STATE_MOVED));
}

TEST_F(InputTest, FocusLossClearsHeldKeysAndMotion) {
    push_key(SDL_SCANCODE_D, true);
    push_mouse_motion(7, 7, 0, 0);
    input.update_keyboard();
    input.update_mouse();
    EXPECT_TRUE(input.is_key_held(DIK_D));
    EXPECT_EQ(input.get_mouse_dx(), 7);

    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    push_mouse_motion(7, 7, 0, 0);  // motion without the focus is not ours
    input.update_keyboard();
    input.update_mouse();
    // Losing focus turns the held D into released as if it were let go. The motion that arrived
    // after the loss is dropped, so dx reads 0 instead of 7.
    EXPECT_TRUE(input.is_key_released(DIK_D));
    EXPECT_EQ(input.get_mouse_dx(), 0);
    // The next update clears D completely, as after an ordinary release.
    input.update_keyboard();
    EXPECT_FALSE(input.test_state(DIK_D, 0xF));
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
}

TEST_F(InputTest, CodesOutsideTheTablesAndAxes) {
    // Code 600 lies outside the state tables and the axis codes carry no state bits, so even an
    // all-ones mask finds nothing. Joystick button 40 is out of range and reads up rather than
    // down.
    EXPECT_FALSE(input.test_state(600, 0xFFFFFFFF));
    EXPECT_FALSE(input.test_state(AXIS_MOUSE_X, 0xFFFFFFFF));
    EXPECT_FALSE(input.test_state(AXIS_JOYSTICK_Y, 0xFFFFFFFF));
    EXPECT_FALSE(input.is_joystick_button_down(40));
    EXPECT_TRUE(input.is_joystick_button_up(40));
}

TEST_F(InputTest, WithoutJoystickItsStatesAndAxesStayZero) {
    // With no joystick attached, an update leaves the axes at 0 and the button states clear.
    input.update_joystick();
    EXPECT_EQ(input.get_joystick_x(), 0);
    EXPECT_FALSE(input.test_state(INPUT_JOYSTICK_BUTTON_0, 0xF));
}

TEST(InputJoystick, ButtonsAndScaledAxesFromAVirtualJoystick) {
    // Not a fixture test: the joystick subsystem must be up and the virtual device attached, with
    // 2 axes, 8 buttons and no hats, before init looks for it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
    ASSERT_GE(index, 0);
    {
        // This scope ends the InputInterface's life before the virtual joystick is detached and
        // the subsystem shut down.
        InputInterface input;
        input.init(nullptr, nullptr, true, true, true);
        SDL_Joystick* device = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(device, nullptr);
        // Full negative deflection is expected to scale to -1000.
        SDL_JoystickSetVirtualAxis(device, 0, -32768);
        SDL_JoystickSetVirtualAxis(device, 1, 3000);  // inside the dead zone
        SDL_JoystickSetVirtualButton(device, 4, SDL_PRESSED);
        input.update_joystick();  // first update acquires
        input.update_joystick();
        EXPECT_EQ(input.get_joystick_x(), -1000);
        EXPECT_EQ(input.get_joystick_y(), 0);
        EXPECT_TRUE(input.test_state(INPUT_JOYSTICK_BUTTON_0 + 4, INPUT_STATE_HELD));
        EXPECT_TRUE(input.test_state(INPUT_JOYSTICK_BUTTON_0 + 3, INPUT_STATE_RELEASING));
        EXPECT_TRUE(input.is_joystick_button_down(4));
        SDL_JoystickSetVirtualButton(device, 4, SDL_RELEASED);
        // Setting the virtual button changes the device state directly, so this update reads
        // button 4 as releasing.
        input.update_joystick();
        EXPECT_TRUE(input.test_state(INPUT_JOYSTICK_BUTTON_0 + 4, INPUT_STATE_RELEASING));
        // A button tapped between two updates reads held once.
        for (bool down : {true, false})
            push_joystick_button(SDL_JoystickInstanceID(device), 6, down);
        // Button 6's press and release are both queued before this update, yet it reports one held
        // update and then a releasing one, as keys and mouse buttons do.
        input.update_joystick();
        EXPECT_TRUE(input.test_state(INPUT_JOYSTICK_BUTTON_0 + 6, INPUT_STATE_HELD));
        input.update_joystick();
        EXPECT_TRUE(input.test_state(INPUT_JOYSTICK_BUTTON_0 + 6, INPUT_STATE_RELEASING));
    }
    // Detach the device, drop any joystick events still queued, and shut the subsystem down, so
    // later tests see no joystick.
    SDL_JoystickDetachVirtual(index);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
