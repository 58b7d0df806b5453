// Draws the launcher's banner (258 x 50) and icon (32 x 32) and writes them as
// a C++ source of RGBA arrays that portico is built with. Optionally writes
// PPM previews of both for looking at.
//
//   launcher_art <output.cpp> [preview folder]

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int BANNER_WIDTH = 258;
constexpr int BANNER_HEIGHT = 50;
constexpr int ICON_SIZE = 32;
constexpr int SUPERSAMPLE = 4;  // per axis, to smooth the edges of shapes

struct Colour {
    float r, g, b, a;
};

Colour mix(Colour x, Colour y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

// Blends `top` with its own alpha over `under`.
Colour over(Colour top, Colour under) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

// A ball lit from the upper left: diffuse, a rim of bounce light and a sharp
// highlight, like the marble the player steers.
std::optional<Colour> ball(float x, float y, float cx, float cy, float radius, Colour base) {
    float dx = (x - cx) / radius;
    float dy = (y - cy) / radius;
    float d2 = dx * dx + dy * dy;
    if (d2 > 1) return std::nullopt;
    float nz = std::sqrt(1 - d2);
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    float diffuse = std::max(0.0f, dx * lx + dy * ly + nz * lz);
    float hz = lz + 1;  // half vector between the light and the viewer
    float hl = std::sqrt(lx * lx + ly * ly + hz * hz);
    float specular = std::pow(std::max(0.0f, (dx * lx + dy * ly + nz * hz) / hl), 40.0f);
    float rim = std::pow(1 - nz, 3.0f) * 0.35f;
    float light = 0.18f + 0.85f * diffuse;
    Colour c{base.r * light + rim * 0.4f + specular, base.g * light + rim * 0.7f + specular,
             base.b * light + rim + specular, 1};
    return c;
}

// Capitals of the title in a 5 x 7 grid, one string per row.
const std::array<const char*, 7>* glyph(char letter) {
    static const std::array<const char*, 7> K = {"X...X", "X..X.", "X.X..", "XX...",
                                                 "X.X..", "X..X.", "X...X"};
    static const std::array<const char*, 7> E = {"XXXXX", "X....", "X....", "XXXX.",
                                                 "X....", "X....", "XXXXX"};
    static const std::array<const char*, 7> L = {"X....", "X....", "X....", "X....",
                                                 "X....", "X....", "XXXXX"};
    static const std::array<const char*, 7> V = {"X...X", "X...X", "X...X", "X...X",
                                                 ".X.X.", ".X.X.", "..X.."};
    static const std::array<const char*, 7> A = {".XXX.", "X...X", "X...X", "XXXXX",
                                                 "X...X", "X...X", "X...X"};
    static const std::array<const char*, 7> N = {"X...X", "XX..X", "X.X.X", "X..XX",
                                                 "X...X", "X...X", "X...X"};
    switch (letter) {
        case 'K':
            return &K;
        case 'E':
            return &E;
        case 'L':
            return &L;
        case 'V':
            return &V;
        case 'A':
            return &A;
        case 'N':
            return &N;
        default:
            return nullptr;
    }
}

constexpr const char* TITLE = "KELVANE";
constexpr float TITLE_X = 12, TITLE_Y = 11, TITLE_CELL = 4;  // cell size in pixels

bool title_covers(float x, float y) {
    int column = static_cast<int>(std::floor((x - TITLE_X) / TITLE_CELL));
    int row = static_cast<int>(std::floor((y - TITLE_Y) / TITLE_CELL));
    if (row < 0 || row >= 7 || column < 0) return false;
    int letter = column / 6;  // five cells and a gap
    int cell = column % 6;
    if (letter >= static_cast<int>(std::char_traits<char>::length(TITLE)) || cell == 5)
        return false;
    const auto* rows = glyph(TITLE[letter]);
    return rows && (*rows)[row][cell] == 'X';
}

// A floating slab seen slightly from above: its top face and its front edge.
std::optional<Colour> slab(float x, float y, float left, float right, float top, float depth,
                           float thickness, float slant) {
    if (y >= top && y < top + depth) {
        float l = left + (top + depth - y) * slant;
        float r = right + (top + depth - y) * slant;
        if (x >= l && x < r) {
            float t = (y - top) / depth;
            return Colour{0.55f + 0.15f * t, 0.60f + 0.12f * t, 0.66f + 0.1f * t, 1};
        }
    }
    if (y >= top + depth && y < top + depth + thickness && x >= left && x < right)
        return Colour{0.28f, 0.31f, 0.36f, 1};
    return std::nullopt;
}

Colour banner_sample(float x, float y) {
    // Dusk sky over a deep valley.
    float t = y / BANNER_HEIGHT;
    Colour c = mix({0.07f, 0.12f, 0.30f, 1}, {0.20f, 0.50f, 0.62f, 1}, t);
    // A soft glow behind the ball.
    float gx = x - 205, gy = y - 25;
    float glow = std::exp(-(gx * gx + gy * gy) / 900.0f);
    c = mix(c, {0.95f, 0.75f, 0.40f, 1}, glow * 0.45f);
    // Faint stars in the upper part, placed by a fixed hash.
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    if (y < 25 && (h % 211) == 0) c = mix(c, {1, 1, 1, 1}, 0.6f * (1 - y / 25));

    if (auto s = slab(x, y, 140, 196, 36, 6, 3, 1.2f)) c = *s;
    if (auto s = slab(x, y, 214, 250, 30, 5, 3, 1.2f)) c = *s;
    if (auto s = slab(x, y, 168, 226, 41, 6, 3, 1.2f)) c = *s;

    if (auto b = ball(x, y, 205, 30, 12, {0.85f, 0.35f, 0.15f, 1})) c = *b;

    // Title with a drop shadow.
    if (title_covers(x - 1.5f, y - 1.5f)) c = mix(c, {0, 0, 0, 1}, 0.55f);
    if (title_covers(x, y)) {
        float u = (y - TITLE_Y) / (7 * TITLE_CELL);
        c = mix({1.0f, 0.93f, 0.62f, 1}, {0.95f, 0.62f, 0.22f, 1}, u);
    }
    // A thin rule under the title.
    if (y >= 42 && y < 43 && x >= TITLE_X && x < TITLE_X + 166)
        c = mix(c, {1, 0.85f, 0.5f, 1}, 0.5f);
    return c;
}

Colour icon_sample(float x, float y) {
    Colour c{0, 0, 0, 0};
    // Shadow under the ball.
    float sx = (x - 17) / 12, sy = (y - 28.5f) / 3;
    if (sx * sx + sy * sy < 1) c = {0, 0, 0, 0.35f};
    if (auto b = ball(x, y, 15.5f, 14.5f, 13, {0.85f, 0.35f, 0.15f, 1})) c = over(*b, c);
    return c;
}

template <class Sample>
std::vector<std::uint8_t> render(int width, int height, Sample sample) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < SUPERSAMPLE; ++j) {
                for (int i = 0; i < SUPERSAMPLE; ++i) {
                    Colour c = sample(px + (i + 0.5f) / SUPERSAMPLE, py + (j + 0.5f) / SUPERSAMPLE);
                    // Premultiplied, so transparent samples add no colour.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            float n = SUPERSAMPLE * SUPERSAMPLE;
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            std::size_t at = (static_cast<std::size_t>(py) * width + px) * 4;
            rgba[at + 0] = a > 0 ? byte(r / a) : 0;
            rgba[at + 1] = a > 0 ? byte(g / a) : 0;
            rgba[at + 2] = a > 0 ? byte(b / a) : 0;
            rgba[at + 3] = byte(a / n);
        }
    }
    return rgba;
}

bool write_array(std::FILE* out, const char* name, const std::vector<std::uint8_t>& data) {
    std::fprintf(out, "extern const std::uint8_t %s[%zu];\nconst std::uint8_t %s[%zu] = {", name,
                 data.size(), name, data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i % 16 == 0) std::fputs("\n   ", out);
        std::fprintf(out, " %u,", data[i]);
    }
    return std::fputs("\n};\n\n", out) >= 0;
}

// Preview on a grey ground, so the icon's transparency shows.
bool write_preview(const std::string& path, int width, int height,
                   const std::vector<std::uint8_t>& rgba) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        float a = rgba[i + 3] / 255.0f;
        for (int k = 0; k < 3; ++k)
            std::fputc(static_cast<int>(std::lround(rgba[i + k] * a + 128 * (1 - a))), out);
    }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launcher_art <output.cpp> [preview folder]\n");
        return 2;
    }
    std::vector<std::uint8_t> banner = render(BANNER_WIDTH, BANNER_HEIGHT, banner_sample);
    std::vector<std::uint8_t> icon = render(ICON_SIZE, ICON_SIZE, icon_sample);

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "launcher_art: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fputs(
        "// Made by tools/launcher_art; do not edit.\n#include <cstdint>\n\nnamespace launcher "
        "{\n\n",
        out);
    bool ok = write_array(out, "BANNER_RGBA", banner) && write_array(out, "ICON_RGBA", icon);
    ok = std::fputs("}  // namespace launcher\n", out) >= 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "launcher_art: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc >= 3) {
        std::string folder = argv[2];
        if (!write_preview(folder + "/banner.ppm", BANNER_WIDTH, BANNER_HEIGHT, banner) ||
            !write_preview(folder + "/icon.ppm", ICON_SIZE, ICON_SIZE, icon)) {
            std::fprintf(stderr, "launcher_art: cannot write the previews in %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
