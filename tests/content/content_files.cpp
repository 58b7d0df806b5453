/*
 * Reads test inputs as raw bytes: generated content under the directory in the ZORELS_CONTENT_DIR
 * macro, and source files under the ZORELS_SOURCE_DIR environment variable or the working
 * directory when it is unset. It also decodes little-endian integers from those bytes. A missing
 * file gives empty bytes or text, and a read past the end gives 0, so tests fail on the content
 * instead of crashing.
 */
#include "tests/content/content_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace content_test {

namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file returns an empty vector, which callers treat as missing.
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::uint8_t> read_generated(const std::string& name) {
    return read_file(std::string(ZORELS_CONTENT_DIR) + "/" + name);
}

std::string read_generated_text(const std::string& name) {
    const auto bytes = read_generated(name);
    return {bytes.begin(), bytes.end()};
}

std::string read_source_text(const std::string& name) {
    const char* root = std::getenv("ZORELS_SOURCE_DIR");
    const auto bytes = read_file(std::string(root ? root : ".") + "/" + name);
    return {bytes.begin(), bytes.end()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    // The top byte is widened before its shift so that it never lands in the sign bit of a
    // promoted int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace content_test
