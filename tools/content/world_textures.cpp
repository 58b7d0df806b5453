/*
 * Paints the level's procedural textures and sky box and writes them as DDS files. Each material
 * is a colour function of pixel position, which make renders into a 256×256 Image.
 * emit_world_textures pairs each image with a normal map that normal_map_from derives from its
 * brightness, using a bump strength per material. Each sky face samples sky_colour along
 * directions through one face of a cube, and a half-size alpha face records where that sky is
 * brightest.
 */
#include "tools/content/world_textures.h"

#include <functional>
#include <numbers>
#include <string>

#include "tools/content/image_files.h"
#include "tools/content/noise.h"

namespace content {

namespace {

constexpr int SIZE = 256;
const std::string FOLDER = "data/levels/skyworld/textures/";

// Noise coordinates for a tiling texture: `cells` lattice cells across.
float tiled_fbm(float px, float py, int cells, int octaves, std::uint32_t seed) {
    // k converts pixels into lattice units so SIZE spans cells units; with 16 cells, pixel 128
    // maps to 8. cells is also passed on to fbm2.
    const float k = static_cast<float>(cells) / SIZE;
    return fbm2(px * k, py * k, cells, octaves, seed);
}

Colour shade(Colour c, float k) {
    // Scales the three colour channels by k, clamps each to [0, 1] and keeps alpha.
    return {clamp01(c.r * k), clamp01(c.g * k), clamp01(c.b * k), c.a};
}

Image make(const std::function<Colour(float, float)>& f) {
    Image img(SIZE, SIZE);
    img.shade(f);
    return img;
}

// Stone tiles: four across, with grout lines and a per-tile tint.
Image floor_texture() {
    return make([](float x, float y) {
        // Tiles are 64 px, four across SIZE; tx and ty pick the tile and fx and fy give the
        // position inside it.
        const int tx = static_cast<int>(x / 64), ty = static_cast<int>(y / 64);
        const float fx = std::fmod(x, 64.0f), fy = std::fmod(y, 64.0f);
        // Distance to the nearest tile border: grout is 0 within 1.5 px of the border and 1 beyond
        // 3.5 px, so full grout colour covers about 3 px across each shared edge.
        const float edge = std::min({fx, fy, 64.0f - fx, 64.0f - fy});
        const float grout = smoothstep(1.5f, 3.5f, edge);
        // The top 8 bits of the tile's hash give it a fixed tint from 0 to 1.
        const float tint = static_cast<float>(hash3(tx, ty, 0, 11) >> 24) / 255.0f;
        const float n = tiled_fbm(x, y, 16, 4, 5);
        Colour base = mix(hex(0xB9C4CF), hex(0xD8DEE2), tint);
        base = shade(base, 0.85f + 0.3f * n);
        // A soft bevel: tiles brighten toward their upper-left edges.
        const float bevel = 1.0f + 0.08f * (smoothstep(6, 0, fx) + smoothstep(6, 0, fy)) -
                            0.08f * (smoothstep(58, 64, fx) + smoothstep(58, 64, fy));
        // The bevel gain runs from 0.84 to 1.16 and applies only to the tile colour, not to the
        // grout.
        return mix(hex(0x5A6470), shade(base, bevel), grout);
    });
}

Image side_texture() {
    return make([](float x, float y) {
        const float n = tiled_fbm(x, y, 8, 5, 21);
        // Courses are 128 px tall, and the first 10 rows of each are darkened as the horizontal
        // joint.
        const float band = std::fmod(y, 128.0f);
        Colour c = mix(hex(0x6B7886), hex(0x8C99A6), n);
        if (band < 10.0f) c = shade(c, 0.7f);  // course joints
        // Alternate courses shift the 4 px vertical joints by 64 px for a staggered bond; 128
        // divides SIZE, so the joints wrap at the edges.
        const float bricks = std::fmod(x + (static_cast<int>(y / 128) % 2) * 64.0f, 128.0f);
        if (bricks < 4.0f) c = shade(c, 0.75f);
        return shade(c, 0.9f + 0.2f * tiled_fbm(x, y, 32, 2, 22));
    });
}

// Wood with the grain along u.
Image wood_texture(Colour light, Colour dark, std::uint32_t seed, float planks) {
    // Rings cross y at 24 cycles per SIZE, bent by a coarse warp. The fibre noise is compressed in
    // x and stretched in y, so its streaks lie along x.
    return make([=](float x, float y) {
        const float warp = tiled_fbm(x, y, 4, 3, seed) * 6.0f;
        const float rings =
            0.5f + 0.5f * std::sin((y / SIZE * 24.0f + warp) * 2.0f * std::numbers::pi_v<float>);
        const float fibre = tiled_fbm(x * 0.25f, y * 4.0f, 8, 3, seed + 1);
        Colour c = mix(dark, light, 0.35f + 0.4f * rings + 0.25f * fibre);
        if (planks > 0.0f) {
            // planks 0 skips seams; with 4 planks, a 2 px dark seam starts every 64 rows.
            const float seam = std::fmod(y, SIZE / planks);
            if (seam < 2.0f) c = shade(c, 0.55f);
        }
        return c;
    });
}

Image crate_texture() {
    Image img = wood_texture(hex(0xC8995C), hex(0x8A5A2E), 41, 4.0f);
    // A darker frame around the face.
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Distance to the nearest image edge: the outer 3 px are darkened to 0.45 and the rest
            // of the 20 px frame to 0.75.
            const int e = std::min({x, y, SIZE - 1 - x, SIZE - 1 - y});
            if (e < 20) img.at(x, y) = shade(img.at(x, y), e < 3 ? 0.45f : 0.75f);
        }
    return img;
}

Image metal_texture(Colour base, float brushed, float rust, std::uint32_t seed) {
    return make([=](float x, float y) {
        // Noise squeezed in x and stretched in y gives streaks along x; brushed sets their
        // contrast around the 0.85 base gain.
        const float streak = tiled_fbm(x * 0.05f, y * 2.0f, 16, 3, seed);
        const float n = tiled_fbm(x, y, 8, 5, seed + 1);
        Colour c = shade(base, 0.85f + brushed * (streak - 0.5f) + 0.15f * n);
        if (rust > 0.0f) {
            // More rust lowers the threshold: at rust 1 the rust colour starts blending in at a
            // noise value of 0.35 and is full at 0.75.
            const float r = smoothstep(0.55f - rust * 0.2f, 0.75f, tiled_fbm(x, y, 6, 5, seed + 2));
            c = mix(c, mix(hex(0x8B4513), hex(0xB5651D), n), r);
        }
        return c;
    });
}

Image painted_metal() {
    Image img = metal_texture(hex(0x2E7FBF), 0.1f, 0.0f, 51);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            // Rivets along the edges.
            const float fx = std::fmod(static_cast<float>(x), 32.0f) - 16.0f,
                        fy = static_cast<float>(y < 128 ? y - 10 : y - 246);
            // fx puts a rivet centre every 32 px across, starting at x = 16, and fy measures from
            // row 10 or row 246. The rivets are discs of radius 4 px inside the top and bottom 20
            // rows, with a dark line on rows 24 and 232.
            if ((y < 20 || y > 236) && fx * fx + fy * fy < 16.0f) img.at(x, y) = hex(0xC8D4DC);
            if (y == 24 || y == 232) img.at(x, y) = shade(img.at(x, y), 0.6f);
        }
    return img;
}

Image stone_texture() {
    return make([](float x, float y) {
        const float n = tiled_fbm(x, y, 8, 6, 61);
        // Cracks are where a coarse noise passes within 0.015 of 0.5.
        const float cracks = std::fabs(tiled_fbm(x, y, 4, 4, 62) - 0.5f);
        Colour c = mix(hex(0x6F6A64), hex(0xA8A39A), n);
        if (cracks < 0.015f) c = shade(c, 0.7f);
        return c;
    });
}

Image cloth_texture(Colour a, Colour b) {
    return make([=](float x, float y) {
        // Crossed sines with a period of about 3.9 px give the weave, which shades the colour
        // between 0.85 and 1.05.
        const float weave = 0.5f + 0.25f * (std::sin(x * 1.6f) + std::sin(y * 1.6f));
        const float n = tiled_fbm(x, y, 8, 3, 71);
        return shade(mix(a, b, n), 0.85f + 0.2f * weave);
    });
}

Image rope_texture() {
    return make([](float x, float y) {
        // Twisted strands: diagonal stripes.
        const float s = 0.5f + 0.5f * std::sin((x + y) * 2.0f * std::numbers::pi_v<float> / 32.0f);
        const float n = tiled_fbm(x, y, 16, 3, 81);
        // The stripes repeat every 32 px along x + y; 32 divides SIZE, so they wrap across both
        // edges.
        return shade(mix(hex(0x8C6E3F), hex(0xD2B47C), s * 0.8f + n * 0.2f), 0.9f + 0.15f * n);
    });
}

Image lamp_texture() {
    return make([](float x, float y) {
        // r runs from 0 at the centre to about 0.71 in the corners, and the warm colour takes over
        // between r = 0.1 and r = 0.7.
        const float dx = x / SIZE - 0.5f, dy = y / SIZE - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        return mix(hex(0xFFFDF0), hex(0xFFC860), smoothstep(0.1f, 0.7f, r));
    });
}

Image glass_texture() {
    return make([](float x, float y) {
        const float streak =
            std::sin((x * 0.7f + y) * 2.0f * std::numbers::pi_v<float> / SIZE * 3.0f);
        Colour c = mix(hex(0xA8D8F0), hex(0xE8F8FF), 0.5f + 0.5f * streak);
        // Alpha follows the streak between 0.2 and 0.5, so the glass stays see-through.
        c.a = 0.35f + 0.15f * streak;
        return c;
    });
}

Image plastic_texture() {
    return make([](float x, float y) {
        return shade(hex(0xE8A23A), 0.92f + 0.1f * tiled_fbm(x, y, 16, 2, 91));
    });
}

// Ball skins tile in u around the sphere (u wraps at 1).
Image marble_texture() {
    return make([](float x, float y) {
        const float warp = tiled_fbm(x, y, 4, 6, 101);
        // The absolute sine touches zero twice per cycle along u, displaced by the warp;
        // smoothstep(0.05, 0, vein) draws a dark vein there, blended in at up to 0.8.
        const float vein =
            std::fabs(std::sin((x / SIZE * 2.0f + warp * 3.0f) * std::numbers::pi_v<float> * 2.0f));
        Colour c = mix(hex(0x28A8A0), hex(0xE8FFF8), smoothstep(0.0f, 0.5f, vein));
        return mix(c, hex(0x0A5060), smoothstep(0.05f, 0.0f, vein) * 0.8f);
    });
}

Image metal_ball_texture() {
    return make([](float x, float y) {
        // Three light bands across v; shade with a factor of 1 only clamps.
        const float band =
            0.5f + 0.5f * std::cos(y / SIZE * 2.0f * std::numbers::pi_v<float> * 3.0f);
        const float n = tiled_fbm(x * 0.1f, y * 2.0f, 16, 3, 111);
        return shade(mix(hex(0x7E8A96), hex(0xE4ECF2), 0.5f * band + 0.5f * n), 1.0f);
    });
}

Image airball_texture() {
    return make([](float x, float y) {
        // The x offset completes one sine cycle over SIZE, so it is equal at the top and bottom
        // rows and the swirl joins there.
        const float swirl = tiled_fbm(x + 40.0f * std::sin(y / SIZE * 6.2831853f), y, 4, 4, 121);
        Colour c = mix(hex(0x9FD8FF), hex(0xFFFFFF), swirl);
        c.a = 0.35f + 0.3f * swirl;
        return c;
    });
}

Image airball_core_texture() {
    return make([](float x, float y) {
        return mix(hex(0x4FA8FF), hex(0xE8F6FF), tiled_fbm(x, y, 8, 3, 131));
    });
}

Image powerball_texture() {
    return make([](float x, float y) {
        // Dark armour plates with bright seams.
        const float fx = std::fmod(x, 32.0f), fy = std::fmod(y, 32.0f);
        // Plates are 32 px; the seam glow is full within 0.5 px of a plate border and gone by 2.5
        // px.
        const float seam = std::min({fx, fy, 32.0f - fx, 32.0f - fy});
        const Colour plate = shade(hex(0x3A3F4A), 0.85f + 0.3f * tiled_fbm(x, y, 8, 3, 141));
        return mix(hex(0xFFB030), plate, smoothstep(0.5f, 2.5f, seam));
    });
}

Image powerball_core_texture() {
    return make([](float x, float y) {
        const float n = tiled_fbm(x, y, 8, 4, 151);
        return mix(hex(0xFF7A10), hex(0xFFF2A0), n);
    });
}

}  // namespace

Image normal_map_from(const Image& image, float strength) {
    const int w = image.width(), h = image.height();
    auto height = [&](int x, int y) {
        // The double modulo wraps both ways, so -1 reads the last column and w reads the first,
        // which keeps the normals continuous across the texture's wrap.
        const Colour& c = image.at((x % w + w) % w, (y % h + h) % h);
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    };
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Central differences of luma (weights 0.3, 0.59, 0.11) scaled by strength; a strength
            // of 0 gives a flat map.
            const float dx = (height(x + 1, y) - height(x - 1, y)) * strength;
            const float dy = (height(x, y + 1) - height(x, y - 1)) * strength;
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            // Maps the unit normal (-dx, -dy, 1) / len from [-1, 1] into [0, 1]; a flat spot
            // becomes (0.5, 0.5, 1.0).
            out.at(x, y) = {0.5f - 0.5f * dx / len, 0.5f - 0.5f * dy / len, 0.5f + 0.5f / len,
                            1.0f};
        }
    }
    return out;
}

Colour sky_colour(float dx, float dy, float dz) {
    // Every sky-face direction has one component of magnitude 1, so len is never zero.
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= len, dy /= len, dz /= len;
    // The sun sits high in front and to the right of the starting view.
    const float sx = 0.45f, sy = 0.55f, sz = -0.70f;
    const float sun = std::max(0.0f, dx * sx + dy * sy + dz * sz);
    Colour c;
    if (dy >= 0.0f) {
        c = mix(hex(0xCFE6F5), hex(0x2F6DB5), std::pow(dy, 0.55f));
        // Clouds on a plane above: their coordinates stretch toward the horizon,
        // where they fade into haze.
        const float k = 1.0f / (dy + 0.12f);
        // k projects the direction onto a plane above: about 0.89 at the zenith and 8.3 at the
        // horizon, where the 0.12 keeps it finite. Cloud cover fades out as dy drops below 0.25.
        const float cloud = fbm3(dx * k * 1.2f, dz * k * 1.2f, 3.7f, 5, 7);
        const float cover = smoothstep(0.5f, 0.75f, cloud) * smoothstep(0.0f, 0.25f, dy);
        const Colour cloud_colour =
            mix(hex(0xF4F6FA), hex(0xB8C4D6), smoothstep(0.6f, 0.9f, cloud));
        c = mix(c, cloud_colour, cover * 0.9f);
    } else {
        // Below lies a sea of clouds, lit from above, fading to haze far away.
        const float k = 1.0f / (-dy + 0.05f);
        // The 0.05 caps k at 20 at the horizon; the haze gives way to the cloud sea over the first
        // 0.2 of -dy.
        const float cloud = fbm3(dx * k * 0.8f, dz * k * 0.8f, 9.1f, 5, 8);
        const Colour sea = mix(hex(0x8FA6C4), hex(0xF0F4FA), smoothstep(0.35f, 0.8f, cloud));
        const Colour deep = mix(sea, hex(0x4A6288), smoothstep(0.3f, 1.0f, -dy) * 0.5f);
        c = mix(hex(0xCFE0EE), deep, smoothstep(0.0f, 0.2f, -dy));
    }
    const Colour glow = hex(0xFFF4D8);
    // The power of 64 makes a tight bright disc and the power of 8 a wide faint halo; clamp01 caps
    // the blend at 1.
    c = mix(c, glow, clamp01(std::pow(sun, 64.0f) * 1.2f + std::pow(sun, 8.0f) * 0.25f));
    c.a = 1.0f;
    return c;
}

void emit_world_textures(OutputTree& out) {
    struct Entry {
        const char* name;
        Image image;
        float bump;
    };
    // Every image is built when the array is initialised; bump sets the normal-map strength, and 0
    // gives lamp and glass flat maps.
    const Entry entries[] = {
        {"floor", floor_texture(), 3.0f},
        {"side", side_texture(), 3.0f},
        {"plankwood", wood_texture(hex(0xD9A866), hex(0x9A6334), 31, 0.0f), 2.0f},
        {"post", wood_texture(hex(0xA8743E), hex(0x5E3A1C), 35, 0.0f), 2.0f},
        {"cratewood", crate_texture(), 2.0f},
        {"paintedmetal", painted_metal(), 1.5f},
        {"rustymetal", metal_texture(hex(0x7D7F82), 0.1f, 1.0f, 55), 3.0f},
        {"dullmetal", metal_texture(hex(0x8A9098), 0.15f, 0.0f, 57), 1.0f},
        {"shinymetal", metal_texture(hex(0xD4DCE4), 0.2f, 0.0f, 59), 0.5f},
        {"railmetal", metal_texture(hex(0x9EA6AE), 0.35f, 0.0f, 63), 0.5f},
        {"plastic", plastic_texture(), 0.3f},
        {"stone", stone_texture(), 4.0f},
        {"cloth", cloth_texture(hex(0xE8DCC0), hex(0xF8F0DC)), 1.0f},
        {"rope", rope_texture(), 3.0f},
        {"lamp", lamp_texture(), 0.0f},
        {"glass", glass_texture(), 0.0f},
        {"marbleball", marble_texture(), 0.5f},
        {"metalball", metal_ball_texture(), 0.3f},
        {"airball", airball_texture(), 0.3f},
        {"airball_core", airball_core_texture(), 0.3f},
        {"powerball", powerball_texture(), 2.0f},
        {"powerball_core", powerball_core_texture(), 0.3f},
    };
    for (const Entry& e : entries) {
        out.write(FOLDER + e.name + ".dds", encode_dds(e.image));
        // Each texture is written next to a normal map that has the same name with an n_ prefix.
        out.write(FOLDER + "n_" + e.name + ".dds", encode_dds(normal_map_from(e.image, e.bump)));
    }

    // Sky box faces in the cube's face order; each maps its pixel (u, v) to a
    // direction as the sky-box cube's texture coordinates do.
    constexpr int SKY = 512;
    // s and t run from -1 to just under 1 across a face; each face fixes one axis at ±1 and maps s
    // and t onto the other two.
    const struct {
        const char* name;
        std::function<void(float s, float t, float& x, float& y, float& z)> dir;
    } faces[] = {
        {"up", [](float s, float t, float& x, float& y, float& z) { x = s, y = 1, z = t; }},
        {"front", [](float s, float t, float& x, float& y, float& z) { x = s, y = -t, z = 1; }},
        {"right", [](float s, float t, float& x, float& y, float& z) { x = 1, y = -t, z = -s; }},
        {"back", [](float s, float t, float& x, float& y, float& z) { x = -s, y = -t, z = -1; }},
        {"left", [](float s, float t, float& x, float& y, float& z) { x = -1, y = -t, z = s; }},
        {"down", [](float s, float t, float& x, float& y, float& z) { x = s, y = -1, z = -t; }},
    };
    for (const auto& face : faces) {
        Image img(SKY, SKY);
        // Half resolution: each alpha pixel reads the sky pixel at twice its coordinates.
        Image alpha(SKY / 2, SKY / 2);
        img.shade([&](float px, float py) {
            float x, y, z;
            face.dir(2.0f * px / SKY - 1.0f, 2.0f * py / SKY - 1.0f, x, y, z);
            return sky_colour(x, y, z);
        });
        // The alpha faces carry how bright the sky is, for the glow passes.
        alpha.shade([&](float px, float py) {
            const Colour& c = img.at(static_cast<int>(px * 2), static_cast<int>(py * 2));
            // Only luma above 0.75 counts, reaching 1 at full brightness, and the result fills all
            // four channels.
            const float lum = smoothstep(0.75f, 1.0f, 0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
            return Colour{lum, lum, lum, lum};
        });
        out.write(FOLDER + face.name + ".dds", encode_dds(img));
        out.write(FOLDER + face.name + "_alpha.dds", encode_dds(alpha));
    }
}

}  // namespace content
