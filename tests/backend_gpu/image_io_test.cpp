#include "backend/gpu/image_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    put32(b, 12, 2);     // height
    put32(b, 16, 2);     // width
    put32(b, 76, 32);    // pixel format size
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
        order[0] = 2;
        order[1] = 3;
        order[2] = 0;
        order[3] = 1;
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

Bytes make_jpeg_header(std::uint16_t width, std::uint16_t height) {
    // Start, a one-component baseline frame, a scan of some bytes, end; no
    // quantisation table, which libjpeg misses only once decoding starts.
    Bytes b = {0xFF,
               0xD8,
               0xFF,
               0xC0,
               0x00,
               0x0B,
               0x08,
               std::uint8_t(height >> 8),
               std::uint8_t(height),
               std::uint8_t(width >> 8),
               std::uint8_t(width),
               0x01,
               0x01,
               0x11,
               0x00,
               0xFF,
               0xDA,
               0x00,
               0x08,
               0x01,
               0x01,
               0x00,
               0x00,
               0x3F,
               0x00};
    b.resize(b.size() + 64, 0x55);
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

Bytes make_png_header(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, Bytes data) {
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(data.size() >> (8 * i)));
        Bytes typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        b.insert(b.end(), typed.begin(), typed.end());
        const std::uint32_t crc = crc32(typed.data(), typed.size());
        for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(crc >> (8 * i)));
    };
    Bytes header;
    for (std::uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i) header.push_back(std::uint8_t(v >> (8 * i)));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {});
    chunk("IEND", {});
    return b;
}

// Headers that claim more than the image budgets, or more than their data
// can hold, are refused before anything is made for the image.
TEST(ImageReaders, LyingHeadersAreRefusedBeforeAllocating) {
    Bytes dds = make_dds_argb();
    put32(dds, 12, 16384);
    put32(dds, 16, 16384);
    Bytes bmp_wide = make_bmp24();
    put32(bmp_wide, 18, MAX_IMAGE_EDGE + 1);
    put32(bmp_wide, 22, 1);
    Bytes bmp_many = make_bmp24();
    put32(bmp_many, 18, 2049);
    put32(bmp_many, 22, 2049);
    Bytes tga_header(18, 0);  // 18 bytes claiming 65535 x 65535
    tga_header[2] = 10;
    tga_header[16] = 32;
    put16(tga_header, 12, 65535);
    put16(tga_header, 14, 65535);
    Bytes tga_runs = make_tga(true, true);  // within budget, but a few bytes of runs
    put16(tga_runs, 12, 2048);
    put16(tga_runs, 14, 2048);
    Bytes tga_raw = make_tga(false, true);
    put16(tga_raw, 12, 2048);
    put16(tga_raw, 14, 2048);
    Bytes too_long(MAX_IMAGE_FILE_BYTES + 1, 0);
    std::memcpy(too_long.data(), "DDS ", 4);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"dds 16384 x 16384", dds, "DDS image of 16384 x 16384 pixels is beyond the budget"},
        {"bmp too wide", bmp_wide, "beyond the budget"},
        {"bmp 2049 x 2049", bmp_many, "BMP image of 2049 x 2049 pixels is beyond the budget"},
        {"tga header only", tga_header, "TGA image of 65535 x 65535 pixels is beyond the budget"},
        {"tga runs short", tga_runs, "TGA data shorter than its image"},
        {"tga raw short", tga_raw, "TGA data shorter than its image"},
        {"png 16384 x 16384", make_png_header(16384, 16384), "PNG image of 16384 x 16384"},
        {"jpeg 16384 x 16384", make_jpeg_header(16384, 16384), "JPEG image of 16384 x 16384"},
        {"file too long", too_long, "bytes is beyond the budget"},
    };
    for (const auto& c : cases) {
        Image img;
        std::string error;
        EXPECT_FALSE(decode_image(c.bytes.data(), c.bytes.size(), img, &error)) << c.name;
        EXPECT_TRUE(img.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // At the budget the same header is read.
    Image img;
    std::string error;
    Bytes png_ok = make_png_header(2048, 2048);
    EXPECT_FALSE(decode_image(png_ok.data(), png_ok.size(), img, &error));
    EXPECT_EQ(error.find("beyond the budget"), std::string::npos) << error;
}

// An 8x8 grey baseline JPEG: a flat quantisation table, one block coded
// with the standard Huffman tables, then a second frame header, which
// libjpeg finds only after the rows are read.
Bytes make_jpeg_two_frames() {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.resize(b.size() + 64, 1);
    const Bytes frame = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0, 8, 0, 8, 0x01, 0x01, 0x11, 0x00};
    b.insert(b.end(), frame.begin(), frame.end());
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x2B});
    b.insert(b.end(), frame.begin(), frame.end());
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// libjpeg reports errors by jumping out of its own calls; errors in the
// header, at the start of decoding and after the rows are read all come
// back as errors and leave nothing behind (the leak checker watches this).
TEST(ImageReaders, JpegErrorsComeBackFromEveryStep) {
    const struct {
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0, 0}, "bad JPEG"},
        {make_jpeg_header(8, 8), "bad JPEG: Quantization table 0x00 was not defined"},
        {make_jpeg_two_frames(), "bad JPEG: Invalid JPEG file structure: two SOF markers"}};
    for (const auto& c : cases) {
        Image img;
        std::string error;
        EXPECT_FALSE(read_jpeg(c.bytes.data(), c.bytes.size(), img, &error));
        EXPECT_TRUE(img.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Without the second frame the same file reads.
    Bytes good = make_jpeg_two_frames();
    good.erase(good.end() - 15, good.end() - 2);
    Image img;
    std::string error;
    ASSERT_TRUE(read_jpeg(good.data(), good.size(), img, &error)) << error;
    EXPECT_EQ(img.width, 8u);
}

TEST(ImageReaders, BmpWriterRoundTripsThroughFile) {
    Image img{3, 2, {1, 2, 3, 4, 5, 6}};
    for (auto& c : img.pixels) c = 0xFF000000 | (c * 0x102030);
    std::string path = ::testing::TempDir() + "gpu_round_trip.bmp";
    ASSERT_TRUE(write_bmp(path, img));
    std::string bytes;
    ASSERT_TRUE(read_file_bytes(path, bytes));
    Image back;
    ASSERT_TRUE(
        read_bmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), back, nullptr));
    EXPECT_EQ(back.pixels, img.pixels);
    std::remove(path.c_str());
}

// Size rules: "from the file" rounds up to a power of two; explicit sizes
// are kept up to that; the level count defaults to a full chain, and a
// uniform image stays uniform through resampling.
TEST(TextureLoader, SizeRules) {
    RecordingDevice device;
    Image img{300, 200, std::vector<Color>(300 * 200, 0xFF336699)};
    struct Case {
        std::uint32_t w, h, levels;
        std::uint32_t expect_w, expect_h, expect_levels;
    } cases[] = {{DEFAULT_SIZE, DEFAULT_SIZE, DEFAULT_SIZE, 512, 256, 10},
                 {0, 0, 1, 512, 256, 1},
                 {25, 7, 1, 25, 7, 1},
                 {128, 64, 0, 128, 64, 8},
                 // never larger than the texture the image makes by itself
                 {16384, 16384, 1, 512, 256, 1},
                 {1024, 64, 1, 512, 64, 1}};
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
