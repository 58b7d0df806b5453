/*
 * Draws 2D artwork into float images: signed distances describe shapes, Image blends or adds
 * colour per pixel, and Masks hold coverage in [0, 1]. Text is first rasterised from the bitmap
 * font into a mask. draw_text then derives glow, shadow and outline masks from it by dilating,
 * blurring and shifting. These are composited onto the image back to front, in that order, with
 * the letters last. draw_paragraph wraps words into lines and draws each line through draw_text.
 */
#include "tools/content/canvas.h"

#include <string>

#include "tools/content/bitmap_font.h"

namespace content {

// Negative inside, positive outside. For example, a box at the origin with hw = hh = 10 and radius
// 2, sampled at (15, 0), gives qx = 7 and qy = -8, so the result is 7 + 0 - 2 = 5, which is the
// distance past the edge at x = 10.
float sd_round_box(float px, float py, float cx, float cy, float hw, float hh, float radius) {
    const float qx = std::fabs(px - cx) - (hw - radius);
    const float qy = std::fabs(py - cy) - (hh - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sd_circle(float px, float py, float cx, float cy, float radius) {
    return std::hypot(px - cx, py - cy) - radius;
}

// Unsigned distance to the segment. The projection is clamped to [0, 1], and a zero-length segment
// measures the distance to a.
float sd_segment(float px, float py, float ax, float ay, float bx, float by) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const float len2 = bax * bax + bay * bay;
    const float h = len2 > 0.0f ? clamp01((pax * bax + pay * bay) / len2) : 0.0f;
    return std::hypot(pax - bax * h, pay - bay * h);
}

// Pixels are stored row by row. The count is multiplied in size_t rather than int.
Image::Image(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * height, fill) {}

// Straight-alpha "over" blend, with weight scaling the source alpha. When both alphas are zero the
// pixel becomes transparent black instead of dividing by zero. Example: opaque red under opaque
// white at weight 0.5 gives sa = 0.5, out_a = 1 and colour (1, 0.5, 0.5).
void Image::blend(int x, int y, Colour c, float weight) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Colour& d = at(x, y);
    const float sa = clamp01(c.a * weight);
    const float out_a = sa + d.a * (1.0f - sa);
    if (out_a <= 0.0f) {
        d = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float keep = d.a * (1.0f - sa);
    d.r = (c.r * sa + d.r * keep) / out_a;
    d.g = (c.g * sa + d.g * keep) / out_a;
    d.b = (c.b * sa + d.b * keep) / out_a;
    d.a = out_a;
}

// Additive blend, with every channel including alpha clamped to [0, 1]. Coordinates outside the
// image are ignored.
void Image::add(int x, int y, Colour c, float weight) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Colour& d = at(x, y);
    d.r = clamp01(d.r + c.r * weight);
    d.g = clamp01(d.g + c.g * weight);
    d.b = clamp01(d.b + c.b * weight);
    d.a = clamp01(d.a + c.a * weight);
}

void add_text(Mask& mask, float x, float y, float scale, std::string_view text) {
    // The glyph cells of the whole line form one bitmap; its bilinear
    // interpolation cut at one half gives letters with straight strokes,
    // softened corners and smooth diagonals instead of staircases.
    const int cols = static_cast<int>(text.size()) * GLYPH_ADVANCE;
    // Empty text or a non-positive scale leaves the mask untouched.
    if (cols == 0 || scale <= 0.0f) return;
    // One row of cells per glyph row. Glyph i starts at column i * GLYPH_ADVANCE, so the extra
    // column is the blank gap between letters.
    std::vector<float> cells(static_cast<std::size_t>(cols) * GLYPH_HEIGHT, 0.0f);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* const* rows = glyph_rows(text[i]);
        for (int row = 0; row < GLYPH_HEIGHT; ++row)
            for (int col = 0; col < GLYPH_WIDTH; ++col)
                if (rows[row][col] == '#')
                    cells[static_cast<std::size_t>(row) * cols + i * GLYPH_ADVANCE + col] = 1.0f;
    }
    // Two rounds of the Scale2x rule join diagonal cells into smooth slopes.
    int grid_w = cols, grid_h = GLYPH_HEIGHT;
    // Each round doubles both grid sides. After two rounds one font cell is 4 x 4 grid cells,
    // which is why cell_size is scale / 4.
    for (int round = 0; round < 2; ++round) {
        auto at = [&](int cx, int cy) {
            if (cx < 0 || cy < 0 || cx >= grid_w || cy >= grid_h) return 0.0f;
            return cells[static_cast<std::size_t>(cy) * grid_w + cx];
        };
        std::vector<float> next(static_cast<std::size_t>(grid_w) * grid_h * 4, 0.0f);
        for (int cy = 0; cy < grid_h; ++cy) {
            for (int cx = 0; cx < grid_w; ++cx) {
                const float p = at(cx, cy), a = at(cx, cy - 1), b = at(cx + 1, cy),
                            c = at(cx - 1, cy), d = at(cx, cy + 1);
                // Each cell splits into four. A corner copies a neighbour when the two neighbours
                // beside that corner match and the opposite ones differ. Exact float comparison
                // works because cells hold only 0 or 1.
                const float e0 = (c == a && c != d && a != b) ? a : p;
                const float e1 = (a == b && a != c && b != d) ? b : p;
                const float e2 = (d == c && d != b && c != a) ? c : p;
                const float e3 = (b == d && b != a && d != c) ? d : p;
                const std::size_t w2 = static_cast<std::size_t>(grid_w) * 2;
                next[(2 * cy) * w2 + 2 * cx] = e0;
                next[(2 * cy) * w2 + 2 * cx + 1] = e1;
                next[(2 * cy + 1) * w2 + 2 * cx] = e2;
                next[(2 * cy + 1) * w2 + 2 * cx + 1] = e3;
            }
        }
        cells.swap(next);
        grid_w *= 2;
        grid_h *= 2;
    }
    const float cell_size = scale / 4.0f;
    auto cell = [&](int cx, int cy) {
        if (cx < 0 || cy < 0 || cx >= grid_w || cy >= grid_h) return 0.0f;
        return cells[static_cast<std::size_t>(cy) * grid_w + cx];
    };
    auto field = [&](float px, float py) {
        // The -0.5 puts samples at cell centres. A point half a cell in from (x, y) gives gx = 0
        // and reads cell(0, 0) exactly; outside the grid the field falls to 0.
        const float gx = (px - x) / cell_size - 0.5f, gy = (py - y) / cell_size - 0.5f;
        const float fx = std::floor(gx), fy = std::floor(gy);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = gx - fx, ty = gy - fy;
        const float top = cell(ix, iy) + (cell(ix + 1, iy) - cell(ix, iy)) * tx;
        const float bottom = cell(ix, iy + 1) + (cell(ix + 1, iy + 1) - cell(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    };
    // The pixel range covers the whole line, including its trailing gap, plus one pixel of fringe
    // on each side, and is clamped to the mask.
    const int x0 = std::max(0, static_cast<int>(std::floor(x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(y)) - 1);
    const int x1 = std::min(mask.width(), static_cast<int>(std::ceil(x + cols * scale)) + 1);
    const int y1 =
        std::min(mask.height(), static_cast<int>(std::ceil(y + GLYPH_HEIGHT * scale)) + 1);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
            const float v = field(cx, cy);
            // Central differences one pixel apart give the field's slope per pixel. The 1e-4 floor
            // avoids dividing by zero where the field is flat.
            const float gx = field(cx + 0.5f, cy) - field(cx - 0.5f, cy);
            const float gy = field(cx, cy + 0.5f) - field(cx, cy - 0.5f);
            const float grad = std::max(std::sqrt(gx * gx + gy * gy), 1e-4f);
            // Distance to the one-half line in pixels, from the field's slope.
            const float w = coverage((0.5f - v) / grad);
            float& m = mask.at(px, py);
            // Taking the maximum keeps coverage already in the mask, so overlapping text never
            // erases earlier strokes.
            m = std::max(m, w);
        }
    }
}

float text_width(std::string_view text, float scale) {
    return static_cast<float>(text_cells(text)) * scale;
}

// Each pixel takes the strongest neighbour within the radius. The weight clamp01(radius + 0.5 -
// dist) softens the rim; with radius 2, a neighbour at distance 2 counts half. Rows stop once full
// coverage is found.
Mask dilate(const Mask& mask, float radius) {
    Mask out(mask.width(), mask.height());
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            float best = 0.0f;
            for (int dy = -r; dy <= r && best < 1.0f; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    const float w = clamp01(radius + 0.5f - dist);
                    if (w <= 0.0f) continue;
                    best = std::max(best, mask.sample(x + dx, y + dy) * w);
                }
            }
            out.at(x, y) = best;
        }
    }
    return out;
}

namespace {

// One-dimensional box filter over 2r + 1 samples along one axis, normalised so a uniform mask
// stays unchanged.
Mask box_blur(const Mask& in, int r, bool horizontal) {
    Mask out(in.width(), in.height());
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            float sum = 0.0f;
            for (int k = -r; k <= r; ++k)
                sum += horizontal ? in.sample(x + k, y) : in.sample(x, y + k);
            out.at(x, y) = sum * norm;
        }
    }
    return out;
}

}  // namespace

// A radius of zero or less returns an unchanged copy. Two box passes per axis give a tent-shaped
// kernel reaching 2 * radius.
Mask blur(const Mask& mask, int radius) {
    if (radius <= 0) return mask;
    Mask m = mask;
    for (int pass = 0; pass < 2; ++pass) {
        m = box_blur(m, radius, true);
        m = box_blur(m, radius, false);
    }
    return m;
}

// Contents move by (+dx, +dy): each output pixel reads from (x - dx, y - dy).
Mask shifted(const Mask& mask, int dx, int dy) {
    Mask out(mask.width(), mask.height());
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) out.at(x, y) = mask.sample(x - dx, y - dy);
    return out;
}

namespace {

// Blends paint through a mask whose (0, 0) lies at image pixel (ox, oy).
template <class Paint>
void composite(Image& image, const Mask& mask, int ox, int oy, Paint paint) {
    // Mask pixels with zero weight are skipped. paint receives image coordinates, not mask
    // coordinates.
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const float w = mask.at(x, y);
            if (w > 0.0f) image.blend(ox + x, oy + y, paint(ox + x, oy + y), w);
        }
    }
}

}  // namespace

void draw_text(Image& image, float x, float y, std::string_view text, const TextStyle& style) {
    // Work in a mask just large enough for the letters and their effects, so
    // long pages of text stay cheap to draw.
    const int margin =
        static_cast<int>(std::ceil(style.outline + style.glow * 2.5f)) + std::abs(style.shadow) + 4;
    // The margin covers the outline dilation, the glow's dilation (glow / 2) plus its blur reach
    // (2 * glow), the shadow offset and four spare pixels, so no effect is clipped at the mask
    // edge.
    const int ox = static_cast<int>(std::floor(x)) - margin;
    const int oy = static_cast<int>(std::floor(y)) - margin;
    const int w = static_cast<int>(std::ceil(text_width(text, style.scale))) + 2 * margin + 2;
    const int h = static_cast<int>(std::ceil(GLYPH_HEIGHT * style.scale)) + 2 * margin + 2;
    Mask letters(w, h);
    // The text origin is moved into mask coordinates; every later mask shares the offset (ox, oy).
    add_text(letters, x - static_cast<float>(ox), y - static_cast<float>(oy), style.scale, text);
    if (style.glow > 0.0f) {
        Mask glow = blur(dilate(letters, style.glow * 0.5f), static_cast<int>(style.glow));
        composite(image, glow, ox, oy, [&](int, int) { return style.glow_colour; });
    }
    // The shadow is cast from the outlined shape, not from the bare letters.
    Mask body = style.outline > 0.0f ? dilate(letters, style.outline) : letters;
    if (style.shadow != 0) {
        // The shadow moves diagonally by the same amount on both axes, down and right for positive
        // values, and is softened by a blur of radius 1.
        Mask shadow = blur(shifted(body, style.shadow, style.shadow), 1);
        composite(image, shadow, ox, oy, [&](int, int) { return style.shadow_colour; });
    }
    if (style.outline > 0.0f) {
        composite(image, body, ox, oy, [&](int, int) { return style.outline_colour; });
    }
    const float height = GLYPH_HEIGHT * style.scale;
    // Vertical gradient from style.top at y to style.bottom one glyph height lower, clamped beyond
    // those rows.
    composite(image, letters, ox, oy, [&](int, int py) {
        return mix(style.top, style.bottom, clamp01((static_cast<float>(py) - y) / height));
    });
}

// Fields that are not set here keep the TextStyle defaults, including the shadow and glow colours.
TextStyle title_style(float scale) {
    TextStyle s;
    s.scale = scale;
    s.top = hex(0xFFE9A0);
    s.bottom = hex(0xFF7A1A);
    s.outline = 6;
    s.outline_colour = hex(0x2A1204);
    s.shadow = 10;
    return s;
}

void draw_text_centred(Image& image, float centre_x, float y, std::string_view text,
                       const TextStyle& style) {
    // The start is rounded to a whole pixel so that centred text is placed at an integer x.
    draw_text(image, std::round(centre_x - text_width(text, style.scale) * 0.5f), y, text, style);
}

// Words are split on spaces and newlines, and a line breaks before a word that would pass
// max_width. A word wider than max_width still gets a line of its own. Returns the y below the
// last line.
float draw_paragraph(Image& image, float x, float y, float max_width, float line_gap,
                     std::string_view text, const TextStyle& style) {
    std::string line;
    std::size_t pos = 0;
    const float line_height = GLYPH_HEIGHT * style.scale + line_gap;
    auto flush = [&] {
        if (!line.empty()) draw_text(image, x, y, line, style);
        y += line_height;
        line.clear();
    };
    // Using <= also processes the empty word after a trailing separator. Every newline flushes, so
    // "\n\n" leaves a blank line.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of(" \n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string word(text.substr(pos, end - pos));
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(candidate, style.scale) > max_width) {
            flush();
            line = word;
        } else {
            line = candidate;
        }
        if (end < text.size() && text[end] == '\n') flush();
        pos = end + 1;
    }
    // Draws the last unfinished line. Text that ends on a newline adds no extra line here.
    if (!line.empty()) flush();
    return y;
}

// The bounds are padded by a few pixels around the circle. fill receives the circle's distance as
// the shape and a shading function for the colour.
void draw_ball_icon(Image& image, float cx, float cy, float radius, Colour base, Colour highlight) {
    const int x0 = static_cast<int>(cx - radius - 2), x1 = static_cast<int>(cx + radius + 3);
    const int y0 = static_cast<int>(cy - radius - 2), y1 = static_cast<int>(cy + radius + 3);
    image.fill(
        x0, y0, x1, y1, [&](float px, float py) { return sd_circle(px, py, cx, cy, radius); },
        [&](float px, float py) {
            // Lambert light from the upper left, a specular spot and a dark rim.
            const float nx = (px - cx) / radius, ny = (py - cy) / radius;
            // Depth of the sphere normal. It is clamped to zero beyond the radius, where the
            // antialiased rim is still shaded.
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
            const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            const float specular_term =
                std::pow(std::max(0.0f, nz * 0.93f + (nx * lx + ny * ly) * 0.4f), 24.0f);
            // Ambient 0.35 plus up to 0.75 diffuse, so the brightness factor runs from 0.35 to 1.1
            // before the specular mix.
            Colour c = scaled(base, 0.35f + 0.75f * diffuse);
            c = mix(c, highlight, clamp01(specular_term));
            c.a = 1.0f;
            return c;
        });
}

}  // namespace content
