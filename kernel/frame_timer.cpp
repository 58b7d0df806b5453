#include "kernel/frame_timer.h"

#include <cstring>

#include "kernel/debug_gui.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "platform/platform_interface.h"

const LockedTimeEntry& locked_time_row(std::uint16_t index) {
    if (index >= LOCKED_TIME_ROWS) index = LOCKED_TIME_DEFAULT_INDEX;
    return locked_time_table[index];
}

FrameTimer::FrameTimer() {
    if (g_repository != nullptr) {
        void* address = nullptr;
        g_repository->get_ref("Engine - Locked Time Index", &address);
        locked_index = static_cast<const std::uint16_t*>(address);
    }
    locked_frame_time = current_row().frame_time;
}

std::uint16_t FrameTimer::current_index() const {
    if (locked_index == nullptr) return LOCKED_TIME_DEFAULT_INDEX;
    std::uint16_t index = 0;
    std::memcpy(&index, locked_index, sizeof index);
    return index < LOCKED_TIME_ROWS ? index : LOCKED_TIME_DEFAULT_INDEX;
}

void FrameTimer::update(std::uint32_t t0_ms, std::uint32_t t1_ms) {
    new_frame = false;
    if (reset) {
        dt = 0.04f;
        reset = false;
    } else {
        // Unsigned difference: a wrap of the counter between the two
        // readings still gives the true interval. Scaled in double so a
        // whole number of milliseconds rounds the same way every time.
        const std::uint32_t elapsed = t1_ms - t0_ms;
        dt = static_cast<float>(elapsed * 0.001);
    }
    if (dt <= 0.0f) dt = 0.001f;
    if (dt < locked_frame_time) {
        sleep = locked_frame_time - dt;
        // Whole milliseconds, truncated; the microsecond of slack keeps a
        // float difference such as 0.05 - 0.01 (a hair under 0.04) from
        // losing a whole millisecond.
        const double milliseconds = static_cast<double>(sleep) * 1000.0 + 0.001;
        if (g_platform != nullptr) g_platform->sleep_ms(static_cast<std::uint32_t>(milliseconds));
    } else {
        sleep = 0.0f;
    }
    fps = 1.0f / dt;
    smoothed_fps = smoothed_fps + (fps - smoothed_fps) * 0.05f;
    if (g_debug_gui != nullptr) g_debug_gui->print(0, "FPS: %d", static_cast<int>(smoothed_fps));
}
