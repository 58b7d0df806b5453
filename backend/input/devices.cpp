/*
 * Turns SDL events into the keyboard, mouse and joystick reads the game expects. Context starts
 * SDL's event service, with the joystick service when it starts, and registers watch_events, which
 * folds each event into one EventState shared by the context and all its devices, under that
 * state's mutex. Each device read first checks its Acquisition, then copies the current state
 * merged with the presses latched since the last read, and clears those latches. A focus loss
 * clears keys, buttons, latches and motion and bumps a counter, which voids every earlier
 * acquisition, so devices must call acquire again once focus returns. Joystick axes and held
 * buttons come from SDL directly; only button presses come from events.
 */
#include "backend/input/devices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>

#include "backend/input/key_table.h"

namespace input {

// Device state as the events leave it; written by the event watch (on whatever
// thread delivers the event) and read by the devices on the main thread.
struct EventState {
    // Guards every field below: watch_events takes it for each event, and each device read takes
    // it while copying and clearing.
    std::mutex lock;
    std::uint8_t keys[KEYBOARD_KEY_COUNT] = {};
    // Presses seen since each device's last read. The game reads its devices
    // once a frame; a key or button pressed and let go within one frame (a
    // quick tap, a touchpad click) would otherwise leave no trace, so every
    // press reads as down once.
    std::uint8_t pressed_keys[KEYBOARD_KEY_COUNT] = {};
    // Indexed like buttons, by the slot mouse_button_index gives.
    std::uint8_t pressed_buttons[4] = {};
    std::uint8_t pressed_joystick_buttons[JOYSTICK_BUTTON_COUNT] = {};
    // While it is -1, no joystick button event is latched.
    std::int32_t joystick_id = -1;  // the instance of the one joystick opened
    // Motion and wheel add up between mouse reads; Mouse::get_state hands them out and sets them
    // back to 0.
    std::int32_t motion_x = 0;
    std::int32_t motion_y = 0;
    // In WHEEL_DELTA units: two notches away from the user read 240.
    std::int32_t wheel = 0;
    std::uint8_t buttons[4] = {};
    bool focused = true;
    // Grows at every focus loss; a device acquired before then has lost its acquisition.
    std::uint32_t focus_losses = 0;
    // Set by the first motion event; until then get_cursor asks SDL instead.
    bool cursor_known = false;
    std::int32_t cursor_x = 0;
    std::int32_t cursor_y = 0;
};

namespace {

constexpr std::int32_t WHEEL_DELTA = 120;
constexpr std::uint8_t DOWN = 0x80;

// Slot in the button arrays for an SDL button; -1 for any other button, which the watch then
// ignores.
int mouse_button_index(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
    }
}

// Runs with the lock held, from watch_events. Latches are cleared too, so a press made before the
// loss is not reported after focus returns; the cursor position is kept.
void lose_focus(EventState& s) {
    s.focused = false;
    ++s.focus_losses;
    std::memset(s.keys, 0, sizeof(s.keys));
    std::memset(s.buttons, 0, sizeof(s.buttons));
    std::memset(s.pressed_keys, 0, sizeof(s.pressed_keys));
    std::memset(s.pressed_buttons, 0, sizeof(s.pressed_buttons));
    std::memset(s.pressed_joystick_buttons, 0, sizeof(s.pressed_joystick_buttons));
    s.motion_x = s.motion_y = s.wheel = 0;
}

// Registered by Context through SDL_AddEventWatch with the EventState as user data, and returns 0
// in every case.
int SDLCALL watch_events(void* user, SDL_Event* event) {
    auto& s = *static_cast<EventState*>(user);
    std::lock_guard<std::mutex> guard(s.lock);
    switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Scancodes with no key code give 0, and such events are dropped.
            std::uint8_t key = key_from_scancode(event->key.keysym.scancode);
            bool down = event->type == SDL_KEYDOWN;
            // A key let go always counts, so nothing sticks down across a focus change.
            if (key != 0 && (!down || s.focused)) {
                s.keys[key] = down ? DOWN : 0;
                // Only presses set the latch and a release leaves it, so a tap between two reads
                // still reads as down once.
                if (down) s.pressed_keys[key] = DOWN;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (s.focused) {
                // Relative motion counts only while focused, but the absolute cursor position
                // below is kept current either way.
                s.motion_x += event->motion.xrel;
                s.motion_y += event->motion.yrel;
            }
            s.cursor_known = true;
            s.cursor_x = event->motion.x;
            s.cursor_y = event->motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int index = mouse_button_index(event->button.button);
            bool down = event->type == SDL_MOUSEBUTTONDOWN;
            if (index >= 0 && (!down || s.focused)) {
                s.buttons[index] = down ? DOWN : 0;
                if (down) s.pressed_buttons[index] = DOWN;
            }
            break;
        }
        case SDL_JOYBUTTONDOWN:
            // The button's state itself is read from the device; only the
            // press is kept here, for a press the next read would miss.
            if (s.focused && event->jbutton.which == s.joystick_id &&
                event->jbutton.button < JOYSTICK_BUTTON_COUNT) {
                s.pressed_joystick_buttons[event->jbutton.button] = DOWN;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (s.focused) {
                std::int32_t notches = event->wheel.y;
                if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    // Negated so that positive still means away from the user: one flipped notch
                    // with y 1 adds -120.
                    notches = -notches;
                }
                s.wheel += notches * WHEEL_DELTA;
            }
            break;
        case SDL_WINDOWEVENT:
            // Other window events are ignored. Regaining focus does not restore earlier
            // acquisitions, because the loss counter has already moved on.
            if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                lose_focus(s);
            } else if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                s.focused = true;
            }
            break;
        default:
            break;
    }
    return 0;
}

// Characters of the typing keys on a US layout, for when SDL has no keymap
// (its video service is not running).
std::uint8_t us_layout_char(std::uint8_t key) {
    // Each row gives the characters of consecutive key codes starting at first: key 0x12 falls in
    // the row at 0x10, offset 2, giving 'e'.
    static constexpr struct {
        std::uint8_t first;
        const char* text;
    } ROWS[] = {{0x02, "1234567890-="},
                {0x10, "qwertyuiop[]"},
                {0x1E, "asdfghjkl;'`"},
                {0x2B, "\\zxcvbnm,./"},
                {0x39, " "}};
    for (const auto& row : ROWS) {
        std::size_t length = std::strlen(row.text);
        // Codes outside every row give 0: the space row covers 0x39 only, so 0x3A types nothing.
        if (key >= row.first && key < row.first + length) {
            return static_cast<std::uint8_t>(row.text[key - row.first]);
        }
    }
    return 0;
}

}  // namespace

// ---- Acquisition ----

Result Acquisition::acquire(EventState& state) {
    std::lock_guard<std::mutex> guard(state.lock);
    // Outside the focus the attempt fails and drops any earlier hold as well.
    if (!state.focused) {
        acquired = false;
        return Result::not_acquired;
    }
    acquired = true;
    // held compares against this count, so any later focus loss ends the hold.
    acquired_at = state.focus_losses;
    return Result::ok;
}

bool Acquisition::held(const EventState& state) {
    if (acquired && state.focused && acquired_at == state.focus_losses) {
        return true;
    }
    // Dropped for good, so focus coming back does not revive it; only acquire does.
    acquired = false;
    return false;
}

bool Acquisition::held_locking(EventState& state) {
    std::lock_guard<std::mutex> guard(state.lock);
    return held(state);
}

// ---- Keyboard ----

Result Keyboard::acquire() { return acquisition.acquire(*state); }

void Keyboard::unacquire() { acquisition.release(); }

Result Keyboard::get_state(std::uint8_t keys[KEYBOARD_KEY_COUNT]) {
    // The lock spans the check, the copy and the clearing, so no event can land between them.
    std::lock_guard<std::mutex> guard(state->lock);
    if (!acquisition.held(*state)) {
        return Result::not_acquired;
    }
    for (std::size_t key = 0; key < KEYBOARD_KEY_COUNT; ++key) {
        // A key pressed and released since the last read has keys 0 and pressed_keys 0x80, so it
        // reads 0x80 this once.
        keys[key] = state->keys[key] | state->pressed_keys[key];
    }
    // The latches are shared by every Keyboard of the context, so a read by one clears them for
    // the others.
    std::memset(state->pressed_keys, 0, sizeof(state->pressed_keys));
    return Result::ok;
}

// ---- Mouse ----

Mouse::~Mouse() { capture(false); }

void Mouse::capture(bool on) {
    // Nothing to do when already in the wanted state or without SDL video; captured changes only
    // when SDL reports success, so a failed attempt is retried at the next read.
    if (on == captured || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    // Capture only a window that really has the keyboard focus; off-screen
    // windows never get it, so tests never capture.
    if (on && SDL_GetKeyboardFocus() == nullptr) {
        return;
    }
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0) {
        captured = on;
    }
}

Result Mouse::acquire() { return acquisition.acquire(*state); }

// Releasing the hold also gives the pointer back.
void Mouse::unacquire() {
    acquisition.release();
    capture(false);
}

Result Mouse::get_state(MouseState& out) {
    bool ok;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        ok = acquisition.held(*state);
        if (ok) {
            out.x = state->motion_x;
            out.y = state->motion_y;
            out.z = state->wheel;
            for (std::size_t button = 0; button < std::size(out.buttons); ++button) {
                out.buttons[button] = state->buttons[button] | state->pressed_buttons[button];
            }
            std::memset(state->pressed_buttons, 0, sizeof(state->pressed_buttons));
            // Motion and wheel restart from 0, so each read reports only what happened since the
            // one before.
            state->motion_x = state->motion_y = state->wheel = 0;
        }
    }
    // Capture follows every read, after the lock is released: dropped when the hold is gone,
    // requested again on each successful read until it takes.
    if (!ok) {
        capture(false);
        return Result::not_acquired;
    }
    capture(true);
    return Result::ok;
}

// ---- Joystick ----

Joystick::Joystick(std::shared_ptr<EventState> state, void* device)
    : state(std::move(state)), device(device) {}

Joystick::~Joystick() {
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Cleared before the device closes, so the watch stops latching presses for it.
        state->joystick_id = -1;
    }
    SDL_JoystickClose(static_cast<SDL_Joystick*>(device));
}

std::uint32_t Joystick::axis_count() const {
    // A negative count from SDL becomes 0, and anything above 6 becomes 6.
    int count = SDL_JoystickNumAxes(static_cast<SDL_Joystick*>(device));
    return static_cast<std::uint32_t>(std::clamp(count, 0, static_cast<int>(JOYSTICK_AXIS_COUNT)));
}

Result Joystick::set_dead_zone(std::uint32_t axis, std::uint32_t dead_zone) {
    // Accepts any of the six slots, present or not; 10000 is the whole half travel.
    if (axis >= JOYSTICK_AXIS_COUNT || dead_zone > 10000) {
        return Result::invalid;
    }
    axes[axis].dead_zone = dead_zone;
    return Result::ok;
}

Result Joystick::set_range(std::uint32_t axis, std::int32_t minimum, std::int32_t maximum) {
    // Unlike the dead zone, the range can only be set on an axis the device has, and minimum must
    // be strictly below maximum.
    if (axis >= axis_count() || minimum >= maximum) {
        return Result::invalid;
    }
    axes[axis].minimum = minimum;
    axes[axis].maximum = maximum;
    return Result::ok;
}

// With the default range 0 to 65535, raw 32767 gives 65535, -32768 gives 0, and 0 gives
// lround(32767.5), which is 32768. With a dead zone of 1000, raw 16384 gives travel about 0.5,
// scaled (0.5 - 0.1) / 0.9, about 0.444, so the value is about 47331.
std::int32_t Joystick::scale(std::uint32_t axis, std::int32_t raw) const {
    if (axis >= JOYSTICK_AXIS_COUNT) {
        return 0;
    }
    const Axis& a = axes[axis];
    double centre = (static_cast<double>(a.minimum) + a.maximum) / 2.0;
    double half = (static_cast<double>(a.maximum) - a.minimum) / 2.0;
    // Different divisors, so both raw ends, -32768 and 32767, reach full travel.
    double travel = raw >= 0 ? raw / 32767.0 : raw / 32768.0;
    double magnitude = std::min(std::fabs(travel), 1.0);
    double zone = a.dead_zone / 10000.0;
    // Inside the dead zone the axis reads centre; beyond it the rest of the
    // travel is spread over the whole half range, so the extremes stay reachable.
    if (magnitude <= zone || zone >= 1.0) {
        return static_cast<std::int32_t>(std::lround(centre));
    }
    double scaled = (magnitude - zone) / (1.0 - zone);
    double value = centre + std::copysign(scaled * half, travel);
    return static_cast<std::int32_t>(std::lround(value));
}

Result Joystick::acquire() {
    // A detached device reports input_lost and drops its hold instead of being acquired.
    if (!SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(device))) {
        acquisition.release();
        return Result::input_lost;
    }
    return acquisition.acquire(*state);
}

void Joystick::unacquire() { acquisition.release(); }

Result Joystick::poll() {
    if (!acquisition.held_locking(*state)) {
        return Result::not_acquired;
    }
    // Refreshes SDL's joystick values, which get_state then reads.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(static_cast<SDL_Joystick*>(device))) {
        acquisition.release();
        return Result::input_lost;
    }
    return Result::ok;
}

Result Joystick::get_state(JoystickState& out) {
    auto* joystick = static_cast<SDL_Joystick*>(device);
    // The values read below are those of SDL's last joystick update, which poll makes.
    if (!acquisition.held_locking(*state)) {
        return Result::not_acquired;
    }
    if (!SDL_JoystickGetAttached(joystick)) {
        acquisition.release();
        return Result::input_lost;
    }
    std::int32_t values[JOYSTICK_AXIS_COUNT] = {};
    const std::uint32_t axes_present = axis_count();
    for (std::uint32_t axis = 0; axis < JOYSTICK_AXIS_COUNT; ++axis) {
        std::int32_t raw =
            axis < axes_present ? SDL_JoystickGetAxis(joystick, static_cast<int>(axis)) : 0;
        values[axis] = scale(axis, raw);
    }
    out.x = values[0];
    out.y = values[1];
    out.z = values[2];
    out.rx = values[3];
    out.ry = values[4];
    out.rz = values[5];
    int buttons =
        std::min(SDL_JoystickNumButtons(joystick), static_cast<int>(JOYSTICK_BUTTON_COUNT));
    for (int i = 0; i < static_cast<int>(JOYSTICK_BUTTON_COUNT); ++i) {
        // Slots past the device's own button count read up.
        out.buttons[i] = i < buttons && SDL_JoystickGetButton(joystick, i) ? DOWN : 0;
    }
    // The lock is taken only to merge and clear the latched presses; the SDL reads above run
    // without it.
    std::lock_guard<std::mutex> guard(state->lock);
    for (std::size_t i = 0; i < JOYSTICK_BUTTON_COUNT; ++i) {
        out.buttons[i] |= state->pressed_joystick_buttons[i];
    }
    std::memset(state->pressed_joystick_buttons, 0, sizeof(state->pressed_joystick_buttons));
    return Result::ok;
}

// ---- Context ----

Context::Context(std::shared_ptr<EventState> state, std::uint32_t subsystems)
    : state(std::move(state)), subsystems(subsystems) {
    // The watch gets a raw pointer; the state stays alive through the shared pointer held here
    // until the destructor removes the watch.
    SDL_AddEventWatch(watch_events, this->state.get());
}

Context::~Context() {
    SDL_DelEventWatch(watch_events, state.get());
    // Quits only the services that create actually started.
    SDL_QuitSubSystem(subsystems);
}

std::unique_ptr<Context> Context::create() {
    // First events and joystick together; if that fails, events alone.
    std::uint32_t subsystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK;
    if (SDL_InitSubSystem(subsystems) != 0) {
        // Without joystick support the keyboard and mouse still work.
        subsystems = SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(subsystems) != 0) {
            return nullptr;
        }
    }
    return std::unique_ptr<Context>(new Context(std::make_shared<EventState>(), subsystems));
}

std::unique_ptr<Keyboard> Context::create_keyboard() { return std::make_unique<Keyboard>(state); }

std::unique_ptr<Mouse> Context::create_mouse() { return std::make_unique<Mouse>(state); }

// Opens indices in order and keeps the first that opens. Latched presses are cleared, so none from
// an earlier joystick carry over to this one.
std::unique_ptr<Joystick> Context::create_first_joystick() {
    if ((subsystems & SDL_INIT_JOYSTICK) == 0) {
        return nullptr;
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_Joystick* joystick = SDL_JoystickOpen(i)) {
            std::lock_guard<std::mutex> guard(state->lock);
            state->joystick_id = SDL_JoystickInstanceID(joystick);
            std::memset(state->pressed_joystick_buttons, 0,
                        sizeof(state->pressed_joystick_buttons));
            return std::make_unique<Joystick>(state, joystick);
        }
    }
    return nullptr;
}

bool Context::has_focus() const {
    std::lock_guard<std::mutex> guard(state->lock);
    return state->focused;
}

bool Context::get_cursor(std::int32_t& x, std::int32_t& y) const {
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // The position from the last motion event wins; only before the first one is SDL asked,
        // and only when its video service runs.
        if (state->cursor_known) {
            x = state->cursor_x;
            y = state->cursor_y;
            return true;
        }
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    int mx = 0;
    int my = 0;
    SDL_GetMouseState(&mx, &my);
    x = mx;
    y = my;
    return true;
}

std::uint8_t Context::layout_char(std::uint8_t key,
                                  const std::uint8_t keys[KEYBOARD_KEY_COUNT]) const {
    // The key goes back to its SDL scancode, whose keycode under the current layout is its
    // character; without video or a mapping, the US table stands in.
    int scancode = scancode_from_key(key);
    if (scancode == 0) {
        return 0;
    }
    SDL_Keycode code = SDLK_UNKNOWN;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        code = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    }
    if (code == SDLK_UNKNOWN) {
        code = us_layout_char(key);
    }
    if (code < 0x20 || code == 0x7F || code > 0xFF) {
        return 0;  // control keys and characters beyond Latin-1 type nothing
    }
    // Keys 0x2A and 0x36 are the two Shift keys in this numbering; Shift comes from the caller's
    // table, Caps Lock from SDL.
    bool shift = (keys[0x2A] & DOWN) != 0 || (keys[0x36] & DOWN) != 0;
    bool caps = (SDL_GetModState() & KMOD_CAPS) != 0;
    // Letters are raised when exactly one of Shift and Caps Lock applies: 'a' with both stays 'a'.
    // Other characters ignore Shift, so '1' stays '1'.
    if (code >= 'a' && code <= 'z' && shift != caps) {
        code -= 'a' - 'A';
    }
    return static_cast<std::uint8_t>(code);
}

}  // namespace input
