// Feeds arbitrary bytes to the DDS, BMP and TGA readers (chosen by the first
// byte, so each gets the whole input) and to the content-detecting decoder.
#include <cstddef>
#include <cstdint>

#include "backend/gpu/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  gpu::Image img;
  std::string error;
  switch (data[0] % 4) {
    case 0: gpu::read_dds(data + 1, size - 1, img, &error); break;
    case 1: gpu::read_bmp(data + 1, size - 1, img, &error); break;
    case 2: gpu::read_tga(data + 1, size - 1, img, &error); break;
    default: gpu::decode_image(data + 1, size - 1, img, &error); break;
  }
  if (!img.empty() && img.pixels.size() != std::size_t(img.width) * img.height) __builtin_trap();
  return 0;
}
