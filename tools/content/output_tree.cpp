/*
 * Writes generated bytes to files under a root folder and refuses names that contain capitals or
 * backslashes. Any failure is reported on stderr and sets ok() to false, and nothing here sets it
 * back. files_written() counts only complete writes. write_text passes its characters straight
 * through as bytes.
 */
#include "tools/content/output_tree.h"

#include <cctype>
#include <cstdio>
#include <fstream>

namespace content {

OutputTree::OutputTree(std::filesystem::path root) : root_(std::move(root)) {}

bool OutputTree::write(std::string_view name, std::span<const std::uint8_t> bytes) {
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c)) || c == '\\') {
            std::fprintf(stderr, "content: data name not normalised: %.*s\n",
                         static_cast<int>(name.size()), name.data());
            ok_ = false;
            return false;
        }
    }
    const std::filesystem::path path = root_ / std::filesystem::path(std::string(name));
    std::error_code ec;
    // The folder error is held in ec and tested together with the stream, so a failed create and a
    // failed open reach the same report; an existing file is truncated.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (ec || !out) {
        std::fprintf(stderr, "content: cannot write %s\n", path.c_str());
        ok_ = false;
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "content: short write to %s\n", path.c_str());
        ok_ = false;
        return false;
    }
    ++files_written_;
    return true;
}

bool OutputTree::write_text(std::string_view name, std::string_view text) {
    return write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace content
