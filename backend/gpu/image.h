#pragma once
// A CPU image of 0xAARRGGBB texels, rows top first: what the file readers
// produce, what texture creation consumes and what read-backs return.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "backend/gpu/types.h"

namespace gpu {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Color> pixels;  // width * height

    bool empty() const { return width == 0 || height == 0; }
    Color at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// Budgets of one image, checked before anything is allocated for it, so a
// file whose header lies costs nothing. Our largest picture is the 1200 x 512
// menu background (0.6 million pixels) and our largest image file 2.4 MB;
// the budgets leave several times that.

// Longest edge: a 4096 x 1024 strip still fits.
constexpr std::uint32_t MAX_IMAGE_EDGE = 4096;
// Pixels: 2048 x 2048, 16 MiB once decoded.
constexpr std::uint64_t MAX_IMAGE_PIXELS = 2048u * 2048u;
// Bytes of one file: an uncompressed 2048 x 2048 DDS with all its mip levels is 22 MB.
constexpr std::size_t MAX_IMAGE_FILE_BYTES = std::size_t(32) << 20;
// Working memory the JPEG decoder may take besides the image: a progressive
// file holds every coefficient (2 bytes a sample, 25 MB at the pixel budget).
constexpr long JPEG_WORK_BYTES = 64L << 20;

inline bool image_size_allowed(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && width <= MAX_IMAGE_EDGE && height <= MAX_IMAGE_EDGE &&
           std::uint64_t(width) * height <= MAX_IMAGE_PIXELS;
}

}  // namespace gpu
