#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace content {

// Writes generated files under one root folder. Names are data names in lower
// case with '/' separators ("data/models/post_tbn.x"); the archive packer and
// the loose-file lookup both fold case, so the tree never holds capitals.
class OutputTree {
public:
    explicit OutputTree(std::filesystem::path root);

    // Writes the bytes, creating folders. Returns false (and reports the name)
    // when the file cannot be written; the generator then exits non-zero.
    bool write(std::string_view name, std::span<const std::uint8_t> bytes);
    bool write_text(std::string_view name, std::string_view text);

    const std::filesystem::path& root() const { return root_; }
    int files_written() const { return files_written_; }
    bool ok() const { return ok_; }

private:
    std::filesystem::path root_;
    int files_written_ = 0;
    bool ok_ = true;
};

}  // namespace content
