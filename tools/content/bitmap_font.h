#pragma once

#include <string_view>

namespace content {

// A 5 x 7 capital-letter font of our own for the lettering that the menu,
// HUD and tutorial images carry. Lower-case text is drawn in capitals.
constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 7;
constexpr int GLYPH_ADVANCE = 6;

// Seven rows of five characters, '#' for a lit cell; a blank glyph for
// characters the font lacks.
const char* const* glyph_rows(char c);

// Width in cells of one line of text (no trailing gap).
int text_cells(std::string_view text);

}  // namespace content
