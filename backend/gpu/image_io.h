#pragma once
// Image files: readers for DDS (uncompressed and DXT1/3/5), BMP, TGA, PNG and
// JPEG, picked by content; a BMP writer; resampling. Every reader checks
// each size and offset against the bytes it was given and fails with a
// message (never a partial image) on bad input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "backend/gpu/image.h"

namespace gpu {

enum class ImageFileType { UNKNOWN, DDS, BMP, TGA, PNG, JPEG };

ImageFileType detect_image_type(const std::uint8_t* data, std::size_t size);

// Decodes any supported file of at most MAX_IMAGE_FILE_BYTES. On failure
// `out` is empty and `error` says why.
bool decode_image(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);

// False, with `out` emptied and `error` naming the format and the size, for
// an image beyond the budgets of image.h; every reader asks before it allocates.
bool check_image_size(const char* format, std::uint32_t width, std::uint32_t height, Image& out,
                      std::string* error);

bool read_dds(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);
bool read_bmp(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);
bool read_tga(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);
bool read_png(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);
bool read_jpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error);

// 24-bit uncompressed BMP (rows bottom-up, padded to four bytes).
std::string encode_bmp(const Image& image);
bool write_bmp(const std::string& path, const Image& image);

// Bilinear resampling to any size (a uniform image stays uniform).
Image resize_image(const Image& image, std::uint32_t width, std::uint32_t height);
// The next mip level: half size (at least 1), each texel the average of its 2x2 block.
Image half_image(const Image& image);

// Reads a whole file of at most `limit` bytes; false when missing or larger.
bool read_file_bytes(const std::string& path, std::string& out,
                     std::size_t limit = std::size_t(256) << 20);

}  // namespace gpu
