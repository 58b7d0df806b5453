#pragma once
// The collision sphere a renderer culls a part with: part 0 and every part
// of a rope take the object's own physic description, a further part of a
// simple body its child's. Outputs stay unchanged when no description applies.

#include <cstdint>

#include "scene/vector3.h"

class ObjectParts;

void part_bounding_sphere(const ObjectParts& parts, Vector3* centre_offset, float* radius,
                          std::uint32_t part);
