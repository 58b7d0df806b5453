/*
 * Opens files through POSIX calls, so a pipe, device or folder never holds the caller, and reads
 * them whole. RegularFile::open does the checks and keeps the descriptor and the size fstat saw.
 * read_at fetches exact ranges with pread, so no shared file position is involved. read_whole
 * joins the two for both output types, and describe turns a result into the words of a log line.
 */
#include "kernel/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// The size is checked before resize, so a file over the limit allocates nothing. With a limit of
// 10, an 11-byte file gives TOO_LARGE. An empty file gives OK with no read.
template <class Bytes>
FileReadResult read_whole(const std::string& path, Bytes& out, std::uint64_t limit) {
    out.clear();
    FileReadResult result = FileReadResult::OK;
    RegularFile file = RegularFile::open(path, &result);
    if (!file.is_open()) return result;
    if (file.size() > limit) return FileReadResult::TOO_LARGE;
    out.resize(static_cast<std::size_t>(file.size()));
    if (!out.empty() && !file.read_at(0, out.data(), out.size())) {
        out.clear();
        return FileReadResult::UNREADABLE;
    }
    return FileReadResult::OK;
}

}  // namespace

const char* describe(FileReadResult result) {
    switch (result) {
        case FileReadResult::OK:
            return "was read";
        case FileReadResult::MISSING:
            return "is missing";
        case FileReadResult::NOT_REGULAR:
            return "is not a regular file";
        case FileReadResult::TOO_LARGE:
            return "is too large";
        case FileReadResult::UNREADABLE:
            return "could not be read";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "could not be read";
}

// The moved-from object is left closed (fd -1, size 0), so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this check a self-move would close the descriptor before taking it back.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

RegularFile::~RegularFile() { close(); }

// Resetting fd_ lets close be called again, by the destructor or a move, without closing twice.
void RegularFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

RegularFile RegularFile::open(const std::string& path, FileReadResult* result) {
    // With a null result the outcome goes to a local, so every branch can assign it without a
    // check.
    FileReadResult ignored;
    FileReadResult& r = result != nullptr ? *result : ignored;
    RegularFile file;
    // Without O_NONBLOCK, opening a pipe for reading waits for a writer, and
    // opening some devices waits for them; the type is only known once open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR covers a path whose folder part is a file. Every other error, such as a denied
        // permission, counts as UNREADABLE.
        r = errno == ENOENT || errno == ENOTDIR ? FileReadResult::MISSING
                                                : FileReadResult::UNREADABLE;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        r = FileReadResult::UNREADABLE;
        return file;
    }
    // The type is tested on the open descriptor, not the path, so the file kept is the one tested.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        r = FileReadResult::NOT_REGULAR;
        return file;
    }
    // Reads of a regular file never wait anyway; cleared so that a file
    // locked by another program is read, not refused with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor stays non-blocking.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd_ = fd;
    // The size at this moment: bytes added later are not read, and a shrink makes read_at fail.
    file.size_ = static_cast<std::uint64_t>(info.st_size);
    r = FileReadResult::OK;
    return file;
}

bool RegularFile::read_at(std::uint64_t offset, void* buffer, std::size_t bytes) const {
    if (fd_ < 0) return false;
    auto* at = static_cast<unsigned char*>(buffer);
    // pread may return fewer bytes than asked, so the loop advances buffer and offset until all
    // are in. EINTR retries without moving.
    while (bytes > 0) {
        const ssize_t got = ::pread(fd_, at, bytes, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of a file that shrank since it was opened.
        if (got <= 0) return false;
        at += got;
        offset += static_cast<std::uint64_t>(got);
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

// Both overloads share read_whole, so a string and a byte vector follow the same rules.
FileReadResult read_regular_file(const std::string& path, std::string& out, std::uint64_t limit) {
    return read_whole(path, out, limit);
}

FileReadResult read_regular_file(const std::string& path, std::vector<std::uint8_t>& out,
                                 std::uint64_t limit) {
    return read_whole(path, out, limit);
}
