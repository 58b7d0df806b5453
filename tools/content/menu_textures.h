#pragma once

#include "tools/content/output_tree.h"

namespace content {

// The menu, HUD and tutorial images under "data/levels/menu/", drawn at the
// pixel sizes the menus place them at.
void emit_menu_textures(OutputTree& out);

}  // namespace content
