#pragma once
// What a mesh's faces enclose. A closed surface (every edge shared by one
// face on each side, with vertices at one place counted as one) shows only
// its front faces to any point outside it: the nearest surface along a ray
// from there is always a front face, so a pass that keeps only the nearest
// surface (a shadow map) may skip its back faces and get the same result.

#include "backend/gpu/mesh.h"

namespace gpu {

// True when the mesh's faces form closed surfaces whose front faces (clockwise
// seen from in front) face outward; false for a mesh with an open edge, one
// turned inside out, no faces, or no three-float positions.
bool is_closed_surface(const Mesh& mesh);

}  // namespace gpu
