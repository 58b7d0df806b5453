#pragma once

#include <cstdint>

namespace physics {

// Rules for combining the values of the two materials of a touching pair. When the two materials
// ask for different rules, the later one in this order wins.
enum class Combine : std::uint32_t {
    average = 0,
    min = 1,
    multiply = 2,
    max = 3,
};

struct MaterialDesc {
    float static_friction = 0.5f;
    float dynamic_friction = 0.4f;
    float restitution = 0.3f;
    Combine friction_combine = Combine::average;
    Combine restitution_combine = Combine::average;
};

float combine_values(float a, Combine mode_a, float b, Combine mode_b);

}  // namespace physics
