#pragma once

#include "backend/dialog/dialog_template.h"
#include "backend/dialog/dialog_view.h"

namespace dialog {

// Shows the dialog and runs until the handler ends it; returns the result the
// handler gave, or -1 when no display is open or the dialog cannot be built.
int run_modal_dialog(const DialogTemplate& dialog_template, DialogHandler& handler);

}  // namespace dialog
