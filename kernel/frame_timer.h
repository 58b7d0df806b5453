#pragma once
// Paces the main loop to the locked frame time: measures each frame's work,
// sleeps the rest of the locked time, and shows the frame rate the work
// alone would allow.

#include <cstdint>

struct LockedTimeEntry {
    float fps;  // nominal rate, 1 / frame_time
    float frame_time;
    std::uint32_t substeps;
    float substep_time;
};

constexpr std::uint32_t LOCKED_TIME_ROWS = 6;
constexpr std::uint16_t LOCKED_TIME_DEFAULT_INDEX = 3;

// Every row's substeps add up to its frame time.
inline constexpr LockedTimeEntry locked_time_table[LOCKED_TIME_ROWS] = {
    {20.0f, 0.05f, 7, 1.0f / 140.0f},       {24.0f, 1.0f / 24.0f, 6, 1.0f / 144.0f},
    {30.0f, 1.0f / 30.0f, 5, 1.0f / 150.0f}, {20.0f, 0.05f, 4, 0.0125f},
    {60.0f, 1.0f / 60.0f, 3, 1.0f / 180.0f}, {80.0f, 0.0125f, 2, 0.00625f},
};

// The row an index selects; an index outside the table selects the default
// row rather than memory past it.
const LockedTimeEntry& locked_time_row(std::uint16_t index);

class FrameTimer {
public:
    FrameTimer();

    // One frame's end: t0 and t1 are the clock readings around the frame's
    // work. Sleeps through the platform and writes the rate to the Debug GUI.
    void update(std::uint32_t t0_ms, std::uint32_t t1_ms);

    // The live locked index (read as 16 bits), clamped to the table.
    std::uint16_t current_index() const;
    const LockedTimeEntry& current_row() const { return locked_time_row(current_index()); }

    const std::uint16_t* locked_index = nullptr;  // the Repository's live value
    bool reset = false;
    bool new_frame = false;
    float fps = 40.0f;
    float smoothed_fps = 40.0f;
    float dt = 0.04f;
    float sleep = 0.0f;
    float locked_frame_time = 0.05f;
};
