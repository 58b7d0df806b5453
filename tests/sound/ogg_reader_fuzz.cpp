#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/ogg_reader.h"

// Any bytes: open, decode everything, rewind, decode a little again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OggReader reader;
    if (!reader.open_bytes(std::vector<std::uint8_t>(data, data + size), "fuzz.ogg")) {
        return 0;
    }
    std::vector<std::uint8_t> block(4096);
    // Bounded: a stream that claims hours of sound is not decoded to the end.
    for (int i = 0; i < 4096; ++i) {
        std::uint32_t n = reader.read(block.data(), static_cast<std::uint32_t>(block.size()));
        if (n == 0) break;
    }
    reader.reset();
    reader.read(block.data(), static_cast<std::uint32_t>(block.size()));
    reader.close();
    return 0;
}
