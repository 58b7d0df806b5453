// Any bytes as a setup script, read through the archive as the game reads
// it: parsing and the script walk must not crash or read out of bounds.

#include <tinyxml.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/factory.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "kernel/log.h"
#include "kernel/repository.h"
#include "kernel/setup_script.h"
#include "kernel/xml.h"

namespace {

// Stores value little-endian, least significant byte first, in out[at] to out[at + 3]. The caller
// must already have sized out so that at + 3 is in range.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs only on the first call, since repository is a function-local static. It registers a
    // Repository, binds the module pointers and sets USE_BOD, which the loads below need in order
    // to read through the archive.
    static Repository* repository = [] {
        Kernel* kernel = Kernel::instance();
        kernel->register_interface("Repository", new ObjectFactory<Repository>(), true);
        bind_interfaces(kernel);
        g_repository->USE_BOD = true;
        return g_repository;
    }();
    // One archive holding the input as both setup scripts.
    const char* names[] = {"data\\scripts\\setup\\kv_game.xml", "data\\scripts\\setup\\kv_server.xml"};
    // Layout as built here: 64 zero bytes, a 4-byte entry count at 64, then 264-byte entries, each
    // a 256-byte name, a 4-byte offset and a 4-byte size. With two entries the data starts at 68 +
    // 528 = 596.
    const std::size_t directory_end = 68 + 264 * 2;
    std::vector<std::uint8_t> archive(directory_end + size, 0);
    put_u32(archive, 64, 2);
    for (int i = 0; i < 2; ++i) {
        std::memcpy(archive.data() + 68 + 264 * i, names[i], std::strlen(names[i]));
        // Both entries point at the same bytes at directory_end, so each script name reads the
        // whole input.
        put_u32(archive, 68 + 264 * i + 256, static_cast<std::uint32_t>(directory_end));
        put_u32(archive, 68 + 264 * i + 260, static_cast<std::uint32_t>(size));
    }
    // Skips the copy for an empty input, whose data pointer may be null.
    if (size > 0) std::memcpy(archive.data() + directory_end, data, size);
    static const std::string path = "/tmp/zorels_fuzz_xml_" + std::to_string(getpid()) + ".bod";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(archive.data(), 1, archive.size(), file);
    std::fclose(file);
    // If the archive reader rejects the built file, the run ends before any script is loaded.
    if (repository->archive.open(path) != 0) return 0;

    GameSetup game;
    game.load(names[0]);
    ServerSetup server;
    server.load(names[1]);
    TiXmlDocument doc;
    // The xml_get_* reads run only when the document has a root element; the input need not
    // contain the attributes a, b or c.
    if (load_xml(names[0], &doc) && doc.RootElement() != nullptr) {
        xml_get_int(doc.RootElement(), "a");
        xml_get_float(doc.RootElement(), "b");
        xml_get_bool(doc.RootElement(), "c");
    }
    return 0;
}
