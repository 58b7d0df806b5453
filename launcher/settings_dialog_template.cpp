/*
 * Describes the settings dialog: its title, its size in dialog units, its icon, and thirteen
 * controls. Each control has an identifier, a kind, a text and a rectangle given as x, y, width
 * and height. The two images are kept as pointers, so they must stay alive for as long as the
 * template is used.
 */
#include "launcher/settings_dialog_template.h"

#include "launcher/launcher_resources.h"

namespace launcher {

dialog::DialogTemplate settings_dialog_template(const dialog::Image* banner,
                                                const dialog::Image* icon) {
    using dialog::ControlKind;
    dialog::DialogTemplate t;
    t.title = "Kelvane Alpha Demo 0.1.1 Setup";
    t.width = 186;
    t.height = 233;
    t.icon = icon;
    // In template order, which is also the keyboard focus order.
    t.controls = {
        {IDC_START, ControlKind::DEFAULT_BUTTON, "Start Kelvane!", 7, 180, 172, 14},
        {IDC_QUIT, ControlKind::BUTTON, "Quit", 7, 212, 172, 14},
        {-1, ControlKind::GROUP_BOX, "Video Settings", 7, 44, 172, 92},
        {-1, ControlKind::LABEL, "Resolution", 22, 65, 38, 8},
        {-1, ControlKind::LABEL, "Rendering Mode", 22, 88, 53, 8},
        {IDC_RESOLUTION, ControlKind::DROP_DOWN, "", 82, 62, 82, 93},
        {IDC_RENDERING_MODE, ControlKind::DROP_DOWN, "", 82, 86, 81, 52},
        {-1, ControlKind::GROUP_BOX, "Help", 7, 140, 172, 32},
        {IDC_SHOW_TUTORIAL, ControlKind::CHECK_BOX, "Show In-game Tutorial", 48, 153, 104, 10},
        {IDC_VISIT_WEBSITE, ControlKind::BUTTON, "Visit Website", 7, 196, 172, 14},
        {IDC_BANNER, ControlKind::BITMAP, "", 7, 7, 172, 31, banner},
        {-1, ControlKind::LABEL, "Texture Quality", 22, 111, 51, 8},
        {IDC_TEXTURE_QUALITY, ControlKind::DROP_DOWN, "", 82, 110, 81, 52},
    };
    return t;
}

}  // namespace launcher
