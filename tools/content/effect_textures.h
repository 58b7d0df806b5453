#pragma once

#include "tools/content/output_tree.h"

namespace content {

// Particle textures (bright shapes on black for additive blending; the two
// TGA files carry their falloff in alpha) under
// "data/levels/skyworld/textures/particle/", and the renderer's own textures
// under "data/shaders/".
void emit_effect_textures(OutputTree& out);

}  // namespace content
