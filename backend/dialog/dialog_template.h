#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A dialog described the way a resource script describes one: a size and a
// list of controls placed in dialog units. The view turns units into pixels,
// so callers keep the layout they were designed with.

namespace dialog {

// 8-bit RGBA, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

enum class ControlKind {
    DEFAULT_BUTTON,  // push button that Enter presses
    BUTTON,
    GROUP_BOX,
    LABEL,      // left-aligned static text
    DROP_DOWN,  // list to choose one text from; height is that of the open list
    CHECK_BOX,  // toggles itself when clicked
    BITMAP,     // shows `image` at its own size
};

struct ControlTemplate {
    int id = -1;  // -1 for controls that never send commands
    ControlKind kind = ControlKind::LABEL;
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const Image* image = nullptr;
};

struct DialogTemplate {
    std::string title;
    int width = 0;
    int height = 0;
    std::vector<ControlTemplate> controls;
    const Image* icon = nullptr;
};

}  // namespace dialog
