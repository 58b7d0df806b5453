#pragma once
// Shared pieces of the compound shape builders.

#include <vector>

#include "backend/physics/math.h"

// The 16 points of a hover hull ring of this radius at height y, starting (a hair off) +Z.
std::vector<physics::Vec3> ring_points(float radius, float y);
