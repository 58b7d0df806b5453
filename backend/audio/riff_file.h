#pragma once

#include <cstdint>
#include <vector>

namespace audio {

constexpr std::uint32_t make_fourcc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

constexpr std::uint32_t FOURCC_RIFF = make_fourcc('R', 'I', 'F', 'F');
constexpr std::uint32_t FOURCC_LIST = make_fourcc('L', 'I', 'S', 'T');

// One chunk as found by RiffFile::descend. `size` is what the chunk holds within
// the file: a size field that claims more than the file (or its parent chunk)
// has is cut to what is there.
struct ChunkInfo {
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    std::uint32_t form_type = 0;    // RIFF and LIST chunks only
    std::uint32_t data_offset = 0;  // first byte behind the 8-byte header
};

// A RIFF file held in memory, walked chunk by chunk. Every read and every step
// is bounded by the file's length and by the parent chunk.
class RiffFile {
public:
    explicit RiffFile(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

    // Reads the chunk header at the current position (find_id 0), or walks the
    // chunks from the current position to the first with that id, never past the
    // end of `parent`. Leaves the position at the chunk's data (behind the form
    // type for RIFF and LIST). False when there is no such chunk.
    bool descend(ChunkInfo& chunk, const ChunkInfo* parent, std::uint32_t find_id);
    // Moves behind the chunk and its pad byte.
    bool ascend(const ChunkInfo& chunk);
    // Copies up to `count` bytes from the current position; returns how many.
    std::uint32_t read(void* destination, std::uint32_t count);
    bool seek(std::uint32_t offset);
    std::uint32_t tell() const { return position; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
    const std::uint8_t* data() const { return bytes.data(); }

private:
    bool read_u32(std::uint32_t& value);

    std::vector<std::uint8_t> bytes;
    std::uint32_t position = 0;
};

}  // namespace audio
