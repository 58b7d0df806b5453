/*
 * Runs the launcher in a fixed order: version check, display check, settings read, modal dialog,
 * settings write, then starting the game beside the launcher. A failure after the version check is
 * reported on standard error through the platform and ends with EXIT_REFUSED. The exception is a
 * settings file that cannot be read or written, which is reported and then passed over.
 */
#include "launcher/launcher_main.h"

#include <cstdio>

#include "launcher/directx_version.h"
#include "launcher/game_path.h"
#include "launcher/launcher_resources.h"
#include "launcher/settings_dialog.h"
#include "launcher/settings_dialog_template.h"
#include "launcher/settings_file.h"

#ifndef LAUNCHER_WEBSITE_ADDRESS
#define LAUNCHER_WEBSITE_ADDRESS "https://zorels.example.org/"
#endif
#ifndef DIRECTX_DOWNLOAD_ADDRESS
#define DIRECTX_DOWNLOAD_ADDRESS "https://zorels.example.org/requirements"
#endif

namespace launcher {

const char* launcher_website_address() { return LAUNCHER_WEBSITE_ADDRESS; }
const char* directx_download_address() { return DIRECTX_DOWNLOAD_ADDRESS; }

std::string directx_version_message(VersionSource& source) {
    std::uint32_t packed = 0;
    // Ten bytes are enough for a text like "9.0c"; query_directx_version cuts a longer text to
    // fit.
    char text[10];
    char message[MESSAGE_SIZE];
    if (query_directx_version(source, &packed, text, sizeof text) != VersionResult::OK) {
        std::snprintf(message, sizeof message, "Unknown version of DirectX installed");
    } else if (packed == 0) {
        std::snprintf(message, sizeof message, "DirectX not installed");
    } else if (packed < MIN_DIRECTX_VERSION) {
        std::snprintf(message, sizeof message,
                      "You need DirectX 9.0c or better installed to run Kelvane. \n"
                      "Please download from %s.",
                      directx_download_address());
    } else {
        return {};
    }
    return message;
}

int launcher_main(LauncherPlatform& platform, const std::string& settings_path,
                  const LauncherArt& art) {
    std::string refusal = directx_version_message(platform.version_source());
    if (!refusal.empty()) {
        platform.show_message(refusal, VERSION_ERROR_CAPTION);
        return EXIT_REFUSED;
    }
    if (!platform.has_display()) {
        platform.report("portico: no display to show the settings on; the game was not started");
        return EXIT_REFUSED;
    }

    SettingsFile settings;
    if (read_settings_file(settings_path, settings) == SettingsReadResult::UNREADABLE)
        platform.report("portico: cannot read " + settings_path + "; using the default settings");

    SettingsDialog handler(settings,
                           [&platform] { platform.open_uri(launcher_website_address()); });
    int result = platform.run_dialog(settings_dialog_template(art.banner, art.icon), handler);
    if (result < 0) {
        platform.report("portico: the settings dialog could not be shown");
        return EXIT_REFUSED;
    }

    // The file is written after either button, before the result is examined, so the choices are
    // kept even when the player quits.
    if (!write_settings_file(settings_path, settings))
        platform.report("portico: cannot write " + settings_path + "; the choices were not kept");
    platform.drain_events();
    if (result == IDC_QUIT) return EXIT_OK;

    std::optional<std::string> launcher_path = platform.executable_path();
    std::optional<std::string> game_path =
        launcher_path ? game_program_path(*launcher_path) : std::nullopt;
    if (!game_path) {
        platform.report(
            "portico: cannot find the folder portico runs from; the game was not started");
        return EXIT_REFUSED;
    }
    // The game gets exactly one argument, its run mode.
    if (!platform.start_program(*game_path, {GAME_RUN_MODE_ARGUMENT})) {
        platform.report("portico: cannot start " + *game_path);
        return EXIT_REFUSED;
    }
    return EXIT_OK;
}

}  // namespace launcher
