#include "tools/content/effect_textures.h"

#include <cmath>
#include <numbers>
#include <string>

#include "tools/content/image_files.h"
#include "tools/content/noise.h"
#include "tools/content/world_textures.h"

namespace content {

namespace {

const std::string PARTICLES = "data/levels/skyworld/textures/particle/";
const std::string SHADERS = "data/shaders/";
constexpr float PI = std::numbers::pi_v<float>;

// Scan lines and a faint grid in one tint, for the ball holograms.
Image hologram(Colour tint) {
    Image img(128, 128, hex(0x000000));
    img.shade([&](float x, float y) {
        const float line = 0.5f + 0.5f * std::cos(y * 2.0f * PI / 4.0f);
        const float grid = (std::fmod(x, 16.0f) < 1.0f || std::fmod(y, 16.0f) < 1.0f) ? 0.6f : 0.0f;
        const float n = fbm2(x / 16.0f, y / 16.0f, 8, 3, 401);
        const float k = clamp01(0.25f + 0.55f * line * (0.7f + 0.6f * n) + grid);
        return Colour{tint.r * k, tint.g * k, tint.b * k, 1.0f};
    });
    return img;
}

// A radial shape on black: brightness(r) with r = 0 at the centre and 1 at the edge.
template <class F>
Image radial(int size, F brightness, Colour tint, bool alpha_falloff) {
    Image img(size, size, hex(0x000000));
    img.shade([&](float x, float y) {
        const float dx = (x / size) * 2.0f - 1.0f, dy = (y / size) * 2.0f - 1.0f;
        const float k = clamp01(brightness(std::sqrt(dx * dx + dy * dy), std::atan2(dy, dx)));
        if (alpha_falloff) return Colour{tint.r, tint.g, tint.b, k};
        return Colour{tint.r * k, tint.g * k, tint.b * k, 1.0f};
    });
    return img;
}

}  // namespace

void emit_effect_textures(OutputTree& out) {
    out.write(PARTICLES + "metalball_hologram_blue.bmp", encode_bmp(hologram(hex(0x4AA8FF))));
    out.write(PARTICLES + "airball_hologram_pink.bmp", encode_bmp(hologram(hex(0xFF7AD8))));
    out.write(PARTICLES + "marbleball_hologram_yellow.bmp", encode_bmp(hologram(hex(0xFFE45A))));
    out.write(PARTICLES + "powerball_hologram_green.bmp", encode_bmp(hologram(hex(0x6AF07A))));

    // Soft glows whose alpha is the falloff: these templates take alpha from
    // the texture only, so the colour stays white-hot to the edge.
    out.write(PARTICLES + "torch.tga",
              encode_tga(radial(
                  64, [](float r, float) { return std::pow(clamp01(1.0f - r), 2.0f); },
                  hex(0xFFFFFF), true)));
    out.write(PARTICLES + "water.tga",
              encode_tga(radial(
                  64,
                  [](float r, float a) {
                      // A droplet: round, slightly drawn out downward.
                      const float stretch = 1.0f + 0.35f * std::max(0.0f, std::sin(a));
                      return std::pow(clamp01(1.0f - r / stretch * 1.2f), 1.5f);
                  },
                  hex(0xE0F8FF), true)));
    out.write(PARTICLES + "soup_bubble.bmp",
              encode_bmp(radial(
                  64,
                  [](float r, float a) {
                      const float ring = std::exp(-std::pow((r - 0.72f) / 0.09f, 2.0f));
                      const float shine = std::exp(-std::pow((r - 0.45f) / 0.1f, 2.0f)) *
                                          clamp01(-std::sin(a + 0.8f)) * 0.6f;
                      return ring + shine + 0.08f * clamp01(0.7f - r);
                  },
                  hex(0xFFFFFF), false)));
    out.write(PARTICLES + "f24.bmp", encode_bmp(radial(
                                         64,
                                         [](float r, float a) {
                                             // A ragged fire puff.
                                             const float edge = 0.75f + 0.15f * std::sin(a * 5.0f) +
                                                                0.08f * std::sin(a * 11.0f + 1.0f);
                                             return std::pow(clamp01(1.0f - r / edge), 1.2f);
                                         },
                                         hex(0xFFB860), false)));
    out.write(PARTICLES + "spark.bmp",
              encode_bmp(radial(
                  64,
                  [](float r, float a) {
                      const float rays =
                          std::pow(std::fabs(std::cos(a * 2.0f)), 24.0f) * clamp01(1.0f - r);
                      return std::pow(clamp01(1.0f - r * 3.0f), 2.0f) + rays;
                  },
                  hex(0xFFFFFF), false)));
    out.write(PARTICLES + "f17.bmp",
              encode_bmp(radial(
                  64, [](float r, float) { return std::pow(clamp01(1.0f - r), 1.6f); },
                  hex(0xB8D8FF), false)));
    out.write(PARTICLES + "dust_zoom.jpg",
              encode_jpg(radial(
                             64, [](float r, float) { return 0.8f * std::exp(-r * r * 5.0f); },
                             hex(0xF0E8D8), false),
                         90));

    // Renderer textures.
    {
        // Splash shown while the device starts: 1024 wide as the splash drawing expects.
        Image img(1024, 512);
        img.shade([](float x, float y) {
            return mix(hex(0x2F6DB5), hex(0xCFE6F5),
                       y / 512.0f + 0.1f * fbm2(x / 128.0f, y / 128.0f, 0, 4, 501));
        });
        draw_text_centred(img, 512, 150, "ZORELS", title_style(24));
        TextStyle small;
        small.scale = 5;
        small.outline = 2;
        small.outline_colour = hex(0x0A1526);
        draw_text_centred(img, 512, 380, "LOADING...", small);
        out.write(SHADERS + "splashscreen.dds", encode_dds(img));
    }
    {
        // Cloud shadows projected from above: grey, tiling.
        Image img(256, 256);
        img.shade([](float x, float y) {
            const float c = smoothstep(0.35f, 0.75f, fbm2(x / 32.0f, y / 32.0f, 8, 5, 511));
            const float v = 1.0f - 0.6f * c;
            return Colour{v, v, v, 1.0f};
        });
        out.write(SHADERS + "moln.dds", encode_dds(img));
    }
    {
        // Sail canvas with two coloured stripes.
        Image img(256, 256);
        img.shade([](float x, float y) {
            const float weave = 0.5f + 0.25f * (std::sin(x * 1.6f) + std::sin(y * 1.6f));
            Colour c = hex(0xF4ECD8);
            if (std::fabs(y - 80.0f) < 14.0f || std::fabs(y - 176.0f) < 14.0f) c = hex(0xD8483A);
            return scaled(c, 0.88f + 0.15f * weave);
        });
        out.write(SHADERS + "cloth.dds", encode_dds(img));
    }
    {
        // A sphere-mapped view of the sky: the centre looks back at the viewer,
        // the rim behind; the lighting shader reads it with view-space normals.
        Image img(256, 256);
        img.shade([](float x, float y) {
            const float nx = x / 128.0f - 1.0f, ny = 1.0f - y / 128.0f;
            const float r2 = nx * nx + ny * ny;
            if (r2 > 1.0f) return sky_colour(nx, ny, 0.0f);
            const float nz = std::sqrt(1.0f - r2);
            // Reflect the view ray (0, 0, 1) about the normal (nx, ny, -nz).
            const float d = -nz;
            return sky_colour(-2.0f * d * nx, -2.0f * d * ny, 1.0f - 2.0f * d * -nz);
        });
        out.write(SHADERS + "envmap2.dds", encode_dds(img));
    }
    {
        // A small interlaced pattern for the projected-texture pass.
        Image img(128, 128);
        img.shade([](float x, float y) {
            const float a = std::sin(x * 2.0f * PI / 32.0f) * std::sin(y * 2.0f * PI / 32.0f);
            const float v = 0.6f + 0.4f * a;
            return Colour{v, v * 0.95f, v * 0.85f, 1.0f};
        });
        out.write(SHADERS + "knottrig.dds", encode_dds(img));
    }
}

}  // namespace content
