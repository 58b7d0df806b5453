/*
 * Reads the archive's directory once in open, checks every count, offset and size against the
 * file's length, and then answers lookups and reads from that cached list. open reads the entry
 * count after the banner, rejects counts that cannot fit, copies each entry with a forced NUL at
 * the end of its name, and skips damaged entries after logging them. The opened file is kept only
 * when the whole directory was read. read_file and get_file_size fold the asked name to its stored
 * spelling, then go through find_entry. Results are 0 or a negative BOD_ERROR code.
 */
#include "kernel/bod_archive.h"

#include <cstring>
#include <utility>

#include "kernel/log.h"

namespace {

// Little-endian: the bytes 01 00 00 00 give 1, and 00 01 00 00 give 256.
std::uint32_t read_u32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

// Only ASCII capitals change case; other bytes pass unchanged, so "Data/Maps/A.txt" becomes
// "data\maps\a.txt".
std::string bod_normalise_name(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

int BodArchive::open(const std::string& path) {
    // State is cleared first, so a failed open leaves no entries and a closed file, and is_open
    // then reports false.
    entries_.clear();
    file_.close();
    path_ = path;

    FileReadResult opened = FileReadResult::OK;
    RegularFile file = RegularFile::open(path, &opened);
    if (!file.is_open()) {
        // A missing archive is reported by the caller in its own words; a
        // pipe or device in its place is named here, since it is there.
        if (opened != FileReadResult::MISSING)
            morvel::trace::error("The archive %s %s", path.c_str(), describe(opened));
        return BOD_ERROR_OPEN_FAILED;
    }
    const std::uint64_t length = file.size();

    unsigned char header[BOD_HEADER_SIZE];
    if (length < BOD_HEADER_SIZE || !file.read_at(0, header, sizeof header)) {
        morvel::trace::error("The archive %s is too short to hold its header", path.c_str());
        return BOD_ERROR_OPEN_FAILED;
    }
    // The count is read as signed; zero or a count with its top bit set makes the loop below run
    // no times, so the archive opens with no entries.
    const auto count = static_cast<std::int32_t>(read_u32(header + BOD_BANNER_SIZE));
    // The subtraction cannot wrap, since the length was checked above; for a length of 870, (870 -
    // 68) / 264 = 3 entries fit.
    const std::uint64_t room = (length - BOD_HEADER_SIZE) / BOD_ENTRY_SIZE;
    if (count > 0 && static_cast<std::uint64_t>(count) > room) {
        morvel::trace::error("The archive %s claims %d entries but holds room for %llu",
                             path.c_str(), count, static_cast<unsigned long long>(room));
        return BOD_ERROR_OPEN_FAILED;
    }

    for (std::int32_t i = 0; i < count; ++i) {
        unsigned char raw[BOD_ENTRY_SIZE];
        // The position is computed in 64 bits, so a large index cannot wrap.
        if (!file.read_at(BOD_HEADER_SIZE + std::uint64_t(i) * BOD_ENTRY_SIZE, raw, sizeof raw)) {
            morvel::trace::error("The archive %s ends inside its directory", path.c_str());
            entries_.clear();
            return BOD_ERROR_OPEN_FAILED;
        }
        BodEntry entry{};
        std::memcpy(entry.name, raw, BOD_NAME_SIZE);
        // The forced NUL keeps strcmp and the "%s" in the log inside the 256 bytes; a name that
        // fills all 256 bytes loses its last character.
        entry.name[BOD_NAME_SIZE - 1] = '\0';
        entry.offset = read_u32(raw + BOD_NAME_SIZE);
        entry.size = read_u32(raw + BOD_NAME_SIZE + 4);
        // Offsets are used as signed 32-bit positions, and the data must lie
        // inside the file; an entry that breaks either can never be read.
        const std::uint64_t end = static_cast<std::uint64_t>(entry.offset) + entry.size;
        if (entry.offset > 0x7FFFFFFFu || end > length) {
            morvel::trace::error("The archive %s has a damaged entry \"%s\"", path.c_str(),
                                 entry.name);
            // Only the damaged entry is dropped; the rest of the directory stays usable, and the
            // dropped name is simply never found.
            continue;
        }
        entries_.push_back(entry);
    }

    // The file is kept only now, so an archive whose directory fails to read stays closed.
    file_ = std::move(file);
    return 0;
}

int BodArchive::find_entry(const std::string& name, BodEntry* out) {
    if (!file_.is_open()) return BOD_ERROR_NOT_OPEN;
    // A stored name holds at most 255 characters before its NUL, so a longer name can never match.
    if (name.size() >= BOD_NAME_SIZE) return BOD_ERROR_NOT_FOUND;
    for (const BodEntry& entry : entries_) {
        // The match is exact and case-sensitive, and find_entry does not fold names, so callers
        // must pass the stored spelling; with duplicate names the first entry wins.
        if (std::strcmp(entry.name, name.c_str()) == 0) {
            if (out != nullptr) *out = entry;
            return 0;
        }
    }
    return BOD_ERROR_NOT_FOUND;
}

int BodArchive::read_file(const std::string& name, std::uint8_t* buffer) {
    const std::string stored = bod_normalise_name(name);
    if (!file_.is_open()) return BOD_ERROR_NOT_OPEN;
    BodEntry entry{};
    int result = find_entry(stored, &entry);
    if (result != 0) return result;
    // An empty entry succeeds without touching the buffer.
    if (entry.size == 0) return 0;
    // The buffer must hold entry.size bytes; get_file_size gives that size first.
    if (!file_.read_at(entry.offset, buffer, entry.size)) {
        // The file shrank under us since it was opened.
        morvel::trace::error("Could not read \"%s\" from the archive %s", stored.c_str(),
                             path_.c_str());
        return BOD_ERROR_NOT_FOUND;
    }
    return 0;
}

int BodArchive::get_file_size(const std::string& name, std::uint32_t* out) {
    const std::string stored = bod_normalise_name(name);
    if (!file_.is_open()) return BOD_ERROR_NOT_OPEN;
    BodEntry entry{};
    int result = find_entry(stored, &entry);
    if (result != 0) return result;
    if (out != nullptr) *out = entry.size;
    return 0;
}
