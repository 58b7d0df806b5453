#pragma once
// FNV-1a over 32-bit words: the hash of the backend's lookup tables whose
// keys are plain words (program keys, welded vertex positions).

#include <cstddef>
#include <cstdint>

namespace gpu {

inline std::size_t fnv1a_words(const std::uint32_t* words, std::size_t count) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < count; ++i) {
        h ^= words[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

}  // namespace gpu
