// Feeds arbitrary bytes to the "tex_sizes.cfg" reader. Whatever the table
// keeps must be a size an image may have, and a reduced quality must ask
// the loader for no more than that.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backend/gpu/image.h"
#include "render/render_resource_factory.h"
#include "render/texture_size_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    TextureSizeTable table;
    TexSizeRecord first;
    const std::size_t refused = table.parse(bytes, &first);
    if (refused > 0 && gpu::image_size_allowed(first.width, first.height)) __builtin_trap();
    for (std::size_t at = 0; at + TEX_SIZE_RECORD_BYTES <= size; at += TEX_SIZE_RECORD_BYTES) {
        const char* path = reinterpret_cast<const char*>(data + at);
        const std::string name(path, strnlen(path, TEX_SIZE_PATH_BYTES));
        const TexSizeRecord* record = table.find(name);
        if (record == nullptr) continue;
        if (!gpu::image_size_allowed(record->width, record->height)) __builtin_trap();
        for (std::uint32_t divisor : {2u, 4u}) {
            std::uint32_t w = 0, h = 0;
            texture_request_size(table, name, divisor, &w, &h);
            if (w > record->width || h > record->height) __builtin_trap();
        }
    }
    return 0;
}
