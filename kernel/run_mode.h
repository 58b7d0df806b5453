#pragma once

#include <cstdint>

using RunMode = std::uint32_t;
constexpr RunMode RUN_MODE_NONE = 0;
constexpr RunMode RUN_MODE_SERVER = 1;
constexpr RunMode RUN_MODE_GAME = 2;
constexpr RunMode RUN_MODE_GAMEHOST = 4;
constexpr RunMode RUN_MODE_EDITOR = 8;

// The mode of the running program; 0 at start and whenever a core is made.
extern RunMode g_run_mode;

// "server", "game" and "gamehost", compared whole and case-sensitive; any
// other text (and null) gives 0.
RunMode run_mode_from_string(const char* mode);
