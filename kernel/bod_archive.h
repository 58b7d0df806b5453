#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/file_read.h"

constexpr int BOD_ERROR_OPEN_FAILED = -999;
constexpr int BOD_ERROR_NOT_OPEN = -998;
constexpr int BOD_ERROR_NOT_FOUND = -996;

constexpr std::size_t BOD_BANNER_SIZE = 64;
constexpr std::size_t BOD_HEADER_SIZE = 68;
constexpr std::size_t BOD_NAME_SIZE = 256;
constexpr std::size_t BOD_ENTRY_SIZE = 264;

// One directory entry of the archive, as stored.
struct BodEntry {
    char name[BOD_NAME_SIZE];
    std::uint32_t offset;
    std::uint32_t size;
};

// Read-only reader of "kelvane.bod": a 64-byte banner, a signed entry count,
// the 264-byte entries, then each file's bytes at its entry's offset. Nothing
// in the file is trusted: counts, offsets and sizes are checked against the
// file's length when it opens.
class BodArchive {
public:
    int open(const std::string& path);
    int find_entry(const std::string& name, BodEntry* out);
    int read_file(const std::string& name, std::uint8_t* buffer);
    int get_file_size(const std::string& name, std::uint32_t* out);

    bool is_open() const { return file_.is_open(); }
    const std::vector<BodEntry>& entries() const { return entries_; }

private:
    std::vector<BodEntry> entries_;
    RegularFile file_;
    std::string path_;
};

// The stored spelling of a name: "/" becomes "\" and A to Z lower case.
std::string bod_normalise_name(const std::string& name);
