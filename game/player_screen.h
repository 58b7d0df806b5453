#pragma once
// Where things are on the menu screen, in the GUI panel's 1600 x 1200 space,
// and the timings of the finish banner and the tutorial pages.

#include <cstdint>

struct ScreenRect {
    std::int32_t x_min, x_max, y_min, y_max;
    // Edges count as inside.
    constexpr bool contains(std::int32_t x, std::int32_t y) const {
        return x >= x_min && x <= x_max && y >= y_min && y <= y_max;
    }
};

inline constexpr ScreenRect UPPER_BUTTON{640, 950, 315, 443};   // start, resume
inline constexpr ScreenRect MIDDLE_BUTTON{640, 950, 500, 628};  // exit
inline constexpr ScreenRect LOWER_BUTTON{640, 950, 685, 813};   // restart
inline constexpr ScreenRect TUTORIAL_PAGE_RECT{50, 562, 600, 1112};
inline constexpr ScreenRect TUTORIAL_CLOSE_RECT{420, 500, 984, 1064};
inline constexpr ScreenRect TUTORIAL_CHECKBOX_RECT{103, 121, 1028, 1046};

constexpr std::int32_t CURSOR_MAX_X = 1536;
constexpr std::int32_t CURSOR_MAX_Y = 1136;

// The ball's centre this close to the finish point completes the level.
constexpr float FINISH_DISTANCE = 0.3f;
constexpr float FINISH_BANNER_SECONDS = 5.0f;
// Alpha units a second: a page fades in or out in 1.275 s.
constexpr float TUTORIAL_FADE_RATE = 200.0f;
