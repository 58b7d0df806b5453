#pragma once
// Rope and sail descriptions for the physics tests, filled as the rope and
// sail actors fill them.

#include <cmath>
#include <cstdint>

#include "physic/physic_desc.h"

namespace physic_testing {

// A rope as the rope actor fills it: segment length is the length over the count.
inline void fill_rope(PhysicRopeDesc& rope, Vector3 from, Vector3 to, std::uint16_t count) {
    rope.start_point = from;
    rope.end_point = to;
    rope.segment_count = count;
    const float length = std::hypot(to.x - from.x, to.y - from.y, to.z - from.z);
    rope.segment_length = length / count;
    rope.segment_radius = 0.05f;
    rope.density = 50.0f;
    rope.linear_damping = 0.3f;
    rope.angular_damping = 0.3f;
    rope.max_angular_velocity = 20.0f;
    rope.sleep_linear_velocity = 0.0123f;
    rope.sleep_angular_velocity = 0.0123f;
}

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
