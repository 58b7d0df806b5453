#pragma once
// The one way the programs open a file they did not write themselves for
// reading. A named pipe, a device or a folder where a file is expected would
// block the opening or the first read until a signal, or read without end;
// these helpers never block on the open and take only regular files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileReadResult {
    OK,
    MISSING,      // no such file (or a dangling link)
    NOT_REGULAR,  // a pipe, device, socket or folder: refused
    TOO_LARGE,    // larger than the caller's limit; nothing was read
    UNREADABLE,   // exists but could not be opened or read
};

// Words for a log line: "is missing", "is not a regular file", ...
const char* describe(FileReadResult result);

// An open regular file, read by position. Move-only; closes itself.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens `path` (links followed) without waiting on it, and keeps it only
    // when it is a regular file; `result` says why not.
    static RegularFile open(const std::string& path, FileReadResult* result = nullptr);

    bool is_open() const { return fd_ >= 0; }
    // The length when it was opened.
    std::uint64_t size() const { return size_; }
    // Exactly `bytes` bytes from `offset`; false when the file ends first or a read fails.
    bool read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const;
    void close();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads the whole of a regular file of at most `limit` bytes into `out`
// (left empty on anything but OK). Logs nothing: the caller names the file.
FileReadResult read_regular_file(const std::string& path, std::string& out, std::uint64_t limit);
FileReadResult read_regular_file(const std::string& path, std::vector<std::uint8_t>& out,
                                 std::uint64_t limit);
