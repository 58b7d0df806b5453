#pragma once
// "tex_sizes.cfg": the full size of each texture, by the path the engine
// names it with, so that a reduced texture quality can ask the loader for an
// exact fraction of it. Read once from the working folder.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TexSizeRecord {
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One record on disk: a 260-byte NUL-terminated path, then width and height.
constexpr std::size_t TEX_SIZE_RECORD_BYTES = 268;
constexpr std::size_t TEX_SIZE_PATH_BYTES = 260;
// A table larger than this is not ours (our 96 rows take 26 KB): it is
// refused whole, and every texture loads at its file's size.
constexpr std::size_t TEX_SIZE_FILE_LIMIT = std::size_t(1) << 20;

class TextureSizeTable {
public:
    // Missing file: empty table. A trailing partial record is ignored.
    void read_file(const std::string& path);
    // Records whose path lies under "data\levels\menu\" are left out (menu
    // pictures always load at full size); a later record for the same path
    // replaces the earlier one. Records whose size no image of ours may have
    // (beyond the image budgets, or 0) are left out too, so a damaged row
    // never asks for a huge texture: their count is returned and the first
    // of them kept in `first_refused` (read_file logs them with the file's name).
    std::size_t parse(const std::vector<std::uint8_t>& bytes,
                      TexSizeRecord* first_refused = nullptr);

    const TexSizeRecord* find(const std::string& path) const;
    std::size_t size() const { return records.size(); }

private:
    std::map<std::string, TexSizeRecord> records;  // keyed by the path exactly as stored
};
