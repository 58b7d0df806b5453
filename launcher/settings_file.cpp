#include "launcher/settings_file.h"

#include <algorithm>

#include "kernel/file_write.h"

namespace launcher {

namespace {

constexpr std::size_t SHOW_TUTORIAL_OFFSET = 0;
constexpr std::size_t RENDER_PATH_OFFSET = 1;
constexpr std::size_t RESOLUTION_INDEX_OFFSET = 5;
constexpr std::size_t TEXTURE_QUALITY_OFFSET = 9;

// The file is little-endian whatever the machine, so fields are assembled byte
// by byte rather than copied.
std::int32_t get_i32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value = std::uint32_t(bytes[offset]) | (std::uint32_t(bytes[offset + 1]) << 8) |
                          (std::uint32_t(bytes[offset + 2]) << 16) |
                          (std::uint32_t(bytes[offset + 3]) << 24);
    return static_cast<std::int32_t>(value);
}

void put_i32(std::uint8_t* out, std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

SettingsReadResult decode_settings(std::span<const std::uint8_t> bytes, SettingsFile& settings) {
    if (bytes.size() > SHOW_TUTORIAL_OFFSET) settings.show_tutorial = bytes[SHOW_TUTORIAL_OFFSET];
    if (bytes.size() >= RENDER_PATH_OFFSET + 4)
        settings.render_path = get_i32(bytes, RENDER_PATH_OFFSET);
    if (bytes.size() >= RESOLUTION_INDEX_OFFSET + 4)
        settings.resolution_index = get_i32(bytes, RESOLUTION_INDEX_OFFSET);
    if (bytes.size() >= TEXTURE_QUALITY_OFFSET + 4)
        settings.texture_quality = get_i32(bytes, TEXTURE_QUALITY_OFFSET);
    return bytes.size() >= SETTINGS_FILE_SIZE ? SettingsReadResult::OK : SettingsReadResult::SHORT;
}

std::array<std::uint8_t, SETTINGS_FILE_SIZE> encode_settings(const SettingsFile& settings) {
    std::array<std::uint8_t, SETTINGS_FILE_SIZE> bytes{};
    bytes[SHOW_TUTORIAL_OFFSET] = settings.show_tutorial;
    put_i32(&bytes[RENDER_PATH_OFFSET], settings.render_path);
    put_i32(&bytes[RESOLUTION_INDEX_OFFSET], settings.resolution_index);
    put_i32(&bytes[TEXTURE_QUALITY_OFFSET], settings.texture_quality);
    return bytes;
}

SettingsReadResult read_settings_file(const std::string& path, SettingsFile& settings,
                                      FileReadResult* why) {
    FileReadResult ignored = FileReadResult::OK;
    FileReadResult& opened = why != nullptr ? *why : ignored;
    const RegularFile file = RegularFile::open(path, &opened);
    if (opened == FileReadResult::MISSING) return SettingsReadResult::MISSING;
    // A pipe, device or folder of that name is no settings file, and
    // reading one could wait for ever or never end.
    if (!file.is_open()) return SettingsReadResult::UNREADABLE;

    std::array<std::uint8_t, SETTINGS_FILE_SIZE> bytes{};
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), SETTINGS_FILE_SIZE));
    // A read error must not pass half a buffer off as a short file.
    if (count > 0 && !file.read_at(0, bytes.data(), count)) {
        opened = FileReadResult::UNREADABLE;
        return SettingsReadResult::UNREADABLE;
    }
    return decode_settings(std::span<const std::uint8_t>(bytes.data(), count), settings);
}

bool write_settings_file(const std::string& path, const SettingsFile& settings) {
    // Through a temporary file and a rename, so a failed write leaves the
    // player's earlier choices as they were.
    const auto bytes = encode_settings(settings);
    return write_whole_file(path, bytes.data(), bytes.size());
}

}  // namespace launcher
