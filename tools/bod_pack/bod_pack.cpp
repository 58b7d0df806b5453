// bod_pack OUTPUT.bod TEX_SIZES.cfg ROOT FOLDER... [-C ROOT FOLDER...]...
// Packs every file under ROOT/FOLDER (named by its path from ROOT) into the
// data archive, and writes the texture-size table beside it. "-C ROOT"
// switches the root for the folders after it, so hand-written data and the
// generated content land in one archive.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bod_pack/bod_writer.h"

namespace {

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream) return false;
        stream.write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
        if (!stream) return false;
    }
    // Replaced whole, so a running game never sees a half-written archive.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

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
    if (!write_file(argv[1], archive) || !write_file(argv[2], bod_pack::build_texture_sizes(entries))) {
        std::fprintf(stderr, "bod_pack: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("bod_pack: %zu files, %zu bytes\n", entries.size(), archive.size());
    return 0;
}
