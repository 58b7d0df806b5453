#pragma once
// The program's one contact with the window system: windows by id, display
// modes, the message pump, the millisecond clock, sleeping and message
// boxes. Other modules change a window by editing its WindowRecord and
// calling apply_window_changes.

#include <cstdint>
#include <map>
#include <string>

#include "kernel/module_interface.h"

namespace window {
struct NativeWindow;
struct Event;
}  // namespace window

constexpr std::uint32_t WINDOW_ID_SERVER = 1;
constexpr std::uint32_t WINDOW_ID_GAME = 2;

constexpr std::uint32_t WINDOW_MODE_FULLSCREEN = 1;
constexpr std::uint32_t WINDOW_MODE_WINDOWED = 2;

using PlatformMessage = std::uint32_t;
constexpr PlatformMessage PLATFORM_MSG_NONE = 0;
constexpr PlatformMessage PLATFORM_MSG_MOVE = 100;
constexpr PlatformMessage PLATFORM_MSG_SIZE = 101;
constexpr PlatformMessage PLATFORM_MSG_ACTIVATE = 102;
constexpr PlatformMessage PLATFORM_MSG_DEACTIVATE = 103;
constexpr PlatformMessage PLATFORM_MSG_CLOSE = 104;

// The code the event handler recorded last; the pump returns and clears it.
extern PlatformMessage g_last_platform_message;

struct DisplayMode {
    bool changed = false;
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    std::uint16_t bits = 32;
};

struct WindowRecord {
    bool geometry_dirty = false;
    bool mode_dirty = false;
    std::string title;
    std::uint32_t id = 0;
    // Signed: a window partly left of or above the screen has a negative
    // origin, which must survive a round trip through the record.
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    window::NativeWindow* hwnd = nullptr;
    std::uint32_t mode = 0;

    std::string get_title() const { return title; }
    void set_title(const std::string& text) { title = text; }
};

class PlatformInterface : public ModuleInterface {
public:
    PlatformInterface();
    ~PlatformInterface() override;
    PlatformInterface(const PlatformInterface&) = delete;
    PlatformInterface& operator=(const PlatformInterface&) = delete;

    virtual std::uint32_t init(Kernel* kernel);
    virtual std::uint32_t create_fullscreen_window(std::uint32_t id, const char* title,
                                                   std::uint16_t width, std::uint16_t height,
                                                   std::uint16_t bits);
    virtual std::uint32_t create_window(std::uint32_t id, const char* title, std::uint16_t x,
                                        std::uint16_t y, std::uint16_t width, std::uint16_t height);
    // The opaque window handle (a window::NativeWindow*), null for an unknown id.
    virtual void* get_window_handle(std::uint32_t id);
    virtual void show_window(std::uint32_t id);
    virtual void hide_window(std::uint32_t id);
    virtual void set_cursor_position(int x, int y);
    virtual bool is_fullscreen();
    virtual std::uint32_t get_window(std::uint32_t id, WindowRecord** out);
    virtual std::uint32_t apply_window_changes(std::uint32_t id, void* unused_record = nullptr,
                                               std::uint32_t unused_flag = 0);
    virtual std::uint32_t get_display_mode_request(DisplayMode** out);
    virtual std::uint32_t apply_display_mode_request(DisplayMode* mode, bool apply);
    virtual std::uint32_t restore_desktop_mode();
    virtual std::uint32_t change_display_mode(std::uint16_t width, std::uint16_t height,
                                              std::uint16_t bits);
    // The largest window the display can show: its largest mode, or
    // 1600 x 1200 (window::window_size_limit) when it lists none.
    virtual void get_largest_display_mode(DisplayMode* out);
    virtual void message_box(const char* caption, const char* text);
    // A log line for the person at the screen; the log has already written
    // it to standard error, so nothing more is written when no box shows.
    virtual void log_box(const char* caption, const char* text);
    virtual bool is_key_held(std::uint8_t key);
    virtual bool is_key_releasing(std::uint8_t key);
    virtual bool is_key_released(std::uint8_t key);
    virtual void* load_module(const char* file);
    virtual PlatformMessage pump_messages();
    // Whether a close (window or signal) waits for the next pump: for long work between pumps.
    virtual bool quit_pending();
    virtual std::uint32_t get_time_ms();
    virtual void sleep_ms(std::uint32_t ms);
    virtual void show_cursor(bool visible);

    // One window-system event, as the pump hands it over: records the code
    // and keeps the records and the current window up to date.
    void handle_event(const window::Event& event);

    std::uint32_t get_current_window() const { return current_window; }
    const DisplayMode& get_desktop_mode() const { return desktop_mode; }

protected:
    void record_message(PlatformMessage message);
    void activate(std::uint32_t id);
    void register_window_class();
    void create_native_window(WindowRecord* record);
    void store_record(WindowRecord* record);
    WindowRecord* find_record(std::uint32_t id);
    WindowRecord* find_record(const window::NativeWindow* hwnd);
    std::uint32_t poll_key(std::uint8_t key);

    bool class_registered = false;
    void* instance = nullptr;
    std::map<std::uint32_t, WindowRecord*> windows;  // owned
    std::uint32_t current_window = 0;
    bool fullscreen = false;
    DisplayMode requested_mode;
    DisplayMode desktop_mode;
    std::uint32_t key_state[512] = {};
};
