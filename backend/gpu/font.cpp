/*
 * Maps a face request to a DejaVu file, rasterises printable ASCII into one texture atlas with
 * FreeType, and draws strings as sprites cut from that atlas. create does all FreeType work up
 * front and releases the library before uploading the atlas, so a Font keeps only glyph metrics
 * and the texture. draw_text and text_width read only the glyph table, mapping bytes at or above
 * 128 to '?'.
 */
#include "backend/gpu/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <vector>

#include "backend/gpu/sprite.h"

namespace gpu {
namespace {

constexpr const char* FONT_DIR = "/usr/share/fonts/truetype/dejavu/";
constexpr std::uint32_t ATLAS = 512;

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string font_file_for(const std::string& face, bool bold) {
  std::string f = lower(face);
  // Matching is on the lower-cased name: exact for "fixedsys", "terminal" and "consolas", a
  // substring for "courier" and "mono".
  bool mono = f == "fixedsys" || f.find("courier") != std::string::npos ||
              f.find("mono") != std::string::npos || f == "terminal" || f == "consolas";
  std::string name = mono ? "DejaVuSansMono" : "DejaVuSans";
  return std::string(FONT_DIR) + name + (bold ? "-Bold.ttf" : ".ttf");
}

std::unique_ptr<Font> Font::create(Device& device, std::uint32_t height, bool bold,
                                   const std::string& face) {
  if (height == 0 || height > 128) return nullptr;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face ft = nullptr;
  std::string path = font_file_for(face, bold);
  if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) {
    report_error("cannot read font %s", path.c_str());
    FT_Done_FreeType(library);
    return nullptr;
  }
  FT_Set_Pixel_Sizes(ft, 0, height);
  std::unique_ptr<Font> font(new Font(device));
  font->height_ = height;
  // FreeType metrics are 26.6 fixed point, so shifting by 6 gives whole pixels; the advance below
  // is converted the same way.
  font->ascent_ = std::int32_t(ft->size->metrics.ascender >> 6);
  // Every texel starts white with zero alpha, and glyph coverage goes only into the alpha byte, so
  // a glyph's shape lies in alpha alone.
  std::vector<Color> texels(std::size_t(ATLAS) * ATLAS, 0x00FFFFFF);
  // Glyphs are packed left to right in rows with a one-texel gap, starting one texel in; row
  // tracks the tallest glyph in the current row.
  std::uint32_t x = 1, y = 1, row = 0;
  for (int c = 32; c < 127; ++c) {
    // A character FreeType cannot load keeps an all-zero Glyph: it draws nothing and advances 0.
    if (FT_Load_Char(ft, FT_ULong(c), FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = ft->glyph;
    std::uint32_t w = g->bitmap.width, h = g->bitmap.rows;
    if (x + w + 1 >= ATLAS) {
      x = 1;
      y += row + 1;
      row = 0;
    }
    // Once a glyph would not fit vertically, packing stops, and this and every later character
    // keep empty glyphs.
    if (y + h + 1 >= ATLAS) break;
    for (std::uint32_t j = 0; j < h; ++j)
      for (std::uint32_t i = 0; i < w; ++i) {
        std::uint8_t a = g->bitmap.buffer[std::ptrdiff_t(j) * g->bitmap.pitch + i];
        texels[std::size_t(y + j) * ATLAS + x + i] = (std::uint32_t(a) << 24) | 0x00FFFFFF;
      }
    Glyph& gl = font->glyphs_[c];
    gl.u0 = float(x) / ATLAS;
    gl.v0 = float(y) / ATLAS;
    gl.u1 = float(x + w) / ATLAS;
    gl.v1 = float(y + h) / ATLAS;
    gl.width = std::int32_t(w);
    gl.height = std::int32_t(h);
    gl.left = g->bitmap_left;
    gl.top = g->bitmap_top;
    gl.advance = std::int32_t(g->advance.x >> 6);
    x += w + 1;
    row = std::max(row, h);
  }
  FT_Done_Face(ft);
  FT_Done_FreeType(library);
  font->atlas_ = device.create_texture(ATLAS, ATLAS, 1, 0, Format::A8R8G8B8, Pool::MANAGED);
  if (!font->atlas_ ||
      !font->atlas_->update_level(0, texels.data(), texels.size() * sizeof(Color)))
    return nullptr;
  return font;
}

Font::~Font() = default;

std::int32_t Font::text_width(const std::string& text) const {
  std::int32_t w = 0;
  // '\n' and other control characters were never loaded, so they add 0.
  for (unsigned char c : text) w += c < 128 ? glyphs_[c].advance : glyphs_[int('?')].advance;
  return w;
}

std::int32_t Font::draw_text(const std::string& text, const Rect& rect, std::uint32_t format,
                             Color color) {
  if (!atlas_) return 0;
  DeviceState saved = device_.state();
  Sprite sprite(device_);
  sprite.begin(SPRITE_ALPHABLEND);
  bool clip = (format & TEXT_NOCLIP) == 0;
  if (clip) {
    device_.set_render_state(RenderState::SCISSORTESTENABLE, 1);
    device_.set_scissor_rect(rect);
  }
  // The atlas is drawn texel for texel: point sampling keeps glyphs crisp.
  device_.set_sampler_state(0, SamplerState::MINFILTER, TEXF_POINT);
  device_.set_sampler_state(0, SamplerState::MAGFILTER, TEXF_POINT);
  std::int32_t pen_x = rect.left, line = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++line;
      pen_x = rect.left;
      continue;
    }
    const Glyph& g = glyphs_[c < 128 ? c : '?'];
    if (g.width > 0 && g.height > 0) {
      // The source rectangle is recovered in texels from the stored UVs, rounding away float
      // error.
      Rect src{std::int32_t(g.u0 * ATLAS + 0.5f), std::int32_t(g.v0 * ATLAS + 0.5f),
               std::int32_t(g.u1 * ATLAS + 0.5f), std::int32_t(g.v1 * ATLAS + 0.5f)};
      // The baseline lies ascent_ below the line's top, and bitmap_top is the glyph's height above
      // the baseline, so subtracting it gives the bitmap's top row.
      Vector3 pos{float(pen_x + g.left),
                  float(rect.top + line * std::int32_t(height_) + ascent_ - g.top), 0};
      sprite.draw(atlas_.get(), &src, nullptr, &pos, color);
    }
    pen_x += g.advance;
  }
  sprite.end();
  // Restoring the snapshot undoes the scissor, sampler and sprite state set above.
  device_.apply_state(saved);
  // Even empty text reports one line; "a\nb" at height 16 returns 32.
  return (line + 1) * std::int32_t(height_);
}

}  // namespace gpu
