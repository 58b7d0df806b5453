#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the launcher learns which graphics level the machine offers: the
// diagnostics provider first, the system's library files second. Behind an
// interface so the check can be exercised with any answer.

namespace launcher {

enum class VersionResult {
    OK,
    FAIL,
    INVALID_ARGUMENT,
    OUT_OF_MEMORY,
};

// What the diagnostics provider's system-information container held. A value
// that the provider lacks, or gave with another type, is absent.
struct DiagnosticsInfo {
    std::optional<std::uint32_t> major;
    std::optional<std::uint32_t> minor;
    std::optional<std::string> letter;
};

class VersionSource {
public:
    virtual ~VersionSource() = default;

    // False when the provider cannot be created or read at all.
    virtual bool read_diagnostics(DiagnosticsInfo& info) = 0;

    // False when the machine has no such folder.
    virtual bool get_system_directory(std::string& path) = 0;

    // The four-part version (a << 48 | b << 32 | c << 16 | d) of a file's fixed
    // version information.
    virtual VersionResult read_file_version(const char* path, std::uint64_t* version) = 0;
};

}  // namespace launcher
