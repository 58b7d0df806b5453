#pragma once

#include <optional>
#include <string>

namespace launcher {

inline constexpr const char* GAME_PROGRAM_NAME = "zorels";
inline constexpr const char* GAME_RUN_MODE_ARGUMENT = "game";

// The game is the program beside the launcher itself: its path is the
// launcher's folder and the game's name, so neither the working folder nor
// PATH decides which program runs. Null when `launcher_path` is not absolute.
std::optional<std::string> game_program_path(const std::string& launcher_path);

}  // namespace launcher
