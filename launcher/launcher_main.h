#pragma once

#include <string>

#include "backend/dialog/dialog_template.h"
#include "launcher/launcher_platform.h"

namespace launcher {

inline constexpr const char* VERSION_ERROR_CAPTION = "DirectX Version Error";
inline constexpr std::size_t MESSAGE_SIZE = 128;

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_REFUSED = 1;

// The address "Visit Website" opens and the one the version message names;
// both are settings of the build.
const char* launcher_website_address();
const char* directx_download_address();

// The version check's verdict: empty when the game can run, else the message
// to show, formatted within MESSAGE_SIZE characters.
std::string directx_version_message(VersionSource& source);

struct LauncherArt {
    const dialog::Image* banner = nullptr;
    const dialog::Image* icon = nullptr;
};

// The whole launcher: version check, settings dialog, "settings.cfg" written
// whenever the dialog closes, and the game started unless the user quit.
// Returns the program's exit status.
int launcher_main(LauncherPlatform& platform, const std::string& settings_path,
                  const LauncherArt& art);

}  // namespace launcher
