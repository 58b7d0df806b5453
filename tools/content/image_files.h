#pragma once

#include <cstdint>
#include <vector>

#include "tools/content/canvas.h"

namespace content {

// Uncompressed 32-bit DDS (A8R8G8B8, top row first, one mip level): the form
// our texture reader takes without a decoder.
std::vector<std::uint8_t> encode_dds(const Image& image);
// 24-bit BMP, bottom row first; alpha is dropped (particle textures that are
// BMP files are drawn additively and read alpha as 1).
std::vector<std::uint8_t> encode_bmp(const Image& image);
// Uncompressed 32-bit true-colour TGA, bottom row first, alpha kept.
std::vector<std::uint8_t> encode_tga(const Image& image);
// Baseline JPEG (4:4:4) at the given quality; empty on failure.
std::vector<std::uint8_t> encode_jpg(const Image& image, int quality);
// 8-bit RGBA PNG, top row first; empty on failure. Used for pictures kept in
// the repository (the level map), not for game data.
std::vector<std::uint8_t> encode_png(const Image& image);

}  // namespace content
