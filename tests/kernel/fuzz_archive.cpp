// Any bytes as an archive: opening, listing and reading every entry must
// stay inside the file.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/bod_archive.h"

// Writes the input bytes to a temporary file named after the process and opens it as a BodArchive.
// For each listed entry whose size lookup succeeds, it reads the entry into a buffer of exactly
// that size, so a read that goes past the stated length overruns the buffer. If the file cannot be
// written or the archive does not open, the run ends early.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/zorels_fuzz_archive_" + std::to_string(getpid()) + ".bod";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return 0;
    }
    BodArchive archive;
    if (archive.open(path) != 0) return 0;
    for (const BodEntry& entry : archive.entries()) {
        std::uint32_t length = 0;
        if (archive.get_file_size(entry.name, &length) != 0) continue;
        std::vector<std::uint8_t> buffer(length);
        archive.read_file(entry.name, buffer.data());
    }
    return 0;
}
