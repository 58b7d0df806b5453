// PNG and JPEG through libpng and libjpeg, the BMP writer, resampling and
// format detection.

// clang-format off
#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>

#include "backend/gpu/image_io.h"
#include "kernel/file_read.h"

namespace gpu {
namespace {

// Shared failure path: stores the message only when the caller asked for one and always leaves
// `out` as an empty Image, so no reader hands back a partial picture.
bool fail(std::string* error, const std::string& why, Image& out) {
    if (error != nullptr) *error = why;
    out = Image{};
    return false;
}

// jpeg_std_error is given &manager and info->err points at it; manager being the first member is
// what lets jpeg_fail cast info->err back to the whole JpegError to reach jump and message.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit: formats libjpeg's message into the JpegError, then jumps back to the
// setjmp of whichever step is running, never returning into libjpeg.
void jpeg_fail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
}

// Installed as emit_message so warnings and trace messages print nothing; only fatal errors go
// through jpeg_fail.
void jpeg_quiet(j_common_ptr, int) {}

// libjpeg reports errors by a longjmp out of its calls. The two steps below
// are the only frames it jumps back into, and they hold nothing with a
// destructor, so the jump skips no C++ object; everything with a destructor
// lives in read_jpeg, which the jump never crosses.

// Creates the decoder and reads the header; false when libjpeg gave up.
bool jpeg_read_size(jpeg_decompress_struct* info, JpegError* err, const std::uint8_t* data,
                    std::size_t size) {
    // setjmp returns 0 when first reached and 1 when jpeg_fail jumps back, so a failure anywhere
    // below returns false with err->message already set.
    if (setjmp(err->jump) != 0) return false;
    jpeg_create_decompress(info);
    // Progressive files keep their coefficients in memory; beyond this the
    // decoder stops with an error instead of growing.
    info->mem->max_memory_to_use = JPEG_WORK_BYTES;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Asking for RGB output makes libjpeg convert grayscale or YCbCr to three bytes per pixel,
    // which jpeg_read_pixels then checks.
    info->out_color_space = JCS_RGB;
    return true;
}

// Decodes every row into `pixels` (the header's width * height texels)
// through `row` (width * 3 bytes); false when libjpeg gave up.
bool jpeg_read_pixels(jpeg_decompress_struct* info, JpegError* err, Color* pixels,
                      std::uint8_t* row) {
    // This frame needs its own setjmp: the jump buffer set in jpeg_read_size belongs to a frame
    // that has already returned.
    if (setjmp(err->jump) != 0) return false;
    jpeg_start_decompress(info);
    const std::uint32_t width = info->output_width;
    // The buffers were sized from the header, so output of any other size or component count stops
    // here with a message of its own instead of being written into them.
    if (width != info->image_width || info->output_height != info->image_height ||
        info->output_components != 3) {
        std::snprintf(err->message, sizeof err->message, "unexpected output size");
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW rows[1] = {row};
        // The row index is taken before jpeg_read_scanlines advances output_scanline.
        const std::uint32_t y = info->output_scanline;
        jpeg_read_scanlines(info, rows, 1);
        // Each RGB triple becomes an opaque texel: alpha 255, then red, green and blue from bytes
        // 0, 1 and 2.
        for (std::uint32_t x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] =
                make_argb(255, row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

// Signatures are checked in a fixed order, each only with enough bytes; a 20-byte buffer starting
// with BM is BMP, while 20 bytes matching nothing fall through to TGA.
ImageFileType detect_image_type(const std::uint8_t* d, std::size_t n) {
    if (d == nullptr) return ImageFileType::UNKNOWN;
    if (n >= 4 && std::memcmp(d, "DDS ", 4) == 0) return ImageFileType::DDS;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFileType::PNG;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFileType::JPEG;
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFileType::BMP;
    // TGA has no signature: anything else with a header-sized start is tried as one.
    if (n >= 18) return ImageFileType::TGA;
    // Only null data, or fewer than 18 bytes with no signature, ends here.
    return ImageFileType::UNKNOWN;
}

bool decode_image(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    // The file budget is checked before detection, so an oversized buffer is rejected whatever its
    // format.
    if (size > MAX_IMAGE_FILE_BYTES)
        return fail(error,
                    "an image file of " + std::to_string(size) + " bytes is beyond the budget (" +
                        std::to_string(MAX_IMAGE_FILE_BYTES) + ")",
                    out);
    switch (detect_image_type(data, size)) {
        case ImageFileType::DDS:
            return read_dds(data, size, out, error);
        case ImageFileType::BMP:
            return read_bmp(data, size, out, error);
        case ImageFileType::TGA:
            return read_tga(data, size, out, error);
        case ImageFileType::PNG:
            return read_png(data, size, out, error);
        case ImageFileType::JPEG:
            return read_jpeg(data, size, out, error);
        case ImageFileType::UNKNOWN:
            break;
    }
    return fail(error, "unknown image format", out);
}

bool read_png(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || png_image_begin_read_from_memory(&image, data, size) == 0)
        return fail(error, std::string("bad PNG: ") + image.message, out);
    // begin_read has allocated libpng state, so a size failure frees it before returning.
    if (!check_image_size("PNG", image.width, image.height, out, error)) {
        png_image_free(&image);
        return false;
    }
    // Read as a 32-bit value on a little-endian machine, the bytes B, G, R, A give 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: our texel layout
    Image result;
    result.width = image.width;
    result.height = image.height;
    result.pixels.resize(std::size_t(image.width) * image.height);
    // Row stride 0 lets libpng compute it from the width, so rows are packed into the checked-size
    // buffer with no gap.
    if (png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) == 0) {
        std::string why = std::string("bad PNG: ") + image.message;
        png_image_free(&image);
        return fail(error, why, out);
    }
    out = std::move(result);
    return true;
}

bool read_jpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    if (data == nullptr || size < 4) return fail(error, "not a JPEG file", out);
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegError err;
    info.err = jpeg_std_error(&err.manager);
    // The handlers are replaced after jpeg_std_error filled in the defaults, so fatal errors jump
    // back instead of ending the program and messages are silenced.
    err.manager.error_exit = jpeg_fail;
    err.manager.emit_message = jpeg_quiet;
    if (!jpeg_read_size(&info, &err, data, size)) {
        jpeg_destroy_decompress(&info);
        return fail(error, std::string("bad JPEG: ") + err.message, out);
    }
    // The header's size decides the allocations below: check it first.
    if (!check_image_size("JPEG", info.image_width, info.image_height, out, error)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    Image result;
    result.width = info.image_width;
    result.height = info.image_height;
    result.pixels.resize(std::size_t(result.width) * result.height);
    // One row of RGB bytes reused for every scanline; a 640-wide image needs 1920 bytes.
    std::vector<std::uint8_t> row(std::size_t(result.width) * 3);
    const bool read = jpeg_read_pixels(&info, &err, result.pixels.data(), row.data());
    // Destroyed whether or not decoding succeeded; the vectors free themselves on return.
    jpeg_destroy_decompress(&info);
    if (!read) return fail(error, std::string("bad JPEG: ") + err.message, out);
    out = std::move(result);
    return true;
}

std::string encode_bmp(const Image& image) {
    // Each row of 3-byte pixels is padded to a multiple of four: width 5 needs 15 bytes, and (15 +
    // 3) & ~3 gives 16.
    std::uint32_t row = (image.width * 3 + 3) & ~3u;
    std::uint32_t data_size = row * image.height;
    // 54 bytes of headers (14 of file header, 40 of info header), then the pixel rows; header
    // fields not set below stay zero.
    std::string f(54 + std::size_t(data_size), '\0');
    // Writes v little-endian, lowest byte first, at byte offset `at`.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    f[0] = 'B';
    f[1] = 'M';
    // Offsets follow the BMP layout: 2 file size, 10 start of pixels, 14 info header size, 18 and
    // 22 width and height (a positive height meaning bottom-up rows), 26 planes, 28 bits per
    // pixel, 34 pixel bytes, 38 and 42 pixels per metre.
    put32(2, std::uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, image.width);
    put32(22, image.height);
    f[26] = 1;
    f[28] = 24;
    put32(34, data_size);
    put32(38, 2835);  // 72 dpi
    put32(42, 2835);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // Image row 0 is the top, so it goes to the last row of the file.
        std::size_t dst = 54 + std::size_t(image.height - 1 - y) * row;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            Color c = image.at(x, y);
            // Stored blue, green, red from the low bytes of 0xAARRGGBB; alpha is dropped.
            f[dst + x * 3] = char(c & 0xFF);
            f[dst + x * 3 + 1] = char((c >> 8) & 0xFF);
            f[dst + x * 3 + 2] = char((c >> 16) & 0xFF);
        }
    }
    return f;
}

bool write_bmp(const std::string& path, const Image& image) {
    // An empty image is refused before the file is opened, so an existing file is not truncated.
    if (image.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::string bytes = encode_bmp(image);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // True only if opening and the whole write succeeded.
    return bool(file);
}

Image resize_image(const Image& src, std::uint32_t width, std::uint32_t height) {
    Image out;
    if (src.empty() || width == 0 || height == 0) return out;
    if (width == src.width && height == src.height) return src;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Sample centres are aligned: destination row y maps to (y + 0.5) * src.height / height -
        // 0.5, clamped into the source. Halving a height of 4 to 2 puts row 0 at 0.5, blending
        // source rows 0 and 1 equally.
        float fy = std::clamp((y + 0.5f) * src.height / height - 0.5f, 0.0f, float(src.height - 1));
        // At the last source row y1 clamps to y0, so sampling never reads past the image.
        std::uint32_t y0 = std::uint32_t(fy), y1 = std::min(y0 + 1, src.height - 1);
        float ty = fy - float(y0);
        for (std::uint32_t x = 0; x < width; ++x) {
            float fx =
                std::clamp((x + 0.5f) * src.width / width - 0.5f, 0.0f, float(src.width - 1));
            std::uint32_t x0 = std::uint32_t(fx), x1 = std::min(x0 + 1, src.width - 1);
            float tx = fx - float(x0);
            Color c00 = src.at(x0, y0), c10 = src.at(x1, y0), c01 = src.at(x0, y1),
                  c11 = src.at(x1, y1);
            Color r = 0;
            // Each 8-bit channel is interpolated on its own and rounded by adding 0.5, so a
            // uniform image stays exactly uniform.
            for (int s = 0; s < 32; s += 8) {
                float a = float((c00 >> s) & 255) * (1 - tx) + float((c10 >> s) & 255) * tx;
                float b = float((c01 >> s) & 255) * (1 - tx) + float((c11 >> s) & 255) * tx;
                r |= std::uint32_t(a * (1 - ty) + b * ty + 0.5f) << s;
            }
            out.pixels[std::size_t(y) * width + x] = r;
        }
    }
    return out;
}

Image half_image(const Image& src) {
    Image out;
    if (src.empty()) return out;
    // Odd sizes round down but never below 1: a 5 x 1 image becomes 2 x 1.
    out.width = std::max(1u, src.width / 2);
    out.height = std::max(1u, src.height / 2);
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x) {
            // Source indices clamp to the last column and row, so a 1-pixel-wide source averages
            // the same column twice.
            std::uint32_t xs[2] = {std::min(2 * x, src.width - 1),
                                   std::min(2 * x + 1, src.width - 1)};
            std::uint32_t ys[2] = {std::min(2 * y, src.height - 1),
                                   std::min(2 * y + 1, src.height - 1)};
            Color r = 0;
            for (int s = 0; s < 32; s += 8) {
                std::uint32_t sum = 0;
                for (auto yy : ys)
                    for (auto xx : xs) sum += (src.at(xx, yy) >> s) & 255;
                // Rounded average of four: channel values 1, 2, 2, 2 sum to 7, and (7 + 2) / 4
                // gives 2.
                r |= ((sum + 2) / 4) << s;
            }
            out.pixels[std::size_t(y) * out.width + x] = r;
        }
    return out;
}

bool read_file_bytes(const std::string& path, std::string& out, std::size_t limit) {
    // Every result other than OK collapses into false.
    return read_regular_file(path, out, limit) == FileReadResult::OK;
}

}  // namespace gpu
