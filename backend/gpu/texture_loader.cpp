/*
 * Builds textures from decoded images. The request fixes the size, level count and format, the
 * image is resampled to the top level, and each further level is a halved copy of the one above.
 * fill_level converts 32-bit ARGB pixels into the texture's byte layout through its CPU copy. The
 * memory and file entry points decode or read bytes first and report failure through an optional
 * error string. The BMP saver reads a surface back through the device.
 */
#include "backend/gpu/texture_loader.h"

#include <algorithm>

#include "backend/gpu/image_io.h"

namespace gpu {
namespace {

std::uint32_t next_power_of_two(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v && p < (1u << 31)) p <<= 1;
    return p;
}

// Both 0 and DEFAULT_SIZE mean "derive from the image".
bool is_default(std::uint32_t v) { return v == 0 || v == DEFAULT_SIZE; }

// Writes an image into a level in the texture's format.
bool fill_level(Texture& t, std::uint32_t level, const Image& img) {
    LockedRect r = t.lock_rect(level);
    // A texture without a CPU copy, such as a render target or depth texture, has no bits to fill.
    if (r.bits == nullptr) return false;
    auto* dst = static_cast<std::uint8_t*>(r.bits);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        std::uint8_t* row = dst + std::size_t(y) * std::size_t(r.pitch);
        for (std::uint32_t x = 0; x < img.width; ++x) {
            Color c = img.at(x, y);
            // Colours are 0xAARRGGBB, so these shifts pull out alpha, red, green and blue.
            std::uint8_t a = std::uint8_t(c >> 24), red = std::uint8_t(c >> 16),
                         g = std::uint8_t(c >> 8), b = std::uint8_t(c);
            switch (t.format()) {
                case Format::A8B8G8R8:
                case Format::X8B8G8R8:
                    row[x * 4] = red;
                    row[x * 4 + 1] = g;
                    row[x * 4 + 2] = b;
                    row[x * 4 + 3] = a;
                    break;
                case Format::R5G6B5: {
                    // Keeps the top 5, 6 and 5 bits of red, green and blue; pure red 255 becomes
                    // 31 << 11 = 0xF800, written low byte first.
                    std::uint16_t v =
                        std::uint16_t(((red >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                    row[x * 2] = std::uint8_t(v);
                    row[x * 2 + 1] = std::uint8_t(v >> 8);
                    break;
                }
                case Format::L8:
                    // The weights add to 256, so white (255 in each channel) stays 255 after the
                    // shift.
                    row[x] = std::uint8_t((red * 77 + g * 150 + b * 29) >> 8);
                    break;
                case Format::A8:
                    row[x] = a;
                    break;
                default:  // A8R8G8B8, X8R8G8B8: bytes B, G, R, A
                    row[x * 4] = b;
                    row[x * 4 + 1] = g;
                    row[x * 4 + 2] = red;
                    row[x * 4 + 3] = a;
            }
        }
    }
    t.unlock_rect(level);
    return true;
}

}  // namespace

Ref<Texture> create_texture_from_image(Device& device, const Image& image,
                                       const TextureRequest& request) {
    if (image.empty()) return nullptr;
    // Explicit sizes scale an image down, never up past the texture it makes
    // by itself: a size from a damaged table cannot ask for more than the
    // image's own budget allows.
    const std::uint32_t own_w = next_power_of_two(image.width),
                        own_h = next_power_of_two(image.height);
    // A 300x200 image rounds to 512x256; a requested width of 1024 is cut to 512, while 128 stays
    // 128.
    std::uint32_t w = is_default(request.width) ? own_w : std::min(request.width, own_w);
    std::uint32_t h = is_default(request.height) ? own_h : std::min(request.height, own_h);
    Format format = request.format;
    // fill_level writes only these uncompressed formats; every other request, UNKNOWN included,
    // falls back to A8R8G8B8.
    switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::A8B8G8R8:
        case Format::X8B8G8R8:
        case Format::R5G6B5:
        case Format::L8:
        case Format::A8:
            break;
        default:
            format = Format::A8R8G8B8;  // compressed or float requests get plain texels
    }
    std::uint32_t levels = is_default(request.levels) ? 0 : request.levels;
    // The render-target bit is removed because render targets keep no CPU copy, and fill_level
    // needs one to write texels.
    auto texture = device.create_texture(w, h, levels, request.usage & ~USAGE_RENDERTARGET, format,
                                         request.pool);
    if (!texture) return nullptr;
    Image level = resize_image(image, w, h);
    // The loop follows the level count the device gave the texture, whatever was requested, and
    // each level is filled from the halved image.
    for (std::uint32_t l = 0; l < texture->level_count(); ++l) {
        if (l > 0) level = half_image(level);
        fill_level(*texture, l, level);
    }
    return texture;
}

Ref<Texture> create_texture_from_memory(Device& device, const void* data, std::size_t size,
                                        const TextureRequest& request, std::string* error) {
    Image image;
    if (!decode_image(static_cast<const std::uint8_t*>(data), size, image, error)) return nullptr;
    auto t = create_texture_from_image(device, image, request);
    // This is reached only after decoding succeeded, so the message names the creation step.
    if (!t && error != nullptr) *error = "the device refused the texture";
    return t;
}

Ref<Texture> create_texture_from_file(Device& device, const std::string& path,
                                      const TextureRequest& request, std::string* error) {
    std::string bytes;
    // The read is bounded by MAX_IMAGE_FILE_BYTES, and a failed read reports the path.
    if (!read_file_bytes(path, bytes, MAX_IMAGE_FILE_BYTES)) {
        if (error != nullptr) *error = "cannot read " + path;
        return nullptr;
    }
    return create_texture_from_memory(device, bytes.data(), bytes.size(), request, error);
}

bool save_surface_to_bmp(Device& device, Surface& surface, const std::string& path) {
    Image image;
    // Returns false when the device cannot read the surface back or the BMP cannot be written.
    if (!device.read_surface(surface, image)) return false;
    return write_bmp(path, image);
}

}  // namespace gpu
