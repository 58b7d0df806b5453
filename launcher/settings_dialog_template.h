#pragma once

#include "backend/dialog/dialog_template.h"

namespace launcher {

// IDD_SETTINGS: the layout in dialog units, the texts and the two images.
dialog::DialogTemplate settings_dialog_template(const dialog::Image* banner,
                                                const dialog::Image* icon);

}  // namespace launcher
