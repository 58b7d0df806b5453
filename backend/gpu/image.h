#pragma once
// A CPU image of 0xAARRGGBB texels, rows top first: what the file readers
// produce, what texture creation consumes and what read-backs return.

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

// Largest edge any reader accepts; keeps a corrupt header from asking for gigabytes.
constexpr std::uint32_t MAX_IMAGE_EDGE = 16384;

}  // namespace gpu
