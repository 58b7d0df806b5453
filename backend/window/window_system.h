#pragma once
// The program's windows, display modes, event pump, clock and message boxes,
// backed by SDL2. Callers see only these types; a window is an opaque
// handle whose native form only the gpu backend asks for.

#include <cstdint>
#include <vector>

namespace window {

struct NativeWindow;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A display mode; bits are bytes per pixel times 8, so a 24-bit colour
// format padded to four bytes counts as 32.
struct Mode {
    int width = 0;
    int height = 0;
    int bits = 0;
};

enum class Style { none, popup, overlapped };

enum class EventKind { moved, sized, focus_gained, focus_lost, minimised, close };

struct Event {
    EventKind kind;
    NativeWindow* window;  // null for a close of the whole program
};

// Starts SDL's video and event subsystems once for the process (a second
// call is a no-op). Falls back to the off-screen driver when no display can
// be reached. False when no driver starts.
bool init_video();

// Destroys every window still open and stops what init_video started. Call
// once, after every module that uses a window or the GL context is gone.
void shutdown();

// Made hidden; sizes are clamped to 1..16384. Null on failure.
NativeWindow* create(const char* title, int x, int y, int width, int height, Style style);
void destroy(NativeWindow* window);
void show(NativeWindow* window);
void hide(NativeWindow* window);
bool is_shown(const NativeWindow* window);
// Overlapped: bordered, resizable, not full-screen; popup: full-screen at
// the given mode (or the desktop when null); none: borderless.
void set_style(NativeWindow* window, Style style, const Mode* fullscreen_mode);
void move_resize(NativeWindow* window, int x, int y, int width, int height);
Rect outer_rect(const NativeWindow* window);
void set_title(NativeWindow* window, const char* title);
// The SDL_Window behind the handle, for the gpu backend only.
void* native_handle(NativeWindow* window);

bool desktop_mode(Mode* out);
bool current_mode(Mode* out);
// Whether the display offers exactly this size (depth cannot change here).
bool mode_supported(int width, int height);
// The largest width and the largest height among the display's modes and
// its desktop; false when the display lists none (nothing to go by).
bool largest_mode(Mode* out);
// The window budget when the display lists no mode at all: the largest
// screen the game's own resolution table offers.
constexpr int FALLBACK_LIMIT_WIDTH = 1600;
constexpr int FALLBACK_LIMIT_HEIGHT = 1200;
// The largest size a window may take: the largest mode, or the fallback.
Mode window_size_limit();

// Drains the event queue without blocking. Window events come back in
// order; SDL_QUIT and a caught SIGINT or SIGTERM come back as a close with
// no window. Input events stay visible to event watchers.
std::vector<Event> poll_events();

// Catches SIGINT and SIGTERM so that they end the program through the
// normal close path instead of killing it.
void install_quit_signals();
bool quit_signalled();
// A caught signal, or a quit or window close waiting in the queue (left there for
// poll_events): what a long piece of work between two polls checks to stop early.
bool quit_pending();

// A modal box with an OK button. Without a display, or when
// ZORELS_NONINTERACTIVE is set, or when the box cannot be shown, the text
// goes to standard error instead and nothing waits.
void message_box(const char* caption, const char* text);
// As message_box, but writes nothing when the box is not shown; for lines
// that the caller has already written to standard error.
void message_box_quiet(const char* caption, const char* text);
bool interactive();

std::uint32_t ticks_ms();
void delay_ms(std::uint32_t ms);

void warp_cursor(int x, int y);
void show_cursor(bool visible);

// Whether the key of an engine key code (keyboard scan-code numbering) is
// down now; codes without a key are never down.
bool key_down(std::uint32_t code);

}  // namespace window
