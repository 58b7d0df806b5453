#pragma once
// Textures made from named data files: the bytes come out of the archive when
// it is switched on, else from the loose file, and the gpu layer decodes
// them. Nothing is cached; each call reads the file again.

#include <cstdint>

#include "backend/gpu/device.h"

// With the file's own size (rounded up to a power of two) and a full mip chain.
// False, with `out` left empty, when the file is missing or unreadable.
bool load_texture_file(gpu::Device* device, const char* file, gpu::Ref<gpu::Texture>* out);

// With every creation value given: a width, height or level count of 0 or
// gpu::DEFAULT_SIZE is taken from the file.
bool load_texture_file_ex(gpu::Device* device, const char* file, std::uint32_t width,
                          std::uint32_t height, std::uint32_t mip_levels, std::uint32_t usage,
                          gpu::Format format, gpu::Pool pool, gpu::Ref<gpu::Texture>* out);
