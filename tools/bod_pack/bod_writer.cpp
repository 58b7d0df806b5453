/*
 * Lays out the game's data archive and its texture-size table from a list of named file contents.
 * collect_files walks a root/folder tree in sorted path order, folds each path from root into a
 * stored name, refuses a name already in the list, and appends the file's bytes; several calls may
 * fill one list. build_archive then writes a 64-byte banner, a 32-bit entry count, one 264-byte
 * directory entry per file, and the file data back to back in list order. build_texture_sizes
 * takes width and height from the DDS, PNG, BMP or TGA header of each entry. Integers are
 * little-endian except the PNG fields, which are read big-endian.
 */
#include "tools/bod_pack/bod_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace bod_pack {
namespace {

constexpr std::size_t BANNER_SIZE = 64;
constexpr std::size_t NAME_SIZE = 256;
// 256 bytes of name, then a 4-byte data offset and a 4-byte size.
constexpr std::size_t ENTRY_SIZE = 264;
// The largest signed 32-bit value; a file or archive above it is refused.
constexpr std::uint64_t ARCHIVE_LIMIT = 0x7FFFFFFFu;
// Each texture-size record is a 260-byte name field followed by width and height, 268 bytes in
// all.
constexpr std::size_t TEX_NAME_SIZE = 260;
constexpr const char* BANNER = "This is a Morvel Quisk BOD file.";

// Overwrites bytes already present, so out must already extend to at + 4.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// No bounds check here; each caller tests the data length first.
std::uint32_t get_u32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
}

std::uint32_t get_u16(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8;
}

// Big-endian, for the PNG header fields.
std::uint32_t get_u32_be(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | static_cast<std::uint32_t>(data[at + 3]);
}

// Reads a whole file, refusing one that could never fit the archive and one
// that comes back shorter than its size: a read error must not end the copy
// early and pack a truncated file as if it were whole.
bool read_file(const std::filesystem::path& file, std::vector<std::uint8_t>& out,
               std::string& error) {
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = "cannot read " + file.string() + ": " + code.message();
        return false;
    }
    if (size > ARCHIVE_LIMIT) {
        error = "too large for the archive: " + file.string();
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    // The buffer is sized to the reported length, and a read that delivers fewer bytes fails the
    // stream.
    out.assign(static_cast<std::size_t>(size), 0);
    if (!stream ||
        !stream.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + file.string() + " whole";
        return false;
    }
    return true;
}

// Lower-cases whatever follows the last dot: "a.tar.DDS" gives "dds", and a name without a dot
// gives an empty string.
std::string extension_of(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// Turns slashes into backslashes and lowers only ASCII A to Z: "data/Sounds/Hit.WAV" becomes
// "data\sounds\hit.wav".
std::string stored_name(const std::string& relative_path) {
    std::string out = relative_path;
    for (char& c : out) {
        if (c == '/') c = '\\';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool build_archive(const std::vector<PackEntry>& entries, std::vector<std::uint8_t>& out,
                   std::string& error) {
    // With two entries the directory ends at 64 + 4 + 2 * 264 = 596, so the first file's data
    // starts at offset 596.
    const std::uint64_t directory_end = BANNER_SIZE + 4 + ENTRY_SIZE * entries.size();
    std::uint64_t total = directory_end;
    // Every name and the total size are checked before anything is written, so a refusal leaves
    // out as it was.
    for (const PackEntry& entry : entries) {
        if (entry.name.empty() || entry.name.size() >= NAME_SIZE) {
            error = "name does not fit an archive entry: " + entry.name;
            return false;
        }
        total += entry.data.size();
    }
    if (total > ARCHIVE_LIMIT) {
        error = "the archive would pass 2 GiB";
        return false;
    }
    // The buffer is zero-filled, which pads the banner and ends each name inside its 256-byte
    // field with a zero.
    out.assign(static_cast<std::size_t>(total), 0);
    std::memcpy(out.data(), BANNER, std::strlen(BANNER));
    put_u32(out, BANNER_SIZE, static_cast<std::uint32_t>(entries.size()));
    std::size_t data_at = static_cast<std::size_t>(directory_end);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& entry = entries[i];
        const std::size_t at = BANNER_SIZE + 4 + ENTRY_SIZE * i;
        std::memcpy(out.data() + at, entry.name.data(), entry.name.size());
        // The offset counts from the start of the archive.
        put_u32(out, at + NAME_SIZE, static_cast<std::uint32_t>(data_at));
        put_u32(out, at + NAME_SIZE + 4, static_cast<std::uint32_t>(entry.data.size()));
        // Empty files take no data bytes, and memcpy is skipped for them.
        if (!entry.data.empty()) std::memcpy(out.data() + data_at, entry.data.data(), entry.data.size());
        data_at += entry.data.size();
    }
    return true;
}

bool collect_files(const std::string& root, const std::string& folder,
                   std::vector<PackEntry>& out, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(root) / folder;
    std::error_code code;
    if (!fs::is_directory(base, code)) {
        error = "not a folder: " + base.string();
        return false;
    }
    std::vector<fs::path> files;
    // The walk stops at its first error; that error is reported after the loop.
    for (auto it = fs::recursive_directory_iterator(base, code); !code && it != fs::end(it);
         it.increment(code)) {
        if (!it->is_regular_file(code)) continue;
        // The build description of the data folder is not game data.
        if (it->path().filename() == "CMakeLists.txt") continue;
        files.push_back(it->path());
    }
    if (code) {
        error = "cannot walk " + base.string() + ": " + code.message();
        return false;
    }
    // Sorting makes the entry order independent of the order the directory listing returns.
    std::sort(files.begin(), files.end());
    // The reader finds only the first of two entries with one name, so a
    // second file folding to a taken name (a case clash, or the same name
    // under two roots) would be packed but never read.
    std::unordered_set<std::string> taken;
    // Names already collected from earlier calls are reserved as well.
    for (const PackEntry& entry : out) taken.insert(entry.name);
    for (const fs::path& file : files) {
        PackEntry entry;
        // The name is taken relative to root, not to root/folder, so it begins with the folder, as
        // in "data\models\post_tbn.x".
        entry.name = stored_name(fs::relative(file, root).generic_string());
        if (!taken.insert(entry.name).second) {
            error = "two files would be stored as " + entry.name + " (the second is " +
                    file.string() + ")";
            return false;
        }
        // On a read failure the entries already appended stay in out.
        if (!read_file(file, entry.data, error)) return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// Trusts the extension plus a short signature check: DDS height and width at 12 and 16, PNG IHDR
// width and height big-endian at 16 and 20, BMP at 18 and 22, TGA 16-bit at 12 and 14. An unknown
// extension or data that is too short gives false.
bool image_size(const std::string& name, const std::vector<std::uint8_t>& data,
                std::uint32_t* width, std::uint32_t* height) {
    const std::string ext = extension_of(name);
    if (ext == "dds" && data.size() >= 20 && std::memcmp(data.data(), "DDS ", 4) == 0) {
        *height = get_u32(data, 12);
        *width = get_u32(data, 16);
        return true;
    }
    if (ext == "png" && data.size() >= 24 && std::memcmp(data.data() + 12, "IHDR", 4) == 0) {
        *width = get_u32_be(data, 16);
        *height = get_u32_be(data, 20);
        return true;
    }
    if (ext == "bmp" && data.size() >= 26 && data[0] == 'B' && data[1] == 'M') {
        *width = get_u32(data, 18);
        const auto h = static_cast<std::int32_t>(get_u32(data, 22));
        *height = static_cast<std::uint32_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
        return true;
    }
    if (ext == "tga" && data.size() >= 18) {
        *width = get_u16(data, 12);
        *height = get_u16(data, 14);
        return true;
    }
    return false;
}

std::vector<std::uint8_t> build_texture_sizes(const std::vector<PackEntry>& entries) {
    std::vector<std::uint8_t> out;
    for (const PackEntry& entry : entries) {
        std::uint32_t width = 0, height = 0;
        // Names of 260 bytes or more and files that are not recognised images get no record; the
        // records follow the entry order.
        if (entry.name.size() >= TEX_NAME_SIZE || !image_size(entry.name, entry.data, &width, &height))
            continue;
        const std::size_t at = out.size();
        out.resize(at + TEX_NAME_SIZE + 8, 0);
        std::memcpy(out.data() + at, entry.name.data(), entry.name.size());
        put_u32(out, at + TEX_NAME_SIZE, width);
        put_u32(out, at + TEX_NAME_SIZE + 4, height);
    }
    return out;
}

}  // namespace bod_pack
