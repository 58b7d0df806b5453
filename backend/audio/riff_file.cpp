/*
 * Walks RIFF chunks in an in-memory file with one read cursor. descend scans forward within the
 * parent's data, or the whole file, for an id, where 0 matches any chunk. It leaves the cursor at
 * the chunk's data, or after the form type of a RIFF or LIST chunk. ascend moves past the data and
 * pad byte so the next descend finds a sibling.
 */
#include "backend/audio/riff_file.h"

#include <algorithm>
#include <cstring>

namespace audio {

bool RiffFile::read_u32(std::uint32_t& value) {
    // The test is ordered so the subtraction cannot underflow on files under 4 bytes.
    if (bytes.size() < 4 || position > bytes.size() - 4) {
        return false;
    }
    const std::uint8_t* p = bytes.data() + position;
    value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    position += 4;
    return true;
}

bool RiffFile::descend(ChunkInfo& chunk, const ChunkInfo* parent, std::uint32_t find_id) {
    std::uint64_t end = bytes.size();
    if (parent != nullptr) {
        end = std::min<std::uint64_t>(end, static_cast<std::uint64_t>(parent->data_offset) +
                                               parent->size);
    }
    while (static_cast<std::uint64_t>(position) + 8 <= end) {
        ChunkInfo found;
        std::uint32_t declared = 0;
        if (!read_u32(found.id) || !read_u32(declared)) {
            return false;
        }
        found.data_offset = position;
        std::uint64_t available = end - position;
        // A truncated chunk gets the size actually present. Skipping still uses the declared size,
        // so a chunk that overruns its parent ends the search.
        found.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, available));
        if (find_id == 0 || found.id == find_id) {
            if (found.id == FOURCC_RIFF || found.id == FOURCC_LIST) {
                if (found.size < 4 || !read_u32(found.form_type)) {
                    return false;
                }
            }
            chunk = found;
            return true;
        }
        // Chunks are word aligned: an odd size is followed by a pad byte.
        std::uint64_t next = static_cast<std::uint64_t>(found.data_offset) + declared + (declared & 1);
        if (next >= end) {
            return false;
        }
        position = static_cast<std::uint32_t>(next);
    }
    return false;
}

bool RiffFile::ascend(const ChunkInfo& chunk) {
    std::uint64_t next = static_cast<std::uint64_t>(chunk.data_offset) + chunk.size + (chunk.size & 1);
    // The clamp leaves the cursor at the end of the file after a truncated chunk.
    position = static_cast<std::uint32_t>(std::min<std::uint64_t>(next, bytes.size()));
    return true;
}

std::uint32_t RiffFile::read(void* destination, std::uint32_t count) {
    // Returns the bytes copied: fewer than count near the end, and 0 past it.
    std::uint32_t left = position < bytes.size() ? size() - position : 0;
    std::uint32_t n = std::min(count, left);
    if (n != 0) {
        std::memcpy(destination, bytes.data() + position, n);
        position += n;
    }
    return n;
}

bool RiffFile::seek(std::uint32_t offset) {
    if (offset > bytes.size()) {
        return false;
    }
    position = offset;
    return true;
}

}  // namespace audio
