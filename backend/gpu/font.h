#pragma once
// Text drawn from a FreeType glyph atlas. Face requests map to the DejaVu
// fonts: "Fixedsys" and other fixed-pitch names to DejaVu Sans Mono, all
// others to DejaVu Sans. The height is the cell height in pixels.

#include <memory>
#include <string>

#include "backend/gpu/device.h"

namespace gpu {

constexpr std::uint32_t TEXT_NOCLIP = 0x100;  // draw past the rectangle

class Font {
 public:
  // Null when the font file cannot be read or the device refuses the atlas.
  static std::unique_ptr<Font> create(Device& device, std::uint32_t height, bool bold,
                                      const std::string& face);
  ~Font();

  // Draws left-aligned from the rectangle's top-left corner, one line per
  // '\n', clipped to the rectangle unless TEXT_NOCLIP. The device state is
  // left as found. Returns the height of the text drawn.
  std::int32_t draw_text(const std::string& text, const Rect& rect, std::uint32_t format,
                         Color color);
  std::uint32_t height() const { return height_; }
  // Width in pixels of one line of text.
  std::int32_t text_width(const std::string& text) const;

  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    std::int32_t width = 0, height = 0, left = 0, top = 0, advance = 0;
  };

 private:
  Font(Device& device) : device_(device) {}
  Device& device_;
  Ref<Texture> atlas_;
  Glyph glyphs_[128];
  std::uint32_t height_ = 0;
  std::int32_t ascent_ = 0;
};

// The font file used for a face request (for tests and diagnostics).
std::string font_file_for(const std::string& face, bool bold);

}  // namespace gpu
