// The generated images: DDS headers our reader takes (uncompressed A8R8G8B8),
// the menu images at the sizes the menus place them at, and the particle
// files in the formats their names give.
#include <gtest/gtest.h>

#include <string>

#include "tests/content/content_files.h"

namespace {

using content_test::le16;
using content_test::le32;
using content_test::read_generated;

struct Size {
    const char* name;
    std::uint32_t width, height;
};

// A DDS file is "DDS " plus a 124-byte header, 128 bytes before the pixels; height comes before
// width, and the pixel format block holds the 32-bit red, green, blue and alpha masks. Without
// mipmaps the size is exact: 18 x 18 gives 128 + 1296 = 1424 bytes.
void expect_dds(const std::string& name, std::uint32_t width, std::uint32_t height) {
    SCOPED_TRACE(name);
    const auto b = read_generated(name);
    ASSERT_GE(b.size(), 128u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DDS ");
    EXPECT_EQ(le32(b, 4), 124u);
    EXPECT_EQ(le32(b, 12), height);
    EXPECT_EQ(le32(b, 16), width);
    EXPECT_EQ(le32(b, 20), width * 4);  // pitch
    EXPECT_EQ(le32(b, 76), 32u);        // pixel format size
    EXPECT_EQ(le32(b, 80), 0x41u);      // RGB with alpha
    EXPECT_EQ(le32(b, 84), 0u);         // no four-cc: not compressed
    EXPECT_EQ(le32(b, 88), 32u);
    EXPECT_EQ(le32(b, 92), 0x00FF0000u);
    EXPECT_EQ(le32(b, 96), 0x0000FF00u);
    EXPECT_EQ(le32(b, 100), 0x000000FFu);
    EXPECT_EQ(le32(b, 104), 0xFF000000u);
    EXPECT_EQ(b.size(), 128u + std::size_t(width) * height * 4);
}

TEST(GeneratedTextures, MenuImagesHaveTheirPlacedSizes) {
    const Size sizes[] = {
        {"lives_icon.dds", 200, 32},
        {"life.dds", 64, 64},
        {"press_to_fire.dds", 512, 64},
        {"press_to_boost.dds", 512, 64},
        {"level_complete.dds", 1024, 256},
        {"tutorial_welcome.dds", 512, 512},
        {"tutorial_switch.dds", 512, 512},
        {"tutorial_pump.dds", 512, 512},
        {"tutorial_morph.dds", 512, 512},
        {"tutorial_generator.dds", 512, 512},
        {"tutorial_checkpoint.dds", 512, 512},
        {"tutorial_cannon.dds", 512, 512},
        {"tutorial_checkbox_marker.dds", 18, 18},
        {"background.dds", 512, 1200},
        {"logo.dds", 1024, 256},
        {"features.dds", 512, 512},
        {"button_start.dds", 310, 128},
        {"button_start_lit.dds", 310, 128},
        {"button_resume.dds", 310, 128},
        {"button_resume_lit.dds", 310, 128},
        {"button_exit.dds", 310, 128},
        {"button_exit_lit.dds", 310, 128},
        {"button_restart.dds", 310, 128},
        {"button_restart_lit.dds", 310, 128},
        {"cursor.dds", 32, 32},
    };
    for (const Size& s : sizes)
        expect_dds(std::string("data/levels/menu/") + s.name, s.width, s.height);
}

TEST(GeneratedTextures, WorldTexturesAndTheirNormalMaps) {
    const std::string folder = "data/levels/skyworld/textures/";
    for (const char* name :
         {"floor",     "side",         "plankwood",    "post",      "marbleball",
          "metalball", "airball",      "airball_core", "powerball", "powerball_core",
          "cratewood", "paintedmetal", "rustymetal",   "dullmetal", "shinymetal",
          "railmetal", "plastic",      "stone",        "cloth",     "rope",
          "lamp",      "glass"}) {
        // Every world texture has a normal map with the "n_" prefix at the same 256 x 256 size.
        expect_dds(folder + name + ".dds", 256, 256);
        expect_dds(folder + "n_" + name + ".dds", 256, 256);
    }
    // The six sky faces are 512 x 512, and each has a 256 x 256 "_alpha" companion.
    for (const char* face : {"up", "front", "right", "back", "left", "down"}) {
        expect_dds(folder + face + ".dds", 512, 512);
        expect_dds(folder + face + "_alpha.dds", 256, 256);
    }
    for (const char* name :
         {"splashscreen.dds", "moln.dds", "cloth.dds", "envmap2.dds", "knottrig.dds"}) {
        // These shader images only need to exist; splashscreen is the only one whose header is
        // also checked.
        EXPECT_FALSE(read_generated(std::string("data/shaders/") + name).empty()) << name;
    }
    expect_dds("data/shaders/splashscreen.dds", 1024, 512);
}

TEST(GeneratedTextures, SkyFacesMeetAtTheirEdges) {
    // The front face's right column and the right face's left column look
    // along the same directions, so their pixels must nearly agree.
    const std::string folder = "data/levels/skyworld/textures/";
    const auto front = read_generated(folder + "front.dds");
    const auto right = read_generated(folder + "right.dds");
    ASSERT_EQ(front.size(), 128u + 512u * 512u * 4u);
    ASSERT_EQ(right.size(), front.size());
    double total = 0;
    for (std::size_t y = 0; y < 512; ++y) {
        for (int c = 0; c < 3; ++c) {
            // Pixel (x, y) starts at 128 + (y * 512 + x) * 4; x = 511 on the front face is set
            // against x = 0 on the right face, comparing colour bytes 0 to 2 and leaving out alpha
            // at byte 3.
            total += std::abs(int(front[128 + (y * 512 + 511) * 4 + c]) -
                              int(right[128 + (y * 512 + 0) * 4 + c]));
        }
    }
    // The average gap per colour byte must stay under 6 of 255.
    EXPECT_LT(total / (512 * 3), 6.0);
}

TEST(GeneratedTextures, NormalMapsAreUnitVectors) {
    const auto b = read_generated("data/levels/skyworld/textures/n_floor.dds");
    ASSERT_GT(b.size(), 128u);
    // Checks every 97th pixel; stride 4 * 97 is in bytes.
    for (std::size_t at = 128; at + 4 <= b.size(); at += 4 * 97) {
        // Bytes are stored blue, green, red, alpha, so x comes from byte 2 and z from byte 0;
        // dividing by 127.5 and subtracting 1 maps 0..255 onto -1..1, so 255 gives 1.0.
        const double x = b[at + 2] / 127.5 - 1, y = b[at + 1] / 127.5 - 1, z = b[at] / 127.5 - 1;
        EXPECT_NEAR(x * x + y * y + z * z, 1.0, 0.03);
        // A positive z means each normal leans out of the surface.
        EXPECT_GT(z, 0.0);
    }
}

TEST(GeneratedTextures, ParticleFilesHaveTheFormatsTheirNamesGive) {
    const std::string folder = "data/levels/skyworld/textures/particle/";
    for (const char* name : {"metalball_hologram_blue.bmp", "airball_hologram_pink.bmp",
                             "marbleball_hologram_yellow.bmp", "powerball_hologram_green.bmp",
                             "soup_bubble.bmp", "f24.bmp", "spark.bmp", "f17.bmp"}) {
        SCOPED_TRACE(name);
        const auto b = read_generated(folder + name);
        // A BMP has a 14-byte file header and a 40-byte info header, 54 bytes before the pixels.
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // Offset 2 holds the whole file size, 28 the bits per pixel, and 30 the compression, where
        // 0 means uncompressed.
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le16(b, 28), 24u);
        EXPECT_EQ(le32(b, 30), 0u);
        const std::uint32_t w = le32(b, 18), h = le32(b, 22);
        // Rows are padded to four bytes: a width of 5 gives 15 bytes, rounded up to 16.
        EXPECT_EQ(b.size(), 54u + ((w * 3 + 3) & ~3u) * h);
    }
    for (const char* name : {"torch.tga", "water.tga"}) {
        SCOPED_TRACE(name);
        const auto b = read_generated(folder + name);
        // The TGA header is 18 bytes, with 16-bit width and height at 12 and 14 and bits per pixel
        // at 16.
        ASSERT_GE(b.size(), 18u);
        EXPECT_EQ(b[2], 2u);  // uncompressed true colour
        EXPECT_EQ(b[16], 32u);
        const std::uint32_t w = le16(b, 12), h = le16(b, 14);
        // Pixels must follow the header directly, 4 bytes each, so no ID field or colour map can
        // come first.
        ASSERT_EQ(b.size(), 18u + std::size_t(w) * h * 4);
        // The falloff is in alpha: opaque at the centre, clear at the corner.
        EXPECT_GT(b[18 + ((h / 2) * w + w / 2) * 4 + 3], 200);
        EXPECT_EQ(b[18 + 3], 0);
    }
    const auto jpg = read_generated(folder + "dust_zoom.jpg");
    ASSERT_GE(jpg.size(), 4u);
    // A JPEG starts with the FF D8 start-of-image marker and ends with the FF D9 end-of-image
    // marker.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    EXPECT_EQ(jpg[jpg.size() - 2], 0xFF);
    EXPECT_EQ(jpg[jpg.size() - 1], 0xD9);
}

}  // namespace
