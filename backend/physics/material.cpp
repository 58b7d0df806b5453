/*
 * Combines the values of two touching materials by the rule that ranks later in Combine.
 */
#include "backend/physics/material.h"

#include <algorithm>

namespace physics {

float combine_values(float a, Combine mode_a, float b, Combine mode_b) {
    // Enum class values compare by number, so average against multiply uses multiply: 0.5 and 0.4
    // give 0.2.
    const Combine mode = std::max(mode_a, mode_b);
    switch (mode) {
        case Combine::min:
            return std::min(a, b);
        case Combine::multiply:
            return a * b;
        case Combine::max:
            return std::max(a, b);
        case Combine::average:
        default:
            return (a + b) * 0.5f;
    }
}

}  // namespace physics
