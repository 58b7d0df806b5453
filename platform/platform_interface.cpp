/*
 * Implements the platform module over the window backend. Windows live as heap WindowRecords in an
 * id-keyed map that the module owns. create_fullscreen_window and create_window fill a record,
 * create its native window and store it, and apply_window_changes later brings the native window
 * in line with the record's dirty flags. pump_messages feeds each backend event to handle_event,
 * which updates the matching record and the current window and leaves one code in a shared global;
 * the pump returns that code and clears it. Display-mode calls only check whether a size is
 * offered, and key queries keep a per-code state array.
 */
#include "platform/platform_interface.h"

#include <algorithm>

#include "backend/window/window_system.h"
#include "kernel/interfaces.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "platform/platform_key_table.h"

// Persists between events of one pump; record_message writes it, and once it holds the close code
// only pump_messages can reset it.
PlatformMessage g_last_platform_message = PLATFORM_MSG_NONE;

namespace {

// The values poll_key stores per key code and the is_key_* queries compare against.
constexpr std::uint32_t KEY_STATE_IDLE = 0;
constexpr std::uint32_t KEY_STATE_RELEASING = 1;
constexpr std::uint32_t KEY_STATE_HELD = 2;
constexpr std::uint32_t KEY_STATE_RELEASED = 4;

// Has the shape of the log's message-box hook; it casts the module back to PlatformInterface, so
// only a PlatformInterface may be registered with it, as the constructor does.
void show_log_box(ModuleInterface* platform, const char* caption, const char* text) {
    static_cast<PlatformInterface*>(platform)->log_box(caption, text);
}

// Any mode other than the two known ones, such as the 0 of a default WindowRecord, gets no style.
window::Style style_of(std::uint32_t mode) {
    if (mode == WINDOW_MODE_FULLSCREEN) return window::Style::popup;
    if (mode == WINDOW_MODE_WINDOWED) return window::Style::overlapped;
    return window::Style::none;
}

}  // namespace

// From here on, log lines meant for the screen reach log_box; the destructor undoes this before
// the object goes away.
PlatformInterface::PlatformInterface() { set_platform_message_box(&show_log_box); }

PlatformInterface::~PlatformInterface() {
    // The log must not reach a platform that is gone.
    set_platform_message_box(nullptr);
    // Native windows outlive the records: rendering, deleted after us, may
    // still hold its context on one. They close at the program's end.
    for (auto& [id, record] : windows) delete record;
    windows.clear();
}

// The instance handle read here gates window creation: while it stays null, both create calls
// return RESULT_FAIL before allocating anything.
std::uint32_t PlatformInterface::init(Kernel* kernel) {
    bind_interfaces(kernel);
    if (g_repository != nullptr) {
        void* handle = nullptr;
        g_repository->get_ref("Application - Instance Handle", &handle);
        instance = handle;
    }
    if (!window::init_video()) {
        morvel::trace::error("Could not start the video system");
        return RESULT_OK;
    }
    window::Mode mode;
    if (!window::desktop_mode(&mode)) {
        message_box("Error", "Could Not Enum Display Settings");
        return RESULT_OK;
    }
    // Compared against the record's defaults of 640 x 480 x 32. A 1920 x 1080 x 32 desktop updates
    // the width and height and sets changed, and leaves bits alone; restore_desktop_mode later
    // returns to these values.
    if (mode.width != desktop_mode.width || mode.height != desktop_mode.height) {
        desktop_mode.width = static_cast<std::uint16_t>(mode.width);
        desktop_mode.height = static_cast<std::uint16_t>(mode.height);
        desktop_mode.changed = true;
    }
    if (mode.bits != desktop_mode.bits) {
        desktop_mode.bits = static_cast<std::uint16_t>(mode.bits);
        desktop_mode.changed = true;
    }
    return RESULT_OK;
}

void PlatformInterface::register_window_class() {
    // The window system needs no class; the flag keeps the module's record
    // of what it did.
    class_registered = true;
}

// Only the two known modes touch the fullscreen flag. The popup style is sized from
// requested_mode, so callers must set requested_mode before this runs, as create_fullscreen_window
// does.
void PlatformInterface::create_native_window(WindowRecord* record) {
    if (record->mode == WINDOW_MODE_FULLSCREEN) fullscreen = true;
    if (record->mode == WINDOW_MODE_WINDOWED) fullscreen = false;
    record->hwnd = window::create(record->title.c_str(), record->x, record->y, record->width,
                                  record->height, style_of(record->mode));
    if (record->hwnd != nullptr && record->mode == WINDOW_MODE_FULLSCREEN) {
        window::Mode wanted{requested_mode.width, requested_mode.height, requested_mode.bits};
        window::set_style(record->hwnd, window::Style::popup, &wanted);
    }
}

// Takes ownership of record. The lookup comes before the assignment, so an old record under the
// same id is still reachable to destroy; the current window is cleared so later id-0 calls cannot
// reach the deleted record.
void PlatformInterface::store_record(WindowRecord* record) {
    auto it = windows.find(record->id);
    if (it != windows.end()) {
        // A window made again under the same id replaces the old one whole.
        window::destroy(it->second->hwnd);
        delete it->second;
        if (current_window == record->id) current_window = 0;
    }
    windows[record->id] = record;
}

// Order matters here: requested_mode is updated first because create_native_window reads it for
// the popup style. changed is set only when a value really differs.
std::uint32_t PlatformInterface::create_fullscreen_window(std::uint32_t id, const char* title,
                                                          std::uint16_t width, std::uint16_t height,
                                                          std::uint16_t bits) {
    if (instance == nullptr) return RESULT_FAIL;
    auto* record = new WindowRecord();
    record->id = id;
    record->title = title != nullptr ? title : "";
    record->width = width;
    record->height = height;
    record->geometry_dirty = true;
    record->mode_dirty = true;
    record->mode = WINDOW_MODE_FULLSCREEN;
    if (width != requested_mode.width || height != requested_mode.height) {
        requested_mode.width = width;
        requested_mode.height = height;
        requested_mode.changed = true;
    }
    if (bits != requested_mode.bits) {
        requested_mode.bits = bits;
        requested_mode.changed = true;
    }
    change_display_mode(width, height, bits);
    register_window_class();
    create_native_window(record);
    store_record(record);
    return RESULT_OK;
}

// The unsigned x and y become signed, so values above 32767 wrap around; for example, 65535 is
// stored as -1, a window just left of the screen.
std::uint32_t PlatformInterface::create_window(std::uint32_t id, const char* title, std::uint16_t x,
                                               std::uint16_t y, std::uint16_t width,
                                               std::uint16_t height) {
    if (instance == nullptr) return RESULT_FAIL;
    auto* record = new WindowRecord();
    record->id = id;
    record->title = title != nullptr ? title : "";
    record->x = static_cast<std::int16_t>(x);
    record->y = static_cast<std::int16_t>(y);
    record->width = width;
    record->height = height;
    record->geometry_dirty = true;
    record->mode_dirty = true;
    record->mode = WINDOW_MODE_WINDOWED;
    register_window_class();
    create_native_window(record);
    store_record(record);
    return RESULT_OK;
}

// Id 0 means the current window, and it finds nothing while no window is current.
WindowRecord* PlatformInterface::find_record(std::uint32_t id) {
    if (id == 0) id = current_window;
    if (id == 0) return nullptr;
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second;
}

// A linear search by native handle, so events can reach their own window's record; a null handle
// matches nothing even if a record's creation produced no window.
WindowRecord* PlatformInterface::find_record(const window::NativeWindow* hwnd) {
    if (hwnd == nullptr) return nullptr;
    for (auto& [id, record] : windows)
        if (record->hwnd == hwnd) return record;
    return nullptr;
}

void* PlatformInterface::get_window_handle(std::uint32_t id) {
    WindowRecord* record = find_record(id);
    return record != nullptr ? record->hwnd : nullptr;
}

void PlatformInterface::show_window(std::uint32_t id) {
    WindowRecord* record = find_record(id);
    if (record == nullptr) return;
    window::show(record->hwnd);
    // Showing a window activates it at once, before any pump: rendering asks
    // for the current window right after the game window is shown, and some
    // window systems never send a focus event at all.
    if (record->hwnd != nullptr) activate(record->id);
}

void PlatformInterface::hide_window(std::uint32_t id) {
    WindowRecord* record = find_record(id);
    if (record != nullptr) window::hide(record->hwnd);
}

void PlatformInterface::set_cursor_position(int x, int y) {
    (void)x;
    (void)y;
    window::warp_cursor(0, 0);
}

bool PlatformInterface::is_fullscreen() { return fullscreen; }

// out may be null, in which case the call only tells whether the id exists.
std::uint32_t PlatformInterface::get_window(std::uint32_t id, WindowRecord** out) {
    WindowRecord* record = find_record(id);
    if (record == nullptr) return RESULT_FAIL;
    if (out != nullptr) *out = record;
    return RESULT_OK;
}

// The record is the interface: callers edit x, y, width, height or mode, set the dirty flags and
// call this. A mode change switches the display, restyles the window and forces a geometry pass.
// With neither flag set, nothing is done. For example, after a moved event only move_resize runs.
std::uint32_t PlatformInterface::apply_window_changes(std::uint32_t id, void* unused_record,
                                                      std::uint32_t unused_flag) {
    (void)unused_record;
    (void)unused_flag;
    WindowRecord* record = find_record(id);
    if (record == nullptr) return RESULT_FAIL;
    if (record->mode_dirty) {
        if (record->mode == WINDOW_MODE_WINDOWED) {
            restore_desktop_mode();
            fullscreen = false;
        } else if (record->mode == WINDOW_MODE_FULLSCREEN) {
            change_display_mode(requested_mode.width, requested_mode.height, requested_mode.bits);
            fullscreen = true;
        }
        window::Mode wanted{requested_mode.width, requested_mode.height, requested_mode.bits};
        window::set_style(record->hwnd, style_of(record->mode), &wanted);
        record->mode_dirty = false;
        record->geometry_dirty = true;
    } else if (!record->geometry_dirty) {
        return RESULT_OK;
    }
    // Reached after a mode change and whenever only geometry is dirty.
    window::move_resize(record->hwnd, record->x, record->y, record->width, record->height);
    record->geometry_dirty = false;
    return RESULT_OK;
}

// Hands out the member itself, not a copy: edits the caller makes are what
// apply_display_mode_request and apply_window_changes later read.
std::uint32_t PlatformInterface::get_display_mode_request(DisplayMode** out) {
    if (out != nullptr) *out = &requested_mode;
    return RESULT_OK;
}

// Acts only when the mode is flagged changed and apply is true; changed is cleared whatever
// change_display_mode returns.
std::uint32_t PlatformInterface::apply_display_mode_request(DisplayMode* mode, bool apply) {
    if (mode != nullptr && mode->changed && apply) {
        change_display_mode(mode->width, mode->height, mode->bits);
        mode->changed = false;
    }
    return RESULT_OK;
}

std::uint32_t PlatformInterface::restore_desktop_mode() {
    return change_display_mode(desktop_mode.width, desktop_mode.height, desktop_mode.bits);
}

// Only width and height decide. For example, a request of 1920 x 1080 on a 1920 x 1080 display
// returns RESULT_OK at once, whatever bits asks for.
std::uint32_t PlatformInterface::change_display_mode(std::uint16_t width, std::uint16_t height,
                                                     std::uint16_t bits) {
    (void)bits;  // the colour depth of a running display cannot change here
    window::Mode current;
    if (!window::current_mode(&current)) {
        message_box("Error", "Could Not Enum Display Settings");
        return RESULT_FAIL;
    }
    if (current.width == width && current.height == height) return RESULT_OK;
    // The switch itself happens when a full-screen window is shown at this
    // size; here only whether the display offers it is decided.
    if (!window::mode_supported(width, height)) {
        message_box("Error", "Display Mode Not Compatible");
        return RESULT_FAIL;
    }
    return RESULT_OK;
}

// The fields are 16-bit, so each side is clamped to 65535 first; bits and changed in out are left
// as they were.
void PlatformInterface::get_largest_display_mode(DisplayMode* out) {
    if (out == nullptr) return;
    const window::Mode largest = window::window_size_limit();
    out->width = static_cast<std::uint16_t>(std::min(largest.width, 0xFFFF));
    out->height = static_cast<std::uint16_t>(std::min(largest.height, 0xFFFF));
}

void PlatformInterface::message_box(const char* caption, const char* text) {
    window::message_box(caption, text);
}

void PlatformInterface::log_box(const char* caption, const char* text) {
    window::message_box_quiet(caption, text);
}

std::uint32_t PlatformInterface::poll_key(std::uint8_t key) {
    // key is 8-bit, so the index stays below 256, well inside the 512-entry array.
    std::uint32_t& state = key_state[key];
    // A code the key table names no key for reads as up. Its virtual-key number has no meaning
    // on this window system, so a key that has one is read by its code, through the one code to
    // key-position table the window and input backends share.
    if (platform_virtual_key(key) != 0 && window::key_down(key)) {
        state = KEY_STATE_HELD;
    } else if (state == KEY_STATE_HELD) {
        state = KEY_STATE_RELEASING;
        state = KEY_STATE_RELEASED;
    } else if (state == KEY_STATE_RELEASED) {
        state = KEY_STATE_IDLE;
    }
    return state;
}

// Each query advances the stored state, so two queries in a row can disagree. For example, once a
// held key is let go, the first poll returns released and the next returns idle.
bool PlatformInterface::is_key_held(std::uint8_t key) { return poll_key(key) == KEY_STATE_HELD; }

bool PlatformInterface::is_key_releasing(std::uint8_t key) {
    return poll_key(key) == KEY_STATE_RELEASING;
}

bool PlatformInterface::is_key_released(std::uint8_t key) {
    return poll_key(key) == KEY_STATE_RELEASED;
}

void* PlatformInterface::load_module(const char* file) {
    // No module of this program is loaded at run time, and loading a library
    // named by a caller would run whatever code that name points at.
    (void)file;
    return nullptr;
}

void PlatformInterface::record_message(PlatformMessage message) {
    // A close request outranks anything that follows it in the same pump:
    // losing it would ignore the user.
    if (g_last_platform_message == PLATFORM_MSG_CLOSE) return;
    g_last_platform_message = message;
}

// Makes id the target of id-0 lookups and queues the activate code, which a pending close still
// outranks.
void PlatformInterface::activate(std::uint32_t id) {
    current_window = id;
    record_message(PLATFORM_MSG_ACTIVATE);
}

// For move and size, the rectangle is read back from the backend, not taken from the event. The
// message code is recorded even when no record matches the event's window.
void PlatformInterface::handle_event(const window::Event& event) {
    switch (event.kind) {
        case window::EventKind::moved:
        case window::EventKind::sized: {
            // The record of the window that moved, not of whichever is current.
            if (WindowRecord* record = find_record(event.window)) {
                const window::Rect rect = window::outer_rect(record->hwnd);
                if (event.kind == window::EventKind::moved) {
                    record->x = static_cast<std::int16_t>(rect.x);
                    record->y = static_cast<std::int16_t>(rect.y);
                } else {
                    record->width = static_cast<std::uint16_t>(rect.width);
                    record->height = static_cast<std::uint16_t>(rect.height);
                }
                record->geometry_dirty = true;
            }
            record_message(event.kind == window::EventKind::moved ? PLATFORM_MSG_MOVE
                                                                  : PLATFORM_MSG_SIZE);
            break;
        }
        case window::EventKind::focus_gained:
            if (WindowRecord* record = find_record(event.window)) current_window = record->id;
            record_message(PLATFORM_MSG_ACTIVATE);
            break;
        case window::EventKind::focus_lost:
            // While no window has focus, every id-0 call (show, hide, apply, get) finds no record.
            current_window = 0;
            record_message(PLATFORM_MSG_DEACTIVATE);
            break;
        case window::EventKind::minimised:
            break;
        case window::EventKind::close:
            record_message(PLATFORM_MSG_CLOSE);
            break;
    }
}

// Only one code survives a pump. Events moved then sized return SIZE, while moved, close, sized
// return CLOSE, because record_message keeps a close. An empty pump returns NONE.
PlatformMessage PlatformInterface::pump_messages() {
    for (const window::Event& event : window::poll_events()) handle_event(event);
    const PlatformMessage message = g_last_platform_message;
    g_last_platform_message = PLATFORM_MSG_NONE;
    return message;
}

bool PlatformInterface::quit_pending() { return window::quit_pending(); }

std::uint32_t PlatformInterface::get_time_ms() { return window::ticks_ms(); }

void PlatformInterface::sleep_ms(std::uint32_t ms) { window::delay_ms(ms); }

void PlatformInterface::show_cursor(bool visible) { window::show_cursor(visible); }
