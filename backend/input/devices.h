#pragma once

#include <cstdint>
#include <memory>

#include "backend/input/device_state.h"

namespace input {

struct EventState;

// A device's hold on its events: granted only while the game's windows have
// the focus, and gone at the next focus loss, so that keys and motion meant
// for another program never reach the game.
class Acquisition {
public:
    Result acquire(EventState& state);
    void release() { acquired = false; }
    // Whether the hold still stands; the caller holds `state.lock`. A lost
    // hold is dropped, so the device must be acquired again.
    bool held(const EventState& state);
    // As held(), taking the lock itself.
    bool held_locking(EventState& state);

private:
    bool acquired = false;
    std::uint32_t acquired_at = 0;
};

// The keyboard: a 256-byte table by key code, 0x80 for a key that is down,
// or pressed since the last read (a tap between two reads reads as down once;
// the same holds for mouse and joystick buttons).
// Reads fail while the device is not acquired; it cannot be acquired while the
// game's windows lack the focus, and losing the focus unacquires it.
class Keyboard {
public:
    explicit Keyboard(std::shared_ptr<EventState> state) : state(std::move(state)) {}
    Result acquire();
    void unacquire();
    Result get_state(std::uint8_t keys[KEYBOARD_KEY_COUNT]);

private:
    std::shared_ptr<EventState> state;
    Acquisition acquisition;
};

// The mouse: motion and wheel since the last read, and the buttons. While the
// game has the focus the pointer is captured (relative mode), so motion keeps
// coming at the edge of the window, as raw mouse input does.
class Mouse {
public:
    explicit Mouse(std::shared_ptr<EventState> state) : state(std::move(state)) {}
    ~Mouse();
    Result acquire();
    void unacquire();
    Result get_state(MouseState& out);

private:
    void capture(bool on);

    std::shared_ptr<EventState> state;
    Acquisition acquisition;
    bool captured = false;
};

// The first attached joystick. Axes are reported in the range set for them
// (0 to 65535 until set), with a dead zone around the centre in ten-thousandths
// of the axis's half travel.
class Joystick {
public:
    Joystick(std::shared_ptr<EventState> state, void* device);
    ~Joystick();
    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    std::uint32_t axis_count() const;
    Result set_dead_zone(std::uint32_t axis, std::uint32_t dead_zone);
    Result set_range(std::uint32_t axis, std::int32_t minimum, std::int32_t maximum);
    Result acquire();
    void unacquire();
    Result poll();
    Result get_state(JoystickState& out);

    // Scales a raw axis value (-32768..32767) into the axis's range.
    std::int32_t scale(std::uint32_t axis, std::int32_t raw) const;

private:
    struct Axis {
        std::int32_t minimum = 0;
        std::int32_t maximum = 65535;
        std::uint32_t dead_zone = 0;
    };

    std::shared_ptr<EventState> state;
    void* device;
    Axis axes[JOYSTICK_AXIS_COUNT];
    Acquisition acquisition;
};

// The input context: starts SDL's event and joystick services and keeps the
// device state from every event through an event watch (so events pushed by
// tests count as real ones). Focus counts as held until a window reports it lost.
class Context {
public:
    // Null when SDL's event service cannot start.
    static std::unique_ptr<Context> create();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    std::unique_ptr<Keyboard> create_keyboard();
    std::unique_ptr<Mouse> create_mouse();
    // The first joystick that opens, null when none is attached.
    std::unique_ptr<Joystick> create_first_joystick();

    bool has_focus() const;
    // The cursor in the focused window's client area; false when unknown.
    bool get_cursor(std::int32_t& x, std::int32_t& y) const;
    // The character a key types under the current layout, with Shift (from
    // `keys`) and Caps Lock applied to letters; 0 when it types none.
    std::uint8_t layout_char(std::uint8_t key, const std::uint8_t keys[KEYBOARD_KEY_COUNT]) const;

private:
    Context(std::shared_ptr<EventState> state, std::uint32_t subsystems);

    std::shared_ptr<EventState> state;
    std::uint32_t subsystems;
};

}  // namespace input
