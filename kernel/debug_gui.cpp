/*
 * Builds and edits the three panels declared in the header. make_text_panel creates a fixed column
 * of empty text lines, which DebugGui and TextBox then overwrite by index through the shared
 * print_line. GuiPanel starts empty, gains one image element per add_image, and later changes
 * elements by index. Each constructor sets panel_, and the PanelHolder destructor deletes it.
 */
#include "kernel/debug_gui.h"

#include <cstdio>

#include "kernel/interfaces.h"

#include "scene/engine_interface.h"

namespace {

// Lines are spaced 15 apart from first_y. The console's box starts at 375, so its tenth line
// (index 9) sits at 375 + 15 * 9 = 510.
TextPanel* make_text_panel(std::uint32_t kind, bool visible, int lines, int first_y) {
    auto* panel = new TextPanel();
    panel->kind = kind;
    panel->visible = visible;
    for (int i = 0; i < lines; ++i) {
        auto* element = new TextElement();
        element->text.clear();
        element->y = first_y + 15 * i;
        panel->elements.push_back(element);
    }
    return panel;
}

// Stays null without an engine, or when the engine's get_texture does not set it; add_image then
// adds nothing.
TextureHandle* find_texture(const std::string& name) {
    TextureHandle* texture = nullptr;
    if (g_engine != nullptr) g_engine->get_texture(name, &texture);
    return texture;
}

}  // namespace

// Runs for every holder, so each constructor only has to set panel_.
PanelHolder::~PanelHolder() { delete panel_; }

// The line is checked against the caller's own count before element_at is asked. A null format
// writes an empty string, which clears the line.
std::uint32_t PanelHolder::print_line(int line, int lines, const char* format, va_list args) {
    if (line < 0 || line >= lines || panel_ == nullptr) return RESULT_FAIL;
    TextElement* element = panel_->element_at(static_cast<std::size_t>(line));
    if (element == nullptr) return RESULT_FAIL;
    // One byte longer than PANEL_LINE_MAX so vsnprintf's terminator fits; longer output keeps its
    // first 1023 characters.
    char buffer[PANEL_LINE_MAX + 1] = {};
    if (format != nullptr) std::vsnprintf(buffer, sizeof buffer, format, args);
    element->text = buffer;
    return RESULT_OK;
}

// 25 lines from y 0, visible from the start.
DebugGui::DebugGui() { panel_ = make_text_panel(TEXT_PANEL_DEBUG, true, DEBUG_GUI_LINES, 0); }

std::uint32_t DebugGui::print(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::uint32_t result = print_line(line, DEBUG_GUI_LINES, format, args);
    va_end(args);
    return result;
}

// Ten lines from y 375, hidden until show is called.
TextBox::TextBox() { panel_ = make_text_panel(TEXT_PANEL_CONSOLE, false, TEXT_BOX_LINES, 375); }

std::uint32_t TextBox::print(int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::uint32_t result = print_line(line, TEXT_BOX_LINES, format, args);
    va_end(args);
    return result;
}

// show and hide only flip the panel's visible flag; the lines keep their text.
void TextBox::show() { panel_->visible = true; }

void TextBox::hide() { panel_->visible = false; }

GuiPanel::GuiPanel() {
    panel_ = new TextPanel();
    panel_->kind = TEXT_PANEL_SPRITE;
    panel_->visible = true;
}

std::int32_t GuiPanel::add_image(const std::string& texture_name, std::int32_t x, std::int32_t y,
                                 std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha, bool visible) {
    if (TextureHandle* texture = find_texture(texture_name)) {
        auto* element = new TextElement();
        element->kind = TEXT_ELEMENT_IMAGE;
        element->text.clear();
        element->x = x;
        element->y = y;
        element->image = texture;
        element->visible = visible;
        element->red = red;
        element->green = green;
        element->blue = blue;
        element->alpha = alpha;
        panel_->elements.push_back(element);
    }
    // Computed from the element count whether or not an image was added. With two images already
    // placed, a failed third call returns 1.
    return static_cast<std::int32_t>(panel_->elements.size()) - 1;
}

// An index that element_at does not resolve changes nothing; the same holds for the colour and
// visibility setters.
void GuiPanel::set_element_position(std::uint32_t index, std::int32_t x, std::int32_t y) {
    if (TextElement* element = panel_->element_at(index)) {
        element->x = x;
        element->y = y;
    }
}

void GuiPanel::set_element_colour(std::uint32_t index, std::uint8_t red, std::uint8_t green,
                                  std::uint8_t blue, std::uint8_t alpha) {
    if (TextElement* element = panel_->element_at(index)) {
        element->red = red;
        element->green = green;
        element->blue = blue;
        element->alpha = alpha;
    }
}

void GuiPanel::set_element_visible(std::uint32_t index, bool visible) {
    if (TextElement* element = panel_->element_at(index)) element->visible = visible;
}
