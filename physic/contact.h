#pragma once

#include <cstdint>
#include <vector>

#include "scene/vector3.h"

// What a contact listener learns about each body of a pair that starts touching.
struct ContactInfo {
    std::uint32_t material_index = 0;  // material of the body's first shape
    Vector3 linear_velocity;
    Vector3 angular_velocity;
    Vector3 position;
};

// Receives start-of-touch contacts during the physics step (the game's sound manager).
class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void on_contact(const ContactInfo* a, const ContactInfo* b) = 0;
};

constexpr std::uint32_t DEBUG_LINE_CAPACITY = 512000;

struct DebugLineSegment {
    Vector3 from;
    Vector3 to;
};

// Physics debug lines shared with the renderer. Both arrays are allocated once, at their full
// capacity, so filling them each step allocates nothing; lines beyond the capacity are dropped.
struct DebugLineList {
    explicit DebugLineList(std::uint32_t line_capacity = DEBUG_LINE_CAPACITY)
        : segments(line_capacity), colours(line_capacity) {}

    std::uint32_t capacity() const { return static_cast<std::uint32_t>(segments.size()); }

    std::uint32_t kind = 2;
    std::vector<DebugLineSegment> segments;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> colours;  // 0xAARRGGBB, one per segment
};

// Collision groups 0..9: every shape carries one and every actor the same number as its actor
// group. The pairs below never collide; every other pair does.
constexpr std::uint32_t PHYSIC_GROUP_COUNT = 10;

constexpr bool collision_groups_collide(std::uint32_t a, std::uint32_t b) {
    if (a > b) {
        std::uint32_t t = a;
        a = b;
        b = t;
    }
    if (a >= PHYSIC_GROUP_COUNT || b >= PHYSIC_GROUP_COUNT) return true;
    // Rows of the upper triangle: bit b set when (a, b) does not collide.
    constexpr std::uint32_t NO_COLLISION[PHYSIC_GROUP_COUNT] = {
        0b1100101011,  // 0: 0 1 3 5 8 9
        0b0100111110,  // 1: 1 2 3 4 5 8
        0b1100111100,  // 2: 2 3 4 5 8 9
        0b1100111000,  // 3: 3 4 5 8 9
        0b1100110000,  // 4: 4 5 8 9
        0b1101100000,  // 5: 5 6 8 9
        0,
        0,
        0b1000000000,  // 8: 9
        0,
    };
    return (NO_COLLISION[a] & (1u << b)) == 0;
}

// Pairs whose start of touch is reported to the contact listeners: group 7 against every other
// group, group 6 against every group but 6 and 7.
constexpr bool collision_groups_notify(std::uint32_t a, std::uint32_t b) {
    if (a >= PHYSIC_GROUP_COUNT || b >= PHYSIC_GROUP_COUNT) return false;
    if (a == 7) return b != 7;
    if (b == 7) return a != 7;
    if (a == 6) return b != 6;
    if (b == 6) return a != 6;
    return false;
}
