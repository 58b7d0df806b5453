// Feeds arbitrary text to the level configuration and level file readers.
// The input is split at its first zero byte: configuration text before it,
// level file text after it. Each run gets a fresh engine registry, since a
// configuration rewrites the default set-ups that level files copy from.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/level/level.h"
#include "game/level/xml_file.h"
#include "kernel/interfaces.h"
#include "kernel/kernel.h"
#include "tests/fixtures/game_kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(text, 0, size);
    const std::size_t config_size =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
    const char* level_text = zero != nullptr ? text + config_size + 1 : text + size;
    const std::size_t level_size = size - (level_text - text);

    Kernel* kernel = fixtures::start_game_kernel();
    {
        Level level;
        TiXmlDocument config;
        if (parse_xml(text, config_size, &config))
            level.loader.read_config_document(&config, "fuzz.cfg");
        TiXmlDocument file;
        if (parse_xml(level_text, level_size, &file))
            level.loader.read_level_document(&file, "fuzz.lvl");
    }
    delete kernel;
    unbind_interfaces();
    return 0;
}
