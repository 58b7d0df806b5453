#pragma once

#include <cstdint>
#include <span>

#include "launcher/version_source.h"

namespace launcher {

// (major << 16) | (minor << 8) | letter index, the letter index being 1 for
// "a" up to 26 for "z" and 0 for none.
inline constexpr std::uint32_t MIN_DIRECTX_VERSION = 0x00090003;  // 9.0c

constexpr std::uint64_t file_version(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                     std::uint64_t d) {
    return (a << 48) | (b << 32) | (c << 16) | d;
}

enum class ProbeTest {
    AT_LEAST,                // version >= min_version
    AT_LEAST_BY_FIRST_PART,  // first part 4 and >= min_version, or first part 5 and >=
                             // min_version_5
    READABLE,                // the file has version information at all
};

struct DirectXVersionProbe {
    const char* file;
    ProbeTest test;
    std::uint64_t min_version;
    std::uint64_t min_version_5;
    std::uint32_t major;
    std::uint32_t minor;
    char letter;  // ' ' for none
};

// Tried in order; a later match overwrites an earlier one.
extern const DirectXVersionProbe DIRECTX_VERSION_PROBES[16];

std::uint32_t pack_directx_version(std::uint32_t major, std::uint32_t minor, char letter);

// 1 when a is greater, 0 when equal, -1 when smaller.
int compare_versions(std::uint64_t a, std::uint64_t b);

// Each output may be null; that output is then skipped.
VersionResult read_dxdiag_version(VersionSource& source, std::uint32_t* major, std::uint32_t* minor,
                                  char* letter);
VersionResult guess_version_from_files(VersionSource& source, std::uint32_t* major,
                                       std::uint32_t* minor, char* letter);

// The text is "9.0" or "9.0c", cut to fit text_size bytes with its terminator.
VersionResult query_directx_version(VersionSource& source, std::uint32_t* packed, char* text,
                                    int text_size);

}  // namespace launcher
