#pragma once
// Textures from image files or bytes in memory, with the size rules the
// render code was written for: a width, height or level count of 0 or
// DEFAULT_SIZE means "from the file" (sizes rounded up to a power of two,
// levels a full chain); explicit sizes resample the image to exactly that.
// Screenshots: any colour surface saved as a BMP file.

#include <cstdint>
#include <string>

#include "backend/gpu/device.h"

namespace gpu {

struct TextureRequest {
  std::uint32_t width = DEFAULT_SIZE;
  std::uint32_t height = DEFAULT_SIZE;
  std::uint32_t levels = DEFAULT_SIZE;
  std::uint32_t usage = 0;
  Format format = Format::UNKNOWN;  // UNKNOWN: A8R8G8B8
  Pool pool = Pool::MANAGED;
};

Ref<Texture> create_texture_from_image(Device& device, const Image& image,
                                       const TextureRequest& request = {});
// Null (with `error` set) on unreadable data.
Ref<Texture> create_texture_from_memory(Device& device, const void* data, std::size_t size,
                                        const TextureRequest& request = {},
                                        std::string* error = nullptr);
Ref<Texture> create_texture_from_file(Device& device, const std::string& path,
                                      const TextureRequest& request = {},
                                      std::string* error = nullptr);

bool save_surface_to_bmp(Device& device, Surface& surface, const std::string& path);

}  // namespace gpu
