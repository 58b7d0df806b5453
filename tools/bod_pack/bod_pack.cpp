// bod_pack OUTPUT.bod TEX_SIZES.cfg ROOT FOLDER... [-C ROOT FOLDER...]...
// Packs every file under ROOT/FOLDER (named by its path from ROOT) into the
// data archive, and writes the texture-size table beside it. "-C ROOT"
// switches the root for the folders after it, so hand-written data and the
// generated content land in one archive.

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/file_write.h"
#include "tools/bod_pack/bod_writer.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: bod_pack OUTPUT.bod TEX_SIZES.cfg ROOT FOLDER... [-C ROOT FOLDER...]...\n");
        return 2;
    }
    std::vector<bod_pack::PackEntry> entries;
    std::string error;
    std::string root = argv[3];
    for (int i = 4; i < argc; ++i) {
        if (std::string(argv[i]) == "-C" && i + 1 < argc) {
            root = argv[++i];
            continue;
        }
        if (!bod_pack::collect_files(root, argv[i], entries, error)) {
            std::fprintf(stderr, "bod_pack: %s\n", error.c_str());
            return 1;
        }
    }
    std::vector<std::uint8_t> archive;
    if (!bod_pack::build_archive(entries, archive, error)) {
        std::fprintf(stderr, "bod_pack: %s\n", error.c_str());
        return 1;
    }
    // Each replaced whole, so a running game never sees a half-written archive.
    const std::vector<std::uint8_t> sizes = bod_pack::build_texture_sizes(entries);
    if (!write_whole_file(argv[1], archive.data(), archive.size()) ||
        !write_whole_file(argv[2], sizes.data(), sizes.size())) {
        std::fprintf(stderr, "bod_pack: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("bod_pack: %zu files, %zu bytes\n", entries.size(), archive.size());
    return 0;
}
