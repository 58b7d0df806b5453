/*
 * Turns an Image of float colours into the bytes of DDS, BMP, TGA, JPEG and PNG files held in
 * memory. Every channel goes through to_byte, and header fields are written little-endian by
 * put_u16 and put_u32, or big-endian by put_u32_be for PNG. DDS and PNG write rows top first,
 * while BMP and TGA write them bottom first; BMP and JPEG drop alpha. JPEG uses libjpeg's memory
 * destination, and PNG uses zlib's compress2 and crc32.
 */
#include "tools/content/image_files.h"

#include <jpeglib.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace content {

namespace {

// Clamps first, then rounds to nearest, so 0.5 gives 127.5, which rounds to 128, and 1.3 gives
// 255.
std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// Low byte first: 0x1234 is written as 0x34, 0x12.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half then high half, so all four bytes go out least significant first.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_dds(const Image& image) {
    constexpr std::uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                            DDSD_PIXELFORMAT = 0x1000;
    constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_RGB = 0x40;
    constexpr std::uint32_t DDSCAPS_TEXTURE = 0x1000;
    const auto w = static_cast<std::uint32_t>(image.width());
    const auto h = static_cast<std::uint32_t>(image.height());
    std::vector<std::uint8_t> out;
    // The 4-byte magic plus the 124-byte header make 128 bytes before the pixels, four bytes per
    // pixel after.
    out.reserve(128 + std::size_t(w) * h * 4);
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    // The header size field counts the 124 bytes after the magic, not the magic itself.
    put_u32(out, 124);
    put_u32(out, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT);
    put_u32(out, h);
    put_u32(out, w);
    put_u32(out, w * 4);  // pitch
    put_u32(out, 0);      // depth
    put_u32(out, 0);      // mip count: the reader makes its own chain
    for (int i = 0; i < 11; ++i) put_u32(out, 0);
    put_u32(out, 32);  // pixel format size
    put_u32(out, DDPF_RGB | DDPF_ALPHAPIXELS);
    put_u32(out, 0);  // four-cc
    // 32 bits per pixel; the masks that follow put red in bits 16-23, green in 8-15, blue in 0-7
    // and alpha in 24-31, which is why each pixel is stored as b, g, r, a in byte order.
    put_u32(out, 32);
    put_u32(out, 0x00FF0000);
    put_u32(out, 0x0000FF00);
    put_u32(out, 0x000000FF);
    put_u32(out, 0xFF000000);
    put_u32(out, DDSCAPS_TEXTURE);
    for (int i = 0; i < 4; ++i) put_u32(out, 0);  // caps2..4, reserved
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const Colour& c = image.at(static_cast<int>(x), static_cast<int>(y));
            out.insert(out.end(), {to_byte(c.b), to_byte(c.g), to_byte(c.r), to_byte(c.a)});
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_bmp(const Image& image) {
    const auto w = static_cast<std::uint32_t>(image.width());
    const auto h = static_cast<std::uint32_t>(image.height());
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16, so
    // one pad byte.
    const std::uint32_t row = (w * 3 + 3) & ~3u;
    const std::uint32_t data_size = row * h;
    std::vector<std::uint8_t> out;
    out.reserve(54 + data_size);
    out.insert(out.end(), {'B', 'M'});
    // File size is the 14-byte file header plus the 40-byte info header (54) plus the pixel data.
    put_u32(out, 54 + data_size);
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, w);
    // A positive height marks rows as stored bottom-up, matching the reverse row loop below.
    put_u32(out, h);
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, 0);  // BI_RGB
    put_u32(out, data_size);
    put_u32(out, 2835);  // 72 dpi
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    // Testing y-- > 0 visits h-1 down to 0 without unsigned wraparound; a height of 0 writes no
    // rows.
    for (std::uint32_t y = h; y-- > 0;) {
        std::uint32_t written = 0;
        for (std::uint32_t x = 0; x < w; ++x) {
            const Colour& c = image.at(static_cast<int>(x), static_cast<int>(y));
            out.insert(out.end(), {to_byte(c.b), to_byte(c.g), to_byte(c.r)});
            written += 3;
        }
        for (; written < row; ++written) out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> encode_tga(const Image& image) {
    const auto w = static_cast<std::uint32_t>(image.width());
    const auto h = static_cast<std::uint32_t>(image.height());
    std::vector<std::uint8_t> out;
    out.reserve(18 + std::size_t(w) * h * 4);
    // Byte 0 is the id length, byte 1 the colour map type, byte 2 the image type; the 18-byte
    // header continues with colour map fields, origin, size, depth and descriptor.
    out.insert(out.end(), {0, 0, 2});  // no id, no colour map, uncompressed true colour
    for (int i = 0; i < 5; ++i) out.push_back(0);
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, w);
    put_u16(out, h);
    out.push_back(32);
    out.push_back(8);  // eight alpha bits, origin at the bottom left
    // Bottom row first, as the descriptor's clear top-origin bit declares.
    for (std::uint32_t y = h; y-- > 0;) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const Colour& c = image.at(static_cast<int>(x), static_cast<int>(y));
            out.insert(out.end(), {to_byte(c.b), to_byte(c.g), to_byte(c.r), to_byte(c.a)});
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_jpg(const Image& image, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets size as it writes; the buffer is freed below
    // after copying.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults are set after in_color_space because jpeg_set_defaults reads it, and quality must
    // come after the defaults so they do not overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Sampling every component 1x1 gives 4:4:4, so no chroma is subsampled.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width()) * 3);
    // One scanline per call, reusing the row buffer; next_scanline advances after each write.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < image.width(); ++x) {
            const Colour& c = image.at(x, y);
            row[std::size_t(x) * 3 + 0] = to_byte(c.r);
            row[std::size_t(x) * 3 + 1] = to_byte(c.g);
            row[std::size_t(x) * 3 + 2] = to_byte(c.b);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void put_png_chunk(std::vector<std::uint8_t>& out, const char type[4],
                   const std::vector<std::uint8_t>& data) {
    // The length counts only the data, not the type or the CRC.
    put_u32_be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data written since start, excluding the length field.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32_be(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Image& image) {
    const auto w = static_cast<std::uint32_t>(image.width());
    const auto h = static_cast<std::uint32_t>(image.height());
    // Each row starts with filter type 0 (none).
    std::vector<std::uint8_t> raw;
    // Each row is one filter byte plus four bytes per pixel.
    raw.reserve((std::size_t(w) * 4 + 1) * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < w; ++x) {
            const Colour& c = image.at(static_cast<int>(x), static_cast<int>(y));
            raw.insert(raw.end(), {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)});
        }
    }
    // compressBound gives the worst-case size; compress2 at level 9 replaces packed_size with the
    // real size, and on any error the function returns an empty vector.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        return {};
    packed.resize(packed_size);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32_be(header, w);
    put_u32_be(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    put_png_chunk(out, "IHDR", header);
    put_png_chunk(out, "IDAT", packed);
    // IEND carries no data, so its chunk is 12 bytes: the length, the type and the CRC.
    put_png_chunk(out, "IEND", {});
    return out;
}

}  // namespace content
