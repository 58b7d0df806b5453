#pragma once
// A small horizontal sail description for the cloth tests.

#include <cstdint>

#include "physic/physic_desc.h"

namespace physic_testing {

// A horizontal sail as the sail actor fills it: u along +z, v along +x.
inline void fill_sail(PhysicClothDesc& cloth, std::uint16_t width, std::uint16_t height) {
    cloth.corner_a = Vector3(0, 0, 0);
    cloth.corner_b = Vector3(0, 0, 0.45f * width);
    cloth.corner_c = Vector3(0.45f * height, 0, 0.45f * width);
    cloth.width = width;
    cloth.height = height;
    cloth.element_extents = Vector3(0.2f, 0.02f, 0.2f);
    cloth.element_gap = 0.05f;
    cloth.border_margin = 0.1f;
    cloth.density = 2.5f;
    cloth.joint_kind = 2;
    cloth.pin_border = 1;
    cloth.pin_corners_only = 1;
    cloth.link_along_v = 1;
    cloth.link_diagonal = 1;
    cloth.joint_spring = {1, 200.0f, 0.5f, 1.0f};
    cloth.max_angular_velocity = 20.0f;
}

}  // namespace physic_testing
