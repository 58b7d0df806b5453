// portico: checks the graphics level, lets the player choose the settings and
// starts the game. Its command line is ignored.

#include <iterator>

#include "kernel/standard_streams.h"
#include "launcher/desktop_platform.h"
#include "launcher/launcher_art.h"
#include "launcher/launcher_main.h"
#include "launcher/settings_file.h"

int main() {
    protect_standard_streams();
    launcher::DesktopPlatform platform;
    dialog::Image banner{launcher::BANNER_WIDTH,
                         launcher::BANNER_HEIGHT,
                         {std::begin(launcher::BANNER_RGBA), std::end(launcher::BANNER_RGBA)}};
    dialog::Image icon{launcher::ICON_SIZE,
                       launcher::ICON_SIZE,
                       {std::begin(launcher::ICON_RGBA), std::end(launcher::ICON_RGBA)}};
    return launcher::launcher_main(platform, launcher::SETTINGS_FILE_NAME, {&banner, &icon});
}
