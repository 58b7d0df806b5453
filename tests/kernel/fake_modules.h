/*
 * Most calls on each fake append a fixed text to the one call_log they all share, so a test can
 * compare the order of calls across modules. The platform serves pump results and clock readings
 * from queues a test fills beforehand. Once the queues run out it falls back to no message and to
 * the last time, and it records every requested sleep instead of sleeping. The renderer and game
 * take their init result from static members, which a test sets before the core creates them. The
 * game also records each frame's dt and can stop the loop at a chosen frame or run a callback on
 * each.
 */
#pragma once
// Fake modules for driving the core and the game frame without a window
// system: a platform with a scripted clock and pump, a game frame and a
// renderer that record their calls into the shared call log.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kernel/game_interface.h"
#include "platform/platform_interface.h"
#include "render/render_interface.h"
#include "tests/kernel/kernel_fixture.h"

class FakePlatform : public PlatformInterface {
public:
    std::uint32_t init(Kernel* kernel) override {
        call_log().push_back("platform init");
        bind_interfaces(kernel);
        instance = this;
        return RESULT_OK;
    }
    std::uint32_t create_window(std::uint32_t id, const char* title, std::uint16_t x,
                                std::uint16_t y, std::uint16_t width,
                                std::uint16_t height) override {
        call_log().push_back("create_window " + std::to_string(id) + " " + title + " " +
                             std::to_string(width) + "x" + std::to_string(height));
        (void)x;
        (void)y;
        return RESULT_OK;
    }
    std::uint32_t create_fullscreen_window(std::uint32_t id, const char* title, std::uint16_t width,
                                           std::uint16_t height, std::uint16_t bits) override {
        call_log().push_back("create_fullscreen_window " + std::to_string(id) + " " + title + " " +
                             std::to_string(width) + "x" + std::to_string(height) + "x" +
                             std::to_string(bits));
        return RESULT_OK;
    }
    std::uint32_t change_display_mode(std::uint16_t, std::uint16_t, std::uint16_t) override {
        call_log().push_back("change_display_mode");
        return RESULT_OK;
    }
    void show_window(std::uint32_t id) override {
        call_log().push_back("show_window " + std::to_string(id));
    }
    void get_largest_display_mode(DisplayMode* out) override { *out = largest; }
    void* get_window_handle(std::uint32_t) override { return nullptr; }
    // Each pump takes the next scripted message. Once the queue is empty every pump reports no
    // message, so a loop without a scripted close goes on until something else ends it.
    PlatformMessage pump_messages() override {
        call_log().push_back("pump");
        if (pumps.empty()) return PLATFORM_MSG_NONE;
        const PlatformMessage message = pumps.front();
        pumps.pop_front();
        return message;
    }
    // A close that arrives in the middle of a frame, after this many looks.
    bool quit_pending() override { return quit_looks-- <= 0; }
    // Takes the next scripted reading; with the queue empty it repeats the last one, which starts
    // at 0.
    std::uint32_t get_time_ms() override {
        if (clock.empty()) return last_time;
        last_time = clock.front();
        clock.pop_front();
        return last_time;
    }
    // Records the requested sleep without sleeping, so tests can check the pacing.
    void sleep_ms(std::uint32_t ms) override { sleeps.push_back(ms); }
    void message_box(const char* caption, const char* text) override {
        boxes.push_back(std::string(caption) + "|" + text);
    }
    // Logs land in the same record as message boxes.
    void log_box(const char* caption, const char* text) override { message_box(caption, text); }

    DisplayMode largest{false, 1280, 1024, 32};
    std::deque<PlatformMessage> pumps;
    // With quit_looks set to n, the first n looks answer false and the next one true; the default
    // of 1 << 30 keeps a close from arriving within any test.
    int quit_looks = 1 << 30;
    std::deque<std::uint32_t> clock;
    std::uint32_t last_time = 0;
    std::vector<std::uint32_t> sleeps;
    std::vector<std::string> boxes;
};

class FakeRender : public RenderInterface {
public:
    // Returns the static result, so a test sets FakeRender::result before init to make the
    // renderer fail.
    std::uint32_t init(Kernel* kernel) override {
        call_log().push_back("render init");
        bind_interfaces(kernel);
        return result;
    }
    std::uint32_t define_particle_effects() override {
        call_log().push_back("define_particle_effects");
        return RESULT_OK;
    }
    void render(float dt) override {
        call_log().push_back("render");
        frames.push_back(dt);
    }
    std::uint32_t add_text_panel(TextPanel* panel) override {
        call_log().push_back("add_text_panel");
        // Records the call, then defers to the base class, whose panel list the core test reads
        // back through get_panels.
        return RenderInterface::add_text_panel(panel);
    }
    // Static so a test can set it before the core creates the renderer. It is shared by every
    // instance and persists between tests unless a fixture resets it.
    static inline std::uint32_t result = RESULT_OK;
    std::vector<float> frames;
};

// A game frame that stands in for the real one in core tests.
class FakeGame : public GameInterface {
public:
    std::uint32_t init(Kernel*) override {
        call_log().push_back("game init");
        return init_result;
    }
    std::uint32_t activate() override {
        call_log().push_back("game activate");
        return RESULT_OK;
    }
    // Records dt, then calls on_frame with the 1-based frame number. It answers false only on the
    // frame whose number equals stop_at_frame, which never happens with -1.
    bool frame(float dt) override {
        call_log().push_back("game frame");
        dts.push_back(dt);
        if (on_frame) on_frame(static_cast<int>(dts.size()));
        return static_cast<int>(dts.size()) != stop_at_frame;
    }
    std::uint32_t shutdown() override {
        call_log().push_back("game shutdown");
        return RESULT_OK;
    }
    // Static for the same reason as FakeRender::result.
    static inline std::uint32_t init_result = RESULT_OK;
    int stop_at_frame = -1;  // the frame that answers false
    std::vector<float> dts;
    // A plain function pointer, so only captureless lambdas fit.
    void (*on_frame)(int) = nullptr;
};
