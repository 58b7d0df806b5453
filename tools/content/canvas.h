#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace content {

// Straight (not premultiplied) colour, each channel in [0, 1].
struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

constexpr Colour hex(std::uint32_t rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Colour mix(Colour a, Colour b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline Colour scaled(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Coverage of a pixel whose centre lies at signed distance d from a shape's edge.
inline float coverage(float d) { return clamp01(0.5f - d); }

// Signed distances (negative inside) used to draw anti-aliased shapes.
float sd_round_box(float px, float py, float cx, float cy, float hw, float hh, float radius);
float sd_circle(float px, float py, float cx, float cy, float radius);
float sd_segment(float px, float py, float ax, float ay, float bx, float by);

class Image {
public:
    Image(int width, int height, Colour fill = {0.0f, 0.0f, 0.0f, 0.0f});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Colour& at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }

    // Source-over blend of c at (x, y), weighted by coverage; outside pixels are ignored.
    void blend(int x, int y, Colour c, float weight);
    // Adds light: rgb grows by c.rgb * weight, alpha by c.a * weight.
    void add(int x, int y, Colour c, float weight);

    // Fills the pixel centres of [x0, x1) x [y0, y1) with paint(px, py) weighted
    // by the shape's coverage sdf(px, py).
    template <class Sdf, class Paint>
    void fill(int x0, int y0, int x1, int y1, Sdf sdf, Paint paint) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_);
        y1 = std::min(y1, height_);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float w = coverage(sdf(px, py));
                if (w > 0.0f) blend(x, y, paint(px, py), w);
            }
        }
    }

    // Every pixel := f(x, y) where x and y are pixel centres.
    template <class F>
    void shade(F f) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                at(x, y) = f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    }

private:
    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// A coverage map, used for lettering and its outline, shadow and glow.
class Mask {
public:
    Mask(int width, int height)
        : width_(width), height_(height), values_(std::size_t(width) * height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    float& at(int x, int y) { return values_[static_cast<std::size_t>(y) * width_ + x]; }
    float at(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
    float sample(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
        return at(x, y);
    }

private:
    int width_;
    int height_;
    std::vector<float> values_;
};

// Lettering of the built-in font, each font cell `scale` pixels wide, top-left at (x, y).
void add_text(Mask& mask, float x, float y, float scale, std::string_view text);
// Width in pixels of a line of lettering at `scale`.
float text_width(std::string_view text, float scale);
Mask dilate(const Mask& mask, float radius);
Mask blur(const Mask& mask, int radius);
Mask shifted(const Mask& mask, int dx, int dy);

struct TextStyle {
    float scale = 4.0f;
    Colour top = hex(0xFFFFFF);
    Colour bottom = hex(0xDDE6F0);
    float outline = 0.0f;
    Colour outline_colour = hex(0x10182A);
    int shadow = 0;  // offset in pixels; 0 for none
    Colour shadow_colour = hex(0x000000, 0.55f);
    float glow = 0.0f;  // blur radius; 0 for none
    Colour glow_colour = hex(0xFFD27A, 0.8f);
};

// The game's name as the splash and the menu logo letter it: gold fading to
// orange, a dark brown outline and a deep drop shadow.
TextStyle title_style(float scale);

// Draws one line of text with the style's glow, shadow, outline and a
// vertical gradient fill; (x, y) is the top-left of the letters.
void draw_text(Image& image, float x, float y, std::string_view text, const TextStyle& style);
void draw_text_centred(Image& image, float centre_x, float y, std::string_view text,
                       const TextStyle& style);
// Breaks text into lines no wider than max_width and draws them from y down;
// returns the y below the last line.
float draw_paragraph(Image& image, float x, float y, float max_width, float line_gap,
                     std::string_view text, const TextStyle& style);

// A shaded ball icon (menu art): base colour, a highlight and a rim.
void draw_ball_icon(Image& image, float cx, float cy, float radius, Colour base, Colour highlight);

}  // namespace content
