#pragma once
// The three holders of screen panels: the Debug GUI's lines, the console's
// text box and the game's image panel. Each owns one TextPanel, hands it to
// rendering once, and changes its elements afterwards.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/module_interface.h"
#include "kernel/text_panel.h"

// Printed lines are cut at this many characters.
constexpr std::size_t PANEL_LINE_MAX = 1023;

constexpr int DEBUG_GUI_LINES = 25;
constexpr int TEXT_BOX_LINES = 10;

// Common base: one owned panel.
class PanelHolder : public ModuleInterface {
public:
    PanelHolder() = default;
    PanelHolder(const PanelHolder&) = delete;
    PanelHolder& operator=(const PanelHolder&) = delete;
    ~PanelHolder() override;

    TextPanel* get_panel() { return panel_; }

protected:
    // Formats into the text of one line; RESULT_FAIL outside [0, lines).
    std::uint32_t print_line(int line, int lines, const char* format, va_list args);

    TextPanel* panel_ = nullptr;  // owned
};

// "Debug GUI": 25 lines of debug text, visible; the frame timer writes the
// frame rate into line 0.
class DebugGui : public PanelHolder {
public:
    DebugGui();
    virtual std::uint32_t print(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
};

// The console's 10 lines, hidden until the console shows them.
class TextBox : public PanelHolder {
public:
    TextBox();
    virtual std::uint32_t print(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    virtual void show();
    virtual void hide();
};

// Images of the HUD and the menus, placed in the 1600 x 1200 image space.
class GuiPanel : public PanelHolder {
public:
    GuiPanel();
    // Index of the last element after the call (-1 when there is none);
    // nothing is added when the texture cannot be had.
    virtual std::int32_t add_image(const std::string& texture_name, std::int32_t x, std::int32_t y,
                                   std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   std::uint8_t alpha, bool visible);
    virtual void set_element_position(std::uint32_t index, std::int32_t x, std::int32_t y);
    virtual void set_element_colour(std::uint32_t index, std::uint8_t red, std::uint8_t green,
                                    std::uint8_t blue, std::uint8_t alpha);
    virtual void set_element_visible(std::uint32_t index, bool visible);
};
