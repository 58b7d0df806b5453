/*
 * Builds the game's path by putting its name after the launcher's last slash.
 */
#include "launcher/game_path.h"

namespace launcher {

std::optional<std::string> game_program_path(const std::string& launcher_path) {
    if (launcher_path.empty() || launcher_path.front() != '/') return std::nullopt;
    // The leading slash guarantees a match: "/a/portico" gives "/a/zorels".
    std::size_t slash = launcher_path.find_last_of('/');
    return launcher_path.substr(0, slash + 1) + GAME_PROGRAM_NAME;
}

}  // namespace launcher
