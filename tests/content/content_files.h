#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content_test {

// Bytes of a generated file, by data name ("data/models/post_tbn.x"); empty
// when the file is missing.
std::vector<std::uint8_t> read_generated(const std::string& name);
std::string read_generated_text(const std::string& name);
std::string read_source_text(const std::string& name);

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at);

}  // namespace content_test
