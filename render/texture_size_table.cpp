#include "render/texture_size_table.h"

#include <cstring>
#include <fstream>

namespace {

std::uint32_t read_u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

void TextureSizeTable::read_file(const std::string& path) {
    records.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::vector<std::uint8_t> bytes;
    char chunk[4096];
    while (file && bytes.size() < TEX_SIZE_FILE_LIMIT) {
        file.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(file.gcount());
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + std::min(got, TEX_SIZE_FILE_LIMIT - bytes.size()));
    }
    parse(bytes);
}

void TextureSizeTable::parse(const std::vector<std::uint8_t>& bytes) {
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
        if (entry.path.find("data\\levels\\menu\\") != std::string::npos) continue;
        records[entry.path] = entry;
    }
}

const TexSizeRecord* TextureSizeTable::find(const std::string& path) const {
    auto it = records.find(path);
    return it == records.end() ? nullptr : &it->second;
}
