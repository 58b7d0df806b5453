/*
 * Loads a binary table of fixed 268-byte records into a map from texture path to full size.
 * read_file reads the file up to a size limit, hands the bytes to parse, and logs the rows parse
 * refused. find then looks a size up by exact path.
 */
#include "render/texture_size_table.h"

#include <cstring>

#include "backend/gpu/image.h"
#include "backend/gpu/image_io.h"
#include "kernel/file_read.h"
#include "kernel/log.h"

namespace {

// Little-endian: the bytes 00 04 00 00 give 1024.
std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

void TextureSizeTable::read_file(const std::string& path) {
    // The table is cleared first, so a missing or failed read leaves it empty rather than holding
    // an older table.
    records.clear();
    std::vector<std::uint8_t> bytes;
    const FileReadResult read = read_regular_file(path, bytes, TEX_SIZE_FILE_LIMIT);
    if (read == FileReadResult::MISSING) return;  // no table: every texture keeps its own size
    if (read != FileReadResult::OK) {
        morvel::trace::error(
            "Texture size table \"%s\" is refused: it %s; every texture loads at its own size",
            path.c_str(), describe(read));
        return;
    }
    TexSizeRecord first;
    const std::size_t refused = parse(bytes, &first);
    if (refused > 0) {
        morvel::trace::error(
            "Texture size table \"%s\": %zu rows refused, sizes beyond %llu pixels (edges up "
            "to %u) or empty; the first: \"%.100s\" %u x %u",
            path.c_str(), refused, static_cast<unsigned long long>(gpu::MAX_IMAGE_PIXELS),
            gpu::MAX_IMAGE_EDGE, first.path.c_str(), first.width, first.height);
    }
}

std::size_t TextureSizeTable::parse(const std::vector<std::uint8_t>& bytes,
                                    TexSizeRecord* first_refused) {
    std::size_t refused = 0;
    // Only whole records are read. For example, 1000 bytes hold three records (804 bytes), and the
    // last 196 bytes are skipped.
    for (std::size_t at = 0; at + TEX_SIZE_RECORD_BYTES <= bytes.size();
         at += TEX_SIZE_RECORD_BYTES) {
        const std::uint8_t* record = bytes.data() + at;
        // A path that fills its field without a terminator is taken whole
        // rather than read past the field.
        const void* end = std::memchr(record, 0, TEX_SIZE_PATH_BYTES);
        const std::size_t length =
            end != nullptr ? static_cast<const std::uint8_t*>(end) - record : TEX_SIZE_PATH_BYTES;
        TexSizeRecord entry;
        entry.path.assign(reinterpret_cast<const char*>(record), length);
        entry.width = read_u32(record + TEX_SIZE_PATH_BYTES);
        entry.height = read_u32(record + TEX_SIZE_PATH_BYTES + 4);
        // The menu check comes before the size check, so a menu row with a bad size is neither
        // kept nor counted as refused.
        if (entry.path.find("data\\levels\\menu\\") != std::string::npos) continue;
        if (!gpu::image_size_allowed(entry.width, entry.height)) {
            // The test uses the count's old value, so only the first refused row is copied out.
            if (refused++ == 0 && first_refused != nullptr) *first_refused = entry;
            continue;
        }
        records[entry.path] = entry;
    }
    return refused;
}

const TexSizeRecord* TextureSizeTable::find(const std::string& path) const {
    auto it = records.find(path);
    // The pointer points into the map and stays valid until read_file clears the records.
    return it == records.end() ? nullptr : &it->second;
}
