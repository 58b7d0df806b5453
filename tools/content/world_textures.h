#pragma once

#include "tools/content/canvas.h"
#include "tools/content/output_tree.h"

namespace content {

// Diffuse and normal maps of every render material and the ball skins, and
// the six sky-box faces with their alpha faces, under
// "data/levels/skyworld/textures/".
void emit_world_textures(OutputTree& out);

// A tangent-space normal map from an image's brightness taken as height
// (flat is 128, 128, 255); wraps at the edges so tiling textures stay seamless.
Image normal_map_from(const Image& image, float strength);

// The sky seen along a direction (left-handed, y up); shared with the
// environment map.
Colour sky_colour(float dx, float dy, float dz);

}  // namespace content
