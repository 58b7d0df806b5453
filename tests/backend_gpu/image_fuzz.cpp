// Feeds arbitrary bytes to the image decoder (which picks the reader by
// content) and to each reader of our own directly, so a file of one format
// is also tried as every other. A decoded image must be whole and within
// the budgets.
#include <cstddef>
#include <cstdint>

#include "backend/gpu/image_io.h"

namespace {

void check(bool decoded, const gpu::Image& img) {
    if (!decoded) {
        if (!img.empty()) __builtin_trap();
        return;
    }
    if (!gpu::image_size_allowed(img.width, img.height)) __builtin_trap();
    if (img.pixels.size() != std::size_t(img.width) * img.height) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Reader = bool (*)(const std::uint8_t*, std::size_t, gpu::Image&, std::string*);
    for (Reader read : {Reader(gpu::decode_image), Reader(gpu::read_dds), Reader(gpu::read_bmp),
                        Reader(gpu::read_tga)}) {
        gpu::Image img;
        std::string error;
        check(read(data, size, img, &error), img);
    }
    return 0;
}
