/*
 * Tests the input backend by pushing SDL events, or driving SDL virtual joysticks, and reading
 * state back through the devices a Context makes. The key table maps SDL scancodes to one-byte key
 * codes and back, and the keyboard state array is indexed by these codes with 0x80 marking a key
 * down. Devices must be acquired before reads return ok, and a window focus loss drops them and
 * what they held until acquire succeeds again. The fixture makes one Context per test and flushes
 * SDL's event queue at teardown, so events left by one test do not reach the next.
 */
#include "backend/input/devices.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "backend/input/key_table.h"
#include "tests/fixtures/sdl_events.h"

namespace input {
namespace {

using fixtures::push_joystick_button;
using fixtures::push_key;
using fixtures::push_mouse_button;
using fixtures::push_window_event;

// Each pair must map both ways; unknown or out-of-range scancodes give key 0, and key 0xFF gives
// scancode 0.
TEST(KeyTable, FollowsKeyPositions) {
    struct Case {
        SDL_Scancode scancode;
        std::uint8_t key;
    };
    for (Case c : {Case{SDL_SCANCODE_ESCAPE, 0x01}, Case{SDL_SCANCODE_W, 0x11},
                   Case{SDL_SCANCODE_RETURN, 0x1C}, Case{SDL_SCANCODE_KP_PLUS, 0x4E},
                   Case{SDL_SCANCODE_KP_ENTER, 0x9C}, Case{SDL_SCANCODE_RCTRL, 0x9D},
                   Case{SDL_SCANCODE_PRINTSCREEN, 0xB7}, Case{SDL_SCANCODE_LEFT, 0xCB},
                   Case{SDL_SCANCODE_DELETE, 0xD3}}) {
        EXPECT_EQ(key_from_scancode(c.scancode), c.key) << c.scancode;
        EXPECT_EQ(scancode_from_key(c.key), c.scancode);
    }
    EXPECT_EQ(key_from_scancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(key_from_scancode(-1), 0);
    EXPECT_EQ(key_from_scancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(scancode_from_key(0xFF), 0);
}

struct DevicesTest : ::testing::Test {
    std::unique_ptr<Context> context = Context::create();
    void SetUp() override { ASSERT_NE(context, nullptr); }
    // Flushing here keeps leftover events from reaching the next test's devices.
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
};

TEST_F(DevicesTest, PushedEventsReachTheKeyboardAndFocusLossDropsThem) {
    auto keyboard = context->create_keyboard();
    ASSERT_EQ(keyboard->acquire(), Result::ok);
    push_key(SDL_SCANCODE_LEFT, true);
    std::uint8_t keys[KEYBOARD_KEY_COUNT] = {};
    ASSERT_EQ(keyboard->get_state(keys), Result::ok);
    // 0xCB is the left arrow's code in the key table test above.
    EXPECT_EQ(keys[0xCB], 0x80);

    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    // After a focus loss reads fail, and acquire keeps failing until the focus comes back.
    EXPECT_EQ(keyboard->get_state(keys), Result::not_acquired);
    EXPECT_EQ(keyboard->acquire(), Result::not_acquired);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_EQ(keyboard->acquire(), Result::ok);
    ASSERT_EQ(keyboard->get_state(keys), Result::ok);
    EXPECT_EQ(keys[0xCB], 0) << "a key held when the focus went is not held after it";
}

TEST_F(DevicesTest, MouseMotionAndWheelAreSinceTheLastRead) {
    auto mouse = context->create_mouse();
    ASSERT_EQ(mouse->acquire(), Result::ok);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 5;
    event.motion.yrel = -3;
    SDL_PushEvent(&event);
    // The same motion is pushed twice, so the read sums them to (10, -6).
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 2;
    SDL_PushEvent(&event);
    // A flipped wheel reverses the sign of its y.
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    event.wheel.y = 1;
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&event);

    MouseState state;
    ASSERT_EQ(mouse->get_state(state), Result::ok);
    EXPECT_EQ(state.x, 10);
    EXPECT_EQ(state.y, -6);
    // The expected value works out to 120 per net notch: 2 - 1 = 1 notch.
    EXPECT_EQ(state.z, 120);  // two notches away, one flipped notch back
    // Index 1 is the right button, index 0 the left.
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.buttons[0], 0);
    // Motion and wheel count only since the last read, while the held button stays down.
    ASSERT_EQ(mouse->get_state(state), Result::ok);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[1], 0x80);
}

// A press and its release both between two reads: the first read sees the
// key or button down, the next one up; a press before a focus loss is gone.
TEST_F(DevicesTest, APressBetweenTwoReadsReadsDownOnce) {
    // A virtual controller with 2 axes, 8 buttons and no hats.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    auto keyboard = context->create_keyboard();
    auto mouse = context->create_mouse();
    auto joystick = context->create_first_joystick();
    ASSERT_NE(joystick, nullptr);
    // The instance id is what joystick events carry, and the test later uses id + 1 as another
    // stick.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    SDL_Joystick* device = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(device, nullptr);
    for (Result r : {keyboard->acquire(), mouse->acquire(), joystick->acquire()})
        ASSERT_EQ(r, Result::ok);

    // Each row taps one device and reads whether its key or button is down.
    struct Device {
        const char* name;
        std::function<void(bool)> push;
        std::function<std::uint8_t()> read;
    };
    const Device devices[] = {
        {"key", [](bool down) { push_key(SDL_SCANCODE_SPACE, down); },
         [&] {
             std::uint8_t keys[KEYBOARD_KEY_COUNT] = {};
             EXPECT_EQ(keyboard->get_state(keys), Result::ok);
             return keys[0x39];
         }},
        {"mouse button", [](bool down) { push_mouse_button(SDL_BUTTON_LEFT, down); },
         [&] {
             MouseState state;
             EXPECT_EQ(mouse->get_state(state), Result::ok);
             return state.buttons[0];
         }},
        // As a real device does, a press both changes the device's state
        // (seen at the next poll) and sends an event.
        {"joystick button",
         [id, device](bool down) {
             // The pressed state is set for the next poll, and an event is also pushed.
             SDL_JoystickSetVirtualButton(device, 5, down ? SDL_PRESSED : SDL_RELEASED);
             push_joystick_button(id, 5, down);
         },
         [&] {
             JoystickState state;
             // Polling comes before get_state, so the read reflects the device as it stands now.
             EXPECT_EQ(joystick->poll(), Result::ok);
             EXPECT_EQ(joystick->get_state(state), Result::ok);
             return state.buttons[5];
         }},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        device.push(true);
        device.push(false);
        // A press and release between two reads show down once, then up.
        EXPECT_EQ(device.read(), 0x80);
        EXPECT_EQ(device.read(), 0);
        // Held across reads it stays down; let go, it is up at the next read.
        device.push(true);
        EXPECT_EQ(device.read(), 0x80);
        EXPECT_EQ(device.read(), 0x80);
        device.push(false);
        EXPECT_EQ(device.read(), 0);
        // A tap before the window lost the focus never reaches the game.
        device.push(true);
        device.push(false);
        // Losing the focus drops the tap, so after re-acquiring the read is up.
        push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        for (Result r : {keyboard->acquire(), mouse->acquire(), joystick->acquire()})
            ASSERT_EQ(r, Result::ok);
        EXPECT_EQ(device.read(), 0);
    }
    // Another joystick's presses are not ours.
    push_joystick_button(id + 1, 5, true);
    // A button event for another instance id leaves this joystick unchanged.
    EXPECT_EQ(devices[2].read(), 0);
    // The joystick object is released before its virtual device is detached.
    joystick.reset();
    SDL_JoystickDetachVirtual(index);
}

TEST_F(DevicesTest, LayoutCharactersFollowShift) {
    std::uint8_t keys[KEYBOARD_KEY_COUNT] = {};
    // Codes 0x1E, 0x02 and 0x39 type 'a', '1' and a space.
    EXPECT_EQ(context->layout_char(0x1E, keys), 'a');
    EXPECT_EQ(context->layout_char(0x02, keys), '1');
    EXPECT_EQ(context->layout_char(0x39, keys), ' ');
    EXPECT_EQ(context->layout_char(0x1C, keys), 0);  // Enter types nothing
    // With 0x2A held, the same key types a capital.
    keys[0x2A] = 0x80;
    EXPECT_EQ(context->layout_char(0x1E, keys), 'A');
}

TEST_F(DevicesTest, VirtualJoystickAxesAreScaledWithADeadZone) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 8, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    auto joystick = context->create_first_joystick();
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(joystick->axis_count(), 2u);
    // The dead zone is set on axis 0 alone, and both axes report from -1000 to 1000.
    ASSERT_EQ(joystick->set_dead_zone(0, 1500), Result::ok);
    ASSERT_EQ(joystick->set_range(0, -1000, 1000), Result::ok);
    ASSERT_EQ(joystick->set_range(1, -1000, 1000), Result::ok);
    EXPECT_EQ(joystick->set_range(2, -1000, 1000), Result::invalid);  // no third axis

    struct Case {
        std::int32_t raw;
        std::int32_t scaled;
    };
    // The expected values fit a dead zone of 15% of 32767, about 4915: 4000 and -4915 read 0, and
    // 19660 gives (19660 - 4915) / (32767 - 4915) of 1000, about 529.
    for (Case c : {Case{0, 0}, Case{4000, 0}, Case{-4915, 0}, Case{32767, 1000},
                   Case{-32768, -1000}, Case{19660, 529}}) {
        EXPECT_EQ(joystick->scale(0, c.raw), c.scaled) << c.raw;
    }

    // Polling before acquire is refused.
    EXPECT_EQ(joystick->poll(), Result::not_acquired);  // not acquired until asked
    ASSERT_EQ(joystick->acquire(), Result::ok);
    SDL_Joystick* device = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(device, nullptr);
    SDL_JoystickSetVirtualAxis(device, 0, 32767);
    SDL_JoystickSetVirtualAxis(device, 1, -16384);
    SDL_JoystickSetVirtualButton(device, 4, SDL_PRESSED);
    ASSERT_EQ(joystick->poll(), Result::ok);
    JoystickState state;
    ASSERT_EQ(joystick->get_state(state), Result::ok);
    EXPECT_EQ(state.x, 1000);
    // Axis 1 has no dead zone: -16384 is half of -32768, so -500.
    EXPECT_EQ(state.y, -500);  // no dead zone set on y here
    EXPECT_EQ(state.buttons[4], 0x80);
    EXPECT_EQ(state.buttons[3], 0);
    joystick.reset();
    SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace input
