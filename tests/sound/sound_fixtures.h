#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small sound files made in the tests.
namespace fixtures {

struct Chunk {
    std::string id;
    std::vector<std::uint8_t> data;
    std::uint32_t declared = 0xFFFFFFFF;  // the size field; all ones: the data's own size
};

std::vector<std::uint8_t> fmt_data(std::uint16_t channels, std::uint32_t rate,
                                   std::uint16_t bits);
std::vector<std::uint8_t> riff(const std::vector<Chunk>& chunks);
// 16-bit PCM WAVE of the given samples.
std::vector<std::uint8_t> wav16(std::uint16_t channels, std::uint32_t rate,
                                const std::vector<std::int16_t>& samples);
// Ogg Vorbis of `frames` frames of a quiet tone.
std::vector<std::uint8_t> ogg(int channels, long rate, int frames);
void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);

}  // namespace fixtures
