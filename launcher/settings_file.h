#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "kernel/file_read.h"

// The record that carries the player's choices from portico to the game. The
// game's render start-up reads it with the same functions, so this header
// stays free of any user-interface library.

namespace launcher {

inline constexpr const char* SETTINGS_FILE_NAME = "settings.cfg";
inline constexpr std::size_t SETTINGS_FILE_SIZE = 13;

struct SettingsFile {
    std::uint8_t show_tutorial = 1;     // 0 off, any other value on
    std::int32_t render_path = 1;       // position in the rendering-mode list
    std::int32_t resolution_index = 2;  // position in RESOLUTION_TABLE
    std::int32_t texture_quality = 1;   // position in the texture-quality list

    friend bool operator==(const SettingsFile&, const SettingsFile&) = default;
};

enum class SettingsReadResult {
    OK,          // all four fields came from the file
    MISSING,     // no file: every field keeps its default
    SHORT,       // the fields wholly present were read, the rest keep their defaults
    UNREADABLE,  // the file exists but could not be read, or is no regular file:
                 // every field keeps its default
};

// Fields are taken only when every byte of them is present; bytes past the 13th
// are ignored. Values are not checked: the users of each field decide what an
// unknown value means.
SettingsReadResult decode_settings(std::span<const std::uint8_t> bytes, SettingsFile& settings);
std::array<std::uint8_t, SETTINGS_FILE_SIZE> encode_settings(const SettingsFile& settings);

// Reads at most SETTINGS_FILE_SIZE bytes of the file over the fields of
// `settings`, so the caller's defaults stand for whatever the file lacks.
// `why` tells an UNREADABLE file's reason, for a log line.
SettingsReadResult read_settings_file(const std::string& path, SettingsFile& settings,
                                      FileReadResult* why = nullptr);

// Replaces the file with the whole record, written beside it first (see
// write_whole_file), so a failure leaves the earlier file whole. False when
// it cannot be written; the caller decides whether that matters.
bool write_settings_file(const std::string& path, const SettingsFile& settings);

}  // namespace launcher
