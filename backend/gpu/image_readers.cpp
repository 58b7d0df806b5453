// DDS, BMP and TGA readers of our own. All fields are read little-endian
// through bounds-checked helpers.

#include <algorithm>
#include <cstring>

#include "backend/gpu/image_io.h"

namespace gpu {
namespace {

// Common failure exit for the readers. It writes the reason when `error` is given and resets `out`
// to an empty Image, so a failed read never leaves a partial image behind. It always returns
// false, so callers can write `return fail(...)`.
bool fail(std::string* error, const char* why, Image& out) {
    if (error != nullptr) *error = why;
    out = Image{};
    return false;
}

// Assembles four bytes, least significant first. The caller must already have checked that all
// four lie inside the buffer.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Scales a masked channel to 8 bits; an empty mask gives `fallback`.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask, std::uint32_t fallback) {
    if (mask == 0) return fallback;
    // Finds the lowest set bit of the mask. The loop ends because the mask is known to be non-zero
    // here.
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    std::uint32_t bits = mask >> shift;
    std::uint32_t value = (pixel & mask) >> shift;
    // Rescales the field to 0..255 with rounding. For a mask of 0xF800 the shift is 11 and bits is
    // 31, so a field value of 16 gives (16*255 + 15) / 31 = 132, and 31 gives 255.
    return bits == 0 ? fallback : (value * 255 + bits / 2) / bits;
}

Color rgb565(std::uint16_t c) {
    // Splits the 5:6:5 word, with red in the top five bits, and widens each field to 8 bits with
    // rounding. A field at its maximum (31 or 63) becomes exactly 255, and the colour is always
    // opaque.
    std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return make_argb(255, (r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31);
}

// One 4x4 colour block of DXT1/3/5. `dxt1` allows the 3-colour mode with transparency.
void decode_colour_block(const std::uint8_t* b, bool dxt1, Color out[16]) {
    // The block's first two little-endian words are its endpoint colours. Their numeric order
    // picks the block's mode below.
    std::uint16_t c0 = u16(b), c1 = u16(b + 2);
    Color p[4];
    p[0] = rgb565(c0);
    p[1] = rgb565(c1);
    // Blends two colours per channel with integer weights over d, truncating. The blend is opaque
    // whatever alpha the inputs carry.
    auto mix = [](Color a, Color c, int wa, int wc, int d) {
        std::uint32_t r = (((a >> 16) & 255) * wa + ((c >> 16) & 255) * wc) / d;
        std::uint32_t g = (((a >> 8) & 255) * wa + ((c >> 8) & 255) * wc) / d;
        std::uint32_t bl = ((a & 255) * wa + (c & 255) * wc) / d;
        return make_argb(255, r, g, bl);
    };
    // Four-colour mode adds two colours at one third and two thirds of the way from c0 to c1.
    // Blocks decoded with dxt1 false always use this mode.
    if (c0 > c1 || !dxt1) {
        p[2] = mix(p[0], p[1], 2, 1, 3);
        p[3] = mix(p[0], p[1], 1, 2, 3);
    } else {
        // With dxt1 set and c0 <= c1, the palette holds the midpoint plus a fully transparent
        // entry. The caller reads that entry's zero alpha back from the top byte.
        p[2] = mix(p[0], p[1], 1, 1, 2);
        p[3] = 0;  // transparent black
    }
    // Bytes 4..7 hold sixteen 2-bit palette indices, with texel i in bits 2i..2i+1.
    std::uint32_t bits = u32(b + 4);
    for (int i = 0; i < 16; ++i) out[i] = p[(bits >> (2 * i)) & 3];
}

bool read_dxt(const std::uint8_t* data, std::size_t size, std::uint32_t w, std::uint32_t h,
              std::uint32_t four_cc, Image& out) {
    // Blocks are 8 bytes for the format decoded with the transparent-colour mode. The other two
    // formats use 16 bytes: an 8-byte alpha block comes first, then the colour block.
    std::uint32_t block_bytes = four_cc == 0x31545844 ? 8 : 16;
    // Dimensions round up to whole 4x4 blocks, so a 5 x 3 image needs 2 x 1 blocks. The 64-bit
    // product keeps the size check from wrapping.
    std::uint64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    if (bw * bh * block_bytes > size) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t(w) * h, 0);
    for (std::uint64_t by = 0; by < bh; ++by)
        for (std::uint64_t bx = 0; bx < bw; ++bx) {
            const std::uint8_t* b = data + (by * bw + bx) * block_bytes;
            Color c[16];
            std::uint8_t alpha[16];
            std::fill(alpha, alpha + 16, 255);
            if (four_cc == 0x31545844) {
                decode_colour_block(b, true, c);
                // Alpha comes from the decoded colour itself: 255, except where the transparent
                // entry was picked.
                for (int i = 0; i < 16; ++i) alpha[i] = std::uint8_t(c[i] >> 24);
            } else if (four_cc == 0x33545844) {  // DXT3: explicit 4-bit alpha
                for (int i = 0; i < 16; ++i) {
                    // Sixteen 4-bit alphas fill the first 8 bytes, low nibble first. Multiplying
                    // by 17 maps 0..15 exactly onto 0..255 (15 * 17 = 255).
                    std::uint8_t nibble = (b[i / 2] >> ((i & 1) * 4)) & 15;
                    alpha[i] = std::uint8_t(nibble * 17);
                }
                decode_colour_block(b + 8, false, c);
            } else {  // DXT5: interpolated alpha
                std::uint32_t a0 = b[0], a1 = b[1];
                std::uint32_t table[8] = {a0, a1};
                // With a0 > a1, six values are interpolated between the endpoints; for a0 = 210
                // and a1 = 0, table[2] = 6 * 210 / 7 = 180. Otherwise only four are interpolated,
                // and the last two entries are fixed at 0 and 255.
                if (a0 > a1) {
                    for (int i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
                } else {
                    for (int i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
                    table[6] = 0;
                    table[7] = 255;
                }
                std::uint64_t bits = 0;
                // Bytes 2..7 form a 48-bit field of sixteen 3-bit table indices, with texel i at
                // bits 3i.
                for (int i = 0; i < 6; ++i) bits |= std::uint64_t(b[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) alpha[i] = std::uint8_t(table[(bits >> (3 * i)) & 7]);
                decode_colour_block(b + 8, false, c);
            }
            for (int i = 0; i < 16; ++i) {
                // Texel i sits at column i % 4 and row i / 4 of its block.
                std::uint64_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Texels of edge blocks that fall past the image's width or height are dropped.
                if (x < w && y < h)
                    out.pixels[y * w + x] = (c[i] & 0x00FFFFFF) | (std::uint32_t(alpha[i]) << 24);
            }
        }
    return true;
}

}  // namespace

// Size gate shared by the readers, run before any pixel memory is allocated. On refusal it empties
// `out` and reports the format, the size and the limits.
bool check_image_size(const char* format, std::uint32_t width, std::uint32_t height, Image& out,
                      std::string* error) {
    if (image_size_allowed(width, height)) return true;
    out = Image{};
    if (error != nullptr)
        *error = std::string(format) + " image of " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels is beyond the budget (" +
                 std::to_string(MAX_IMAGE_PIXELS) + " pixels, edges up to " +
                 std::to_string(MAX_IMAGE_EDGE) + ")";
    return false;
}

bool read_dds(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    // 128 bytes is the magic word plus the 124-byte header the next check requires. This
    // guarantees every fixed offset read below lies inside the buffer.
    if (data == nullptr || size < 128 || std::memcmp(data, "DDS ", 4) != 0)
        return fail(error, "not a DDS file", out);
    const std::uint8_t* h = data + 4;
    if (u32(h) != 124) return fail(error, "bad DDS header size", out);
    std::uint32_t height = u32(h + 8), width = u32(h + 12);
    if (!check_image_size("DDS", width, height, out, error)) return false;
    // The pixel-format block starts 72 bytes into the header. Its flags, FourCC, bit count and
    // four channel masks follow in that order.
    const std::uint8_t* pf = h + 72;
    std::uint32_t pf_flags = u32(pf + 4), four_cc = u32(pf + 8), bit_count = u32(pf + 12);
    std::uint32_t rmask = u32(pf + 16), gmask = u32(pf + 20), bmask = u32(pf + 24),
                  amask = u32(pf + 28);
    const std::uint8_t* pixels = data + 128;
    std::size_t available = size - 128;
    // This flag selects the block-compressed path. Only the three FourCCs that read_dxt decodes
    // are accepted, and the channel masks go unused.
    if ((pf_flags & 0x4) != 0) {
        if (four_cc != 0x31545844 && four_cc != 0x33545844 && four_cc != 0x35545844)
            return fail(error, "unsupported DDS compression", out);
        if (!read_dxt(pixels, available, width, height, four_cc, out))
            return fail(error, "truncated DDS data", out);
        return true;
    }
    // When this flag is set, the red mask's value is copied into green and blue, giving a grey
    // image.
    bool luminance = (pf_flags & 0x20000) != 0;
    if (bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
        return fail(error, "unsupported DDS pixel format", out);
    if ((pf_flags & 0x1) == 0) amask = 0;  // no alpha channel: opaque
    std::uint32_t bytes = bit_count / 8;
    // Computed in 64 bits so that width * height * bytes cannot wrap before the comparison.
    std::uint64_t needed = std::uint64_t(width) * height * bytes;
    if (needed > available) return fail(error, "truncated DDS data", out);
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = pixels + i * bytes;
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < bytes; ++k) v |= std::uint32_t(p[k]) << (8 * k);
        // Each pixel is 1 to 4 bytes read little-endian into v. An empty colour mask gives 0 for
        // that channel; an empty alpha mask gives 255.
        std::uint32_t r = channel(v, rmask, 0);
        std::uint32_t g = luminance ? r : channel(v, gmask, 0);
        std::uint32_t b = luminance ? r : channel(v, bmask, 0);
        out.pixels[i] = make_argb(channel(v, amask, 255), r, g, b);
    }
    return true;
}

bool read_bmp(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    // 54 bytes covers the 14-byte file header and a 40-byte info header, so the fixed fields read
    // below are in range.
    if (data == nullptr || size < 54 || data[0] != 'B' || data[1] != 'M')
        return fail(error, "not a BMP file", out);
    std::uint32_t offset = u32(data + 10);
    std::uint32_t info_size = u32(data + 14);
    // The palette starts right after the info header, so the declared header size must fit in the
    // buffer. The sum is done in 64 bits so it cannot wrap.
    if (info_size < 40 || 14 + std::uint64_t(info_size) > size)
        return fail(error, "bad BMP header", out);
    std::int32_t w = std::int32_t(u32(data + 18)), h = std::int32_t(u32(data + 22));
    std::uint16_t bits = u16(data + 28);
    std::uint32_t compression = u32(data + 30);
    // A negative height marks rows stored top first; a positive height means rows are stored
    // bottom first.
    bool top_down = h < 0;
    // INT32_MIN is refused because negating it would overflow.
    if (w <= 0 || h == 0 || h == INT32_MIN) return fail(error, "bad BMP image size", out);
    std::uint32_t width = std::uint32_t(w), height = std::uint32_t(top_down ? -h : h);
    if (!check_image_size("BMP", width, height, out, error)) return false;
    // Compression 3 is accepted only at 32 bits. Its channel masks are never read, so those pixels
    // decode like plain 32-bit ones.
    if (compression != 0 && !(compression == 3 && bits == 32))
        return fail(error, "unsupported BMP compression", out);
    if (bits != 8 && bits != 24 && bits != 32) return fail(error, "unsupported BMP depth", out);
    // Zero-filled, so palette indices past the declared colour count give 0.
    Color palette[256] = {};
    if (bits == 8) {
        std::uint32_t colours = u32(data + 46);
        // A count of 0, or anything above 256, is read as a full 256-entry palette.
        if (colours == 0 || colours > 256) colours = 256;
        std::uint64_t start = 14 + std::uint64_t(info_size);
        if (start + colours * 4 > size) return fail(error, "truncated BMP palette", out);
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::uint8_t* p = data + start + i * 4;
            palette[i] = make_argb(255, p[2], p[1], p[0]);
        }
    }
    // Rows are padded to a multiple of four bytes. For example, 3 pixels at 24 bits use 9 bytes
    // but take (72 + 31) / 32 * 4 = 12.
    std::uint64_t row = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    // Checking offset first keeps size - offset from wrapping. After this check every row read
    // below is inside the buffer.
    if (offset > size || row * height > size - offset)
        return fail(error, "truncated BMP data", out);
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Bottom-up files are flipped here so that output row 0 is the image's top row.
        const std::uint8_t* src = data + offset + row * (top_down ? y : height - 1 - y);
        Color* dst = &out.pixels[std::size_t(y) * width];
        for (std::uint32_t x = 0; x < width; ++x) {
            if (bits == 8) {
                dst[x] = palette[src[x]];
            } else if (bits == 24) {
                const std::uint8_t* p = src + x * 3;
                dst[x] = make_argb(255, p[2], p[1], p[0]);
            } else {
                const std::uint8_t* p = src + x * 4;
                // Plain 32-bit BMPs leave the fourth byte unused: opaque.
                dst[x] = make_argb(255, p[2], p[1], p[0]);
            }
        }
    }
    return true;
}

bool read_tga(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    if (data == nullptr || size < 18) return fail(error, "not a TGA file", out);
    std::uint8_t id_length = data[0], colour_map = data[1], type = data[2];
    std::uint32_t width = u16(data + 12), height = u16(data + 14);
    std::uint8_t bits = data[16], descriptor = data[17];
    // Types 2 and 3 are raw; 10 and 11 are run-length encoded. Grey types 3 and 11 must be 8-bit;
    // the others must be 24- or 32-bit.
    if (colour_map != 0 || (type != 2 && type != 3 && type != 10 && type != 11))
        return fail(error, "unsupported TGA type", out);
    bool grey = type == 3 || type == 11;
    if ((grey && bits != 8) || (!grey && bits != 24 && bits != 32))
        return fail(error, "unsupported TGA depth", out);
    if (!check_image_size("TGA", width, height, out, error)) return false;
    // The image ID field of id_length bytes follows the 18-byte header and is skipped.
    std::size_t pos = 18 + std::size_t(id_length);
    if (pos > size) return fail(error, "truncated TGA header", out);
    std::uint32_t bytes = bits / 8;
    std::size_t count = std::size_t(width) * height;
    // The data must be able to cover the image before the image is made: raw
    // texels take `bytes` each, and a run packet (a header byte and one texel)
    // covers at most 128.
    const bool runs = type == 10 || type == 11;
    // Rounded-up upper bound on how many texels the remaining bytes can describe. With 10 bytes
    // left at 4 bytes per texel, runs give (10 + 4) / 5 * 128 = 256, while raw data gives 10 / 4 =
    // 2. Passing this check keeps the raw loop in bounds.
    const std::uint64_t coverable =
        runs ? (std::uint64_t(size - pos) + bytes) / (1 + bytes) * 128 : (size - pos) / bytes;
    if (count > coverable) return fail(error, "TGA data shorter than its image", out);
    // Texels are decoded in file order into a scratch vector and copied into `out` only after
    // decoding succeeds.
    std::vector<Color> pixels(count);
    auto decode = [&](const std::uint8_t* p) {
        if (grey) return make_argb(255, p[0], p[0], p[0]);
        // Bytes are stored blue, green, red, then alpha at 32 bits. 24-bit texels are opaque.
        return make_argb(bytes == 4 ? p[3] : 255, p[2], p[1], p[0]);
    };
    if (!runs) {
        for (std::size_t i = 0; i < count; ++i) pixels[i] = decode(data + pos + i * bytes);
    } else {
        std::size_t i = 0;
        while (i < count) {
            if (pos >= size) return fail(error, "truncated TGA data", out);
            // The low seven bits of a packet header give its length minus one, so a packet covers
            // 1 to 128 texels. The high bit chooses a single repeated texel over a raw run.
            std::uint8_t head = data[pos++];
            std::size_t run = (head & 0x7F) + 1u;
            if (run > count - i) return fail(error, "TGA run overflows the image", out);
            if ((head & 0x80) != 0) {
                // pos is at most size here, so size - pos cannot wrap.
                if (bytes > size - pos) return fail(error, "truncated TGA data", out);
                Color c = decode(data + pos);
                pos += bytes;
                std::fill_n(pixels.begin() + std::ptrdiff_t(i), run, c);
            } else {
                if (run * bytes > size - pos) return fail(error, "truncated TGA data", out);
                for (std::size_t k = 0; k < run; ++k)
                    pixels[i + k] = decode(data + pos + k * bytes);
                pos += run * bytes;
            }
            i += run;
        }
    }
    // Rows run bottom-up unless the descriptor says the origin is at the top.
    bool top_down = (descriptor & 0x20) != 0;
    out.width = width;
    out.height = height;
    out.pixels.resize(count);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Output row 0 is the top row, so for a bottom-up file of height 4 it comes from file row
        // 3.
        std::uint32_t src_row = top_down ? y : height - 1 - y;
        std::copy_n(pixels.begin() + std::ptrdiff_t(std::size_t(src_row) * width), width,
                    out.pixels.begin() + std::ptrdiff_t(std::size_t(y) * width));
    }
    return true;
}

}  // namespace gpu
