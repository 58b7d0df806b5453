/*
 * Folds a relative data-file name to one spelling, then loads or tests that file either in the
 * open archive or on disk. data_lookup_name refuses absolute paths, drive letters, NULs and "..",
 * drops "." and empty parts, lower-cases ASCII letters, and joins the parts with "/". For the
 * archive "/" is then swapped for "\". The Repository's USE_BOD flag picks the source at each
 * call.
 */
#include "kernel/data_file.h"

#include <algorithm>
#include <filesystem>

#include "kernel/file_read.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"

// For example "Maps\.\Level1.TXT" gives "maps/level1.txt", "a//b" gives "a/b", and "a/../b" is
// refused.
std::optional<std::string> data_lookup_name(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // drive letter
    if (name.front() == '/' || name.front() == '\\') return std::nullopt;

    std::string folded;
    folded.reserve(name.size());
    std::string component;
    auto flush = [&]() -> bool {
        if (component == "..") return false;
        if (!component.empty() && component != ".") {
            if (!folded.empty()) folded += '/';
            folded += component;
        }
        component.clear();
        return true;
    };
    for (char c : name) {
        if (c == '\0') return std::nullopt;
        if (c == '/' || c == '\\') {
            if (!flush()) return std::nullopt;
            continue;
        }
        component += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // A name of only separators or dots, such as "./", folds to nothing and is refused.
    if (!flush() || folded.empty()) return std::nullopt;
    return folded;
}

std::string data_loose_path(const std::string& name) {
    auto folded = data_lookup_name(name);
    // A refused name gives an empty string.
    return folded ? *folded : std::string();
}

namespace {

bool archive_in_use() { return g_repository != nullptr && g_repository->USE_BOD; }

// The archive stores names with backslashes; the folded name is the same
// file under the stored spelling.
std::string archive_name_of(const std::string& folded) {
    std::string stored = folded;
    for (char& c : stored)
        if (c == '/') c = '\\';
    return stored;
}

}  // namespace

bool load_data_file(const std::string& name, std::vector<std::uint8_t>& out,
                    std::uintmax_t max_bytes, bool* too_large) {
    out.clear();
    if (too_large != nullptr) *too_large = false;
    // DATA_FILE_MAX_SIZE caps the limit, whatever the caller asks for.
    max_bytes = std::min(max_bytes, DATA_FILE_MAX_SIZE);
    auto refuse_size = [&](std::uintmax_t size) {
        if (size <= max_bytes) return false;
        if (too_large != nullptr) *too_large = true;
        return true;
    };
    auto folded = data_lookup_name(name);
    if (!folded) return false;

    if (archive_in_use()) {
        const std::string stored = archive_name_of(*folded);
        std::uint32_t size = 0;
        // The size is checked before resize, so an entry that is too large is never allocated;
        // too_large is set only by the size check, not when the entry is missing.
        if (g_repository->archive.get_file_size(stored, &size) != 0 || refuse_size(size))
            return false;
        out.resize(size);
        if (g_repository->archive.read_file(stored, out.data()) != 0) {
            // On failure out is always left empty.
            out.clear();
            return false;
        }
        return true;
    }

    // A loose file is looked up by its folded name, relative to the current working directory.
    const FileReadResult result = read_regular_file(*folded, out, max_bytes);
    if (result == FileReadResult::TOO_LARGE && too_large != nullptr) *too_large = true;
    return result == FileReadResult::OK;
}

bool data_file_exists(const std::string& name) {
    auto folded = data_lookup_name(name);
    if (!folded) return false;
    if (archive_in_use()) {
        std::uint32_t size = 0;
        return g_repository->archive.get_file_size(archive_name_of(*folded), &size) == 0;
    }
    std::error_code error;
    // The error_code form makes a failed check return false instead of throwing.
    return std::filesystem::is_regular_file(*folded, error);
}
