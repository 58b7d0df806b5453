#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/wav_reader.h"

// Any bytes: open, read everything in uneven pieces, rewind, read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WavReader reader;
    reader.open_bytes(std::vector<std::uint8_t>(data, data + size), "fuzz.wav");
    std::uint8_t block[333];
    std::uint32_t total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        while (std::uint32_t n = reader.read(block, sizeof(block))) {
            total += n;
        }
        reader.reset();
    }
    if (total > 2 * static_cast<std::uint64_t>(reader.get_size())) {
        __builtin_trap();  // reads must stay within the data
    }
    reader.close();
    return 0;
}
