#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "backend/gpu/texture_loader.h"

using namespace gpu;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}

// 2x2 test pattern, rows top first: red, green / blue, white (half-transparent).
const Color PATTERN[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};

Bytes make_dds_argb() {
  Bytes b(128 + 16, 0);
  std::memcpy(b.data(), "DDS ", 4);
  put32(b, 4, 124);
  put32(b, 12, 2);   // height
  put32(b, 16, 2);   // width
  put32(b, 76, 32);  // pixel format size
  put32(b, 80, 0x41);  // RGB | ALPHAPIXELS
  put32(b, 88, 32);
  put32(b, 92, 0x00FF0000);
  put32(b, 96, 0x0000FF00);
  put32(b, 100, 0x000000FF);
  put32(b, 104, 0xFF000000);
  for (int i = 0; i < 4; ++i) put32(b, 128 + 4 * i, PATTERN[i]);
  return b;
}

Bytes make_dds_dxt1() {
  // One 4x4 block: colour 0 = pure red (0xF800), colour 1 = pure blue (0x001F);
  // every texel index 0 except texel 1 which is index 1.
  Bytes b(128 + 8, 0);
  std::memcpy(b.data(), "DDS ", 4);
  put32(b, 4, 124);
  put32(b, 12, 4);
  put32(b, 16, 4);
  put32(b, 76, 32);
  put32(b, 80, 0x4);
  std::memcpy(&b[84], "DXT1", 4);
  put16(b, 128, 0xF800);
  put16(b, 130, 0x001F);
  put32(b, 132, 1u << 2);
  return b;
}

Bytes make_bmp24() {
  std::string s = encode_bmp(Image{2, 2, {PATTERN[0], PATTERN[1], PATTERN[2], PATTERN[3]}});
  return Bytes(s.begin(), s.end());
}

Bytes make_tga(bool rle, bool top_down) {
  Bytes b(18, 0);
  b[2] = rle ? 10 : 2;
  put16(b, 12, 2);
  put16(b, 14, 2);
  b[16] = 32;
  b[17] = top_down ? 0x28 : 0x08;
  auto pixel = [&](Color c) {
    b.push_back(std::uint8_t(c));
    b.push_back(std::uint8_t(c >> 8));
    b.push_back(std::uint8_t(c >> 16));
    b.push_back(std::uint8_t(c >> 24));
  };
  int order[4] = {0, 1, 2, 3};
  if (!top_down) {
    order[0] = 2; order[1] = 3; order[2] = 0; order[3] = 1;
  }
  if (rle) {
    b.push_back(0x03);  // raw run of 4
  }
  for (int i : order) pixel(PATTERN[i]);
  return b;
}

TEST(ImageReaders, GoodFilesDecodeTopRowFirst) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool has_alpha;
  } cases[] = {{"dds", make_dds_argb(), true},
               {"bmp", make_bmp24(), false},
               {"tga", make_tga(false, false), true},
               {"tga rle top-down", make_tga(true, true), true}};
  for (const auto& c : cases) {
    Image img;
    std::string error;
    ASSERT_TRUE(decode_image(c.bytes.data(), c.bytes.size(), img, &error)) << c.name << error;
    ASSERT_EQ(img.width, 2u) << c.name;
    ASSERT_EQ(img.height, 2u) << c.name;
    for (int i = 0; i < 4; ++i) {
      Color expected = c.has_alpha ? PATTERN[i] : (PATTERN[i] | 0xFF000000);
      EXPECT_EQ(img.pixels[i], expected) << c.name << " texel " << i;
    }
  }
}

TEST(ImageReaders, Dxt1BlockDecodes) {
  Bytes b = make_dds_dxt1();
  Image img;
  ASSERT_TRUE(read_dds(b.data(), b.size(), img, nullptr));
  EXPECT_EQ(img.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(img.at(1, 0), 0xFF0000FFu);
  EXPECT_EQ(img.at(3, 3), 0xFFFF0000u);
}

// Every prefix of a good file, and files with lying headers, fail cleanly.
TEST(ImageReaders, TruncatedAndCorruptFilesFail) {
  std::vector<Bytes> good = {make_dds_argb(), make_dds_dxt1(), make_bmp24(),
                             make_tga(false, false), make_tga(true, true)};
  for (const auto& file : good)
    for (std::size_t n = 0; n < file.size(); ++n) {
      Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
      Image img;
      std::string error;
      EXPECT_FALSE(decode_image(cut.data(), cut.size(), img, &error)) << n;
      EXPECT_TRUE(img.empty());
    }
  Bytes huge = make_dds_argb();
  put32(huge, 12, 0x7FFFFFFF);
  Bytes bmp_offset = make_bmp24();
  put32(bmp_offset, 10, 0xFFFFFFF0);
  Bytes tga_run = make_tga(true, true);
  tga_run[18] = 0x7F;  // a run of 128 in a 4-texel image
  Bytes png_junk = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3, 4, 5, 6, 7, 8};
  Bytes jpeg_junk = {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0, 0};
  for (const Bytes* bad : {&huge, &bmp_offset, &tga_run, &png_junk, &jpeg_junk}) {
    Image img;
    std::string error;
    EXPECT_FALSE(decode_image(bad->data(), bad->size(), img, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ImageReaders, BmpWriterRoundTripsThroughFile) {
  Image img{3, 2, {1, 2, 3, 4, 5, 6}};
  for (auto& c : img.pixels) c = 0xFF000000 | (c * 0x102030);
  std::string path = ::testing::TempDir() + "gpu_round_trip.bmp";
  ASSERT_TRUE(write_bmp(path, img));
  std::string bytes;
  ASSERT_TRUE(read_file_bytes(path, bytes));
  Image back;
  ASSERT_TRUE(read_bmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), back, nullptr));
  EXPECT_EQ(back.pixels, img.pixels);
  std::remove(path.c_str());
}

// Size rules: "from the file" rounds up to a power of two; explicit sizes
// are kept; the level count defaults to a full chain, and a uniform image
// stays uniform through resampling.
TEST(TextureLoader, SizeRules) {
  RecordingDevice device;
  Image img{300, 200, std::vector<Color>(300 * 200, 0xFF336699)};
  struct Case {
    std::uint32_t w, h, levels;
    std::uint32_t expect_w, expect_h, expect_levels;
  } cases[] = {{DEFAULT_SIZE, DEFAULT_SIZE, DEFAULT_SIZE, 512, 256, 10},
               {0, 0, 1, 512, 256, 1},
               {25, 7, 1, 25, 7, 1},
               {128, 64, 0, 128, 64, 8}};
  for (const auto& c : cases) {
    TextureRequest r;
    r.width = c.w;
    r.height = c.h;
    r.levels = c.levels;
    auto t = create_texture_from_image(device, img, r);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), c.expect_w);
    EXPECT_EQ(t->height(), c.expect_h);
    EXPECT_EQ(t->level_count(), c.expect_levels);
    const auto* last = t->level_data(t->level_count() - 1);
    ASSERT_NE(last, nullptr);
    Color texel;
    std::memcpy(&texel, last->data(), 4);
    EXPECT_EQ(texel, 0xFF336699u);
  }
}

TEST(TextureLoader, BadBytesGiveNoTexture) {
  RecordingDevice device;
  std::string error;
  const char junk[] = "not an image at all, not even a tga";
  EXPECT_FALSE(create_texture_from_memory(device, junk, 5, {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(create_texture_from_file(device, "/nonexistent/x.dds", {}, &error));
}

}  // namespace
