#pragma once
// The first step of start-up: the Repository and the Debug GUI, the data
// archive, and the default variables.

class Kernel;
class Repository;

inline constexpr const char* ARCHIVE_FILE_NAME = "kelvane.bod";
inline constexpr const char* ARCHIVE_MISSING_CAPTION = "There was an error..";
// What a player can do about it: the game only ever reads the archive from
// the folder it was started in, and the play script builds and places it.
inline constexpr const char* ARCHIVE_MISSING_TEXT =
    "The bod file seems to be missing? :/\n"
    "\n"
    "\"kelvane.bod\" must be in the folder the game is started from.\n"
    "Start the game from that folder, or rebuild it with: bash scripts/play.sh";

// Registers and makes the Repository and registers the Debug GUI; switches
// the archive on and opens it; adds the nineteen default variables.
// False when the archive cannot be opened (the Repository exists then, but
// holds no variables); the caller tells the user and ends the program.
bool create_core_services(Kernel* kernel, Repository** out, void* instance);
