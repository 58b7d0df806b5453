/*
 * Implements the window layer on SDL. A module-level list records every NativeWindow created,
 * video starts lazily through init_video, and shutdown destroys every window and gives back the
 * video reference. poll_events turns SDL quit and window events, plus SIGINT and SIGTERM caught by
 * install_quit_signals, into Event values. quit_pending answers "is a close waiting?" cheaply
 * between polls by peeking the queue, and poll_events clears its cached answer. Display queries
 * use display 0, window sizes are held to the largest display mode, and every function taking a
 * NativeWindow treats null as no window.
 */
#include "backend/window/window_system.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend/input/device_state.h"
#include "backend/input/key_table.h"
#include "backend/window/sdl_video.h"

// shown records whether show() was last called; set_style uses it to decide whether a popup goes
// fullscreen at once.
struct window::NativeWindow {
    SDL_Window* sdl = nullptr;
    Style style = Style::overlapped;
    bool shown = false;
};

namespace window {
namespace {

// This module holds at most one reference on the SDL subsystems, tracked here and returned in
// shutdown.
bool g_video_started = false;
std::vector<NativeWindow*> g_windows;
// Written from a signal handler, hence volatile sig_atomic_t.
volatile std::sig_atomic_t g_quit_signal = 0;
// Ensures a signal becomes exactly one close event across all polls.
bool g_quit_reported = false;
// What quit_pending() last saw in the queue, and when it looked.
bool g_quit_seen = false;
// False until the first look, so the first quit_pending call always pumps the queue.
bool g_quit_looked = false;
Uint32 g_quit_look_time = 0;

constexpr int MAX_EXTENT = 16384;

// For example, 0 and -5 become 1, and 20000 becomes 16384.
int clamp_extent(int value) { return std::clamp(value, 1, MAX_EXTENT); }

// Linear search; returns null for windows not made here.
NativeWindow* find(SDL_Window* sdl) {
    for (NativeWindow* w : g_windows)
        if (w->sdl == sdl) return w;
    return nullptr;
}

void to_mode(const SDL_DisplayMode& sdl, Mode* out) {
    out->width = sdl.w;
    out->height = sdl.h;
    // Bits come from bytes per pixel, so a four-byte format reports 32 even when fewer bits carry
    // colour.
    out->bits = SDL_BYTESPERPIXEL(sdl.format) * 8;
}

// Only sets the flag; poll_events and quit_pending read it later.
extern "C" void on_quit_signal(int) { g_quit_signal = 1; }

// A window past every display mode only costs memory: a window resized to
// 16000 x 16000 took 2.5 GB for its buffers. SDL holds a window to its
// maximum when SDL resizes it and asks the window manager to; a resize from
// outside (the window manager itself, or another program under X) comes back
// as a size change and is undone here. The cap is the one the setup scripts'
// window sizes are fitted to: the largest display mode.
void keep_within_display(SDL_Window* sdl) {
    if (sdl == nullptr) return;
    const Mode largest = window_size_limit();
    SDL_SetWindowMaximumSize(sdl, largest.width, largest.height);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    // Only the oversized axis shrinks: 3000x800 under a 1920x1080 limit becomes 1920x800.
    if (width > largest.width || height > largest.height)
        SDL_SetWindowSize(sdl, std::min(width, largest.width), std::min(height, largest.height));
}

// False when the first environment variable is set or the driver is off-screen or dummy; otherwise
// a display or Wayland socket variable must be present.
bool display_reachable() {
    if (std::getenv("ZORELS_NONINTERACTIVE") != nullptr) return false;
    // The running driver wins over the environment, since start_sdl_video may have fallen back to
    // off-screen without the variable being set.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

}  // namespace

// Idempotent; the hint must be set before the subsystem starts, because SDL reads it at
// initialisation.
bool init_video() {
    if (g_video_started) return true;
    // Our own handlers turn the two signals into a close; SDL's would race
    // them for the same job.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (!detail::start_sdl_video(systems)) return false;
    g_video_started = true;
    // The attributes are set before any window exists, so every window gets a matching visual.
    detail::set_gl_attributes();
    return true;
}

void shutdown() {
    for (NativeWindow* w : g_windows) {
        if (w->sdl != nullptr) {
            // Leaving full screen first gives the desktop its mode back.
            SDL_SetWindowFullscreen(w->sdl, 0);
            SDL_DestroyWindow(w->sdl);
        }
        // Every pointer handed out by create is invalid after this.
        delete w;
    }
    g_windows.clear();
    if (g_video_started) {
        // The same subsystem set is started and quit, so the reference counts balance.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        g_video_started = false;
    }
}

NativeWindow* create(const char* title, int x, int y, int width, int height, Style style) {
    if (!init_video()) return nullptr;
    // Windows start hidden; show() makes them visible and, for popups, fullscreen.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (style == Style::overlapped) flags |= SDL_WINDOW_RESIZABLE;
    if (style != Style::overlapped) flags |= SDL_WINDOW_BORDERLESS;
    const char* text = title != nullptr ? title : "";
    SDL_Window* sdl =
        SDL_CreateWindow(text, x, y, clamp_extent(width), clamp_extent(height), flags);
    // A second try without the OpenGL flag.
    if (sdl == nullptr) {
        // Without GL the window still serves the loop; rendering reports
        // its own failure when it cannot make a context.
        sdl = SDL_CreateWindow(text, x, y, clamp_extent(width), clamp_extent(height),
                               flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL));
    }
    if (sdl == nullptr) return nullptr;
    // Holds the new window to the largest display mode, as resizes are later.
    keep_within_display(sdl);
    auto* w = new NativeWindow{sdl, style, false};
    g_windows.push_back(w);
    return w;
}

void destroy(NativeWindow* window) {
    auto it = std::find(g_windows.begin(), g_windows.end(), window);
    // Pointers not in the list are ignored, so a second destroy does nothing.
    if (it == g_windows.end()) return;
    if (window->sdl != nullptr) SDL_DestroyWindow(window->sdl);
    delete window;
    g_windows.erase(it);
}

void show(NativeWindow* window) {
    if (window == nullptr) return;
    if (window->style == Style::popup) SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
    SDL_ShowWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
    window->shown = true;
}

void hide(NativeWindow* window) {
    if (window == nullptr) return;
    SDL_HideWindow(window->sdl);
    window->shown = false;
}

bool is_shown(const NativeWindow* window) {
    if (window == nullptr) return false;
    // Reads SDL's flag rather than the shown field, so outside minimising or hiding is reflected.
    return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

void set_style(NativeWindow* window, Style style, const Mode* fullscreen_mode) {
    if (window == nullptr) return;
    window->style = style;
    switch (style) {
        case Style::overlapped:
            SDL_SetWindowFullscreen(window->sdl, 0);
            SDL_SetWindowBordered(window->sdl, SDL_TRUE);
            SDL_SetWindowResizable(window->sdl, SDL_TRUE);
            break;
        case Style::popup: {
            if (fullscreen_mode != nullptr) {
                SDL_DisplayMode wanted{};
                wanted.w = fullscreen_mode->width;
                wanted.h = fullscreen_mode->height;
                SDL_DisplayMode closest{};
                // When no mode close to the request exists, the window's display mode is left
                // unchanged.
                if (SDL_GetClosestDisplayMode(0, &wanted, &closest) != nullptr)
                    SDL_SetWindowDisplayMode(window->sdl, &closest);
            }
            SDL_SetWindowBordered(window->sdl, SDL_FALSE);
            // A popup that is not yet shown goes fullscreen later, in show().
            if (window->shown) SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
            break;
        }
        case Style::none:
            SDL_SetWindowFullscreen(window->sdl, 0);
            SDL_SetWindowBordered(window->sdl, SDL_FALSE);
            SDL_SetWindowResizable(window->sdl, SDL_FALSE);
            break;
    }
}

void move_resize(NativeWindow* window, int x, int y, int width, int height) {
    if (window == nullptr) return;
    SDL_SetWindowPosition(window->sdl, x, y);
    SDL_SetWindowSize(window->sdl, clamp_extent(width), clamp_extent(height));
}

Rect outer_rect(const NativeWindow* window) {
    Rect rect;
    if (window == nullptr) return rect;
    SDL_GetWindowPosition(window->sdl, &rect.x, &rect.y);
    SDL_GetWindowSize(window->sdl, &rect.width, &rect.height);
    int top = 0, left = 0, bottom = 0, right = 0;
    // When SDL reports borders, the client rect grows by them: client (100,100) 800x600 with top
    // 30 and other sides 1 gives (99,70) 802x631. Otherwise the client rect is returned.
    if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0) {
        rect.x -= left;
        rect.y -= top;
        rect.width += left + right;
        rect.height += top + bottom;
    }
    return rect;
}

void set_title(NativeWindow* window, const char* title) {
    if (window != nullptr) SDL_SetWindowTitle(window->sdl, title != nullptr ? title : "");
}

void* native_handle(NativeWindow* window) { return window != nullptr ? window->sdl : nullptr; }

bool desktop_mode(Mode* out) {
    SDL_DisplayMode mode{};
    if (!init_video() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    to_mode(mode, out);
    return true;
}

bool current_mode(Mode* out) {
    SDL_DisplayMode mode{};
    if (!init_video() || SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
    to_mode(mode, out);
    return true;
}

// Starts video on demand; only display 0 is examined.
bool mode_supported(int width, int height) {
    if (!init_video()) return false;
    // Only a mode the display lists counts: SDL happily sets the closest
    // mode when asked for another, and some drivers list a placeholder
    // mode of no size, for which the desktop's own size is the only one.
    bool listed_any = false;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        listed_any = true;
        if (mode.w == width && mode.h == height) return true;
    }
    // If any sized mode was listed, only an exact listed match counts; the desktop size is the
    // fallback only when none was.
    if (listed_any) return false;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    return desktop.w == width && desktop.h == height;
}

Mode window_size_limit() {
    Mode largest;
    if (largest_mode(&largest)) return largest;
    // With no usable mode, the fixed fallback limits apply.
    largest.width = FALLBACK_LIMIT_WIDTH;
    largest.height = FALLBACK_LIMIT_HEIGHT;
    return largest;
}

bool largest_mode(Mode* out) {
    if (!init_video() || out == nullptr) return false;
    Mode largest;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        // Width and height are maximised separately, so modes 1920x1080 and 1280x1440 give
        // 1920x1440.
        largest.width = std::max(largest.width, mode.w);
        largest.height = std::max(largest.height, mode.h);
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        largest.width = std::max(largest.width, desktop.w);
        largest.height = std::max(largest.height, desktop.h);
    }
    // A display reporting no sizes at all leaves out untouched and returns false.
    if (largest.width <= 0 || largest.height <= 0) return false;
    *out = largest;
    return true;
}

std::vector<Event> poll_events() {
    std::vector<Event> events;
    // Draining the queue consumes any close quit_pending saw.
    g_quit_seen = false;  // whatever was waiting is taken now
    if (g_video_started) {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) {
                // SDL_QUIT becomes a close with no window.
                events.push_back({EventKind::close, nullptr});
                continue;
            }
            if (e.type != SDL_WINDOWEVENT) continue;
            // The window is null for events about windows not made here.
            NativeWindow* w = find(SDL_GetWindowFromID(e.window.windowID));
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MOVED:
                    events.push_back({EventKind::moved, w});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // A resize from outside is undone here before the event is reported.
                    if (w != nullptr) keep_within_display(w->sdl);
                    events.push_back({EventKind::sized, w});
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.push_back({EventKind::focus_gained, w});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.push_back({EventKind::focus_lost, w});
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    events.push_back({EventKind::minimised, w});
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    events.push_back({EventKind::close, w});
                    break;
                default:
                    break;
            }
        }
    }
    // Runs even without video, so a signal still yields one close.
    if (g_quit_signal != 0 && !g_quit_reported) {
        g_quit_reported = true;
        events.push_back({EventKind::close, nullptr});
    }
    return events;
}

// Replaces the default handlers, so SIGINT or SIGTERM no longer ends the process; they only raise
// the flag.
void install_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool quit_signalled() { return g_quit_signal != 0; }

// Peeks without removing events, so poll_events still delivers them.
bool quit_pending() {
    if (g_quit_signal != 0) return true;
    if (!g_video_started) return false;
    // Looking costs a pump of the window system's queue; a work loop may ask once per item.
    constexpr Uint32 LOOK_INTERVAL_MS = 50;
    const Uint32 now = SDL_GetTicks();
    // Unsigned subtraction survives tick wraparound. A look at 1000 ms is reused at 1030 ms; at
    // 1050 ms the queue is pumped again.
    if (g_quit_looked && now - g_quit_look_time < LOOK_INTERVAL_MS) return g_quit_seen;
    g_quit_looked = true;
    g_quit_look_time = now;
    SDL_PumpEvents();
    g_quit_seen = SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    SDL_Event peeked[32];
    // Only the first 32 queued window events are checked for a close.
    const int count = SDL_PeepEvents(peeked, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count && !g_quit_seen; ++i)
        g_quit_seen = peeked[i].window.event == SDL_WINDOWEVENT_CLOSE;
    return g_quit_seen;
}

bool interactive() { return display_reachable(); }

// Without a display nothing is shown and nothing is printed.
void message_box_quiet(const char* caption, const char* text) {
    if (!display_reachable()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption != nullptr ? caption : "",
                             text != nullptr ? text : "", nullptr);
}

void message_box(const char* caption, const char* text) {
    const char* c = caption != nullptr ? caption : "";
    const char* t = text != nullptr ? text : "";
    // Falls back to stderr when no display is reachable or the box cannot be shown.
    if (display_reachable() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c, t, nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", c, t);
}

std::uint32_t ticks_ms() { return SDL_GetTicks(); }

void delay_ms(std::uint32_t ms) { SDL_Delay(ms); }

void warp_cursor(int x, int y) {
    // In relative mode the cursor is confined and a warp would only show up
    // as a motion jump in the mouse deltas.
    if (!g_video_started || SDL_GetRelativeMouseMode() == SDL_TRUE) return;
    // Coordinates are global desktop positions, not window-relative ones.
    SDL_WarpMouseGlobal(x, y);
}

void show_cursor(bool visible) {
    if (g_video_started) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool key_down(std::uint32_t code) {
    if (!g_video_started || code >= input::KEYBOARD_KEY_COUNT) return false;
    // Codes map to SDL scancodes through the key table; 0 means the code has no scancode.
    const int scancode = input::scancode_from_key(static_cast<std::uint8_t>(code));
    if (scancode == 0) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // The state array reflects the queue as of the last pump or poll.
    return keys != nullptr && scancode < count && keys[scancode] != 0;
}

}  // namespace window
