/*
 * Turns a named data file into a gpu texture: the bytes are read whole, up to
 * gpu::MAX_IMAGE_FILE_BYTES, and passed with a creation request to
 * gpu::create_texture_from_memory. load_texture_file is the full-size, managed-pool shorthand for
 * load_texture_file_ex.
 */
#include "render/resource_loaders.h"

#include <string>
#include <vector>

#include "backend/gpu/image.h"
#include "backend/gpu/texture_loader.h"
#include "kernel/data_file.h"
#include "kernel/log.h"

bool load_texture_file(gpu::Device* device, const char* file, gpu::Ref<gpu::Texture>* out) {
    return load_texture_file_ex(device, file, gpu::DEFAULT_SIZE, gpu::DEFAULT_SIZE,
                                gpu::DEFAULT_SIZE, 0, gpu::Format::UNKNOWN, gpu::Pool::MANAGED,
                                out);
}

bool load_texture_file_ex(gpu::Device* device, const char* file, std::uint32_t width,
                          std::uint32_t height, std::uint32_t mip_levels, std::uint32_t usage,
                          gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>* out) {
    if (out == nullptr) return false;
    // Cleared before any other check, so every false return below leaves `out` empty.
    out->reset();
    if (device == nullptr || file == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    bool too_large = false;
    // An empty file counts as a failure too; only a file over the size limit is reported here.
    if (!load_data_file(file, bytes, gpu::MAX_IMAGE_FILE_BYTES, &too_large) || bytes.empty()) {
        if (too_large) morvel::trace::error("Could NOT read texture %s: the file is too large", file);
        return false;
    }
    gpu::TextureRequest request;
    request.width = width;
    request.height = height;
    request.levels = mip_levels;
    request.usage = usage;
    request.format = format;
    request.pool = pool;
    std::string error;
    *out = gpu::create_texture_from_memory(*device, bytes.data(), bytes.size(), request, &error);
    // The gpu layer writes the reason into `error`.
    if (!*out) {
        morvel::trace::error("Could NOT read texture %s: %s", file, error.c_str());
        return false;
    }
    return true;
}
