#pragma once
// A cloth sail is a grid of small box elements spanned between four fit
// points (the first three decide the grid), pinned at its corners and joined
// to its neighbours. Its description is filled at MSG_LEVEL_START, then the
// physics side makes the elements and joints.

#include <cstdint>
#include <optional>

#include "game/actors/fit_point_actor.h"

class PhysicClothDesc;

// Cloth element size used to count the elements along an edge, and the inset
// of the grid from the sail's corners.
constexpr float CLOTH_ELEMENT_SIZE = 0.2f;
constexpr float CLOTH_BORDER_INSET = 0.1f;

// Elements of one sail. The corners decide how many there are, 0.2 units
// apart: corners 60 units apart would ask for some 90,000 bodies and three
// times as many joints. The renderers draw a sail from the poses of at most
// 120 elements, so a larger sail would hold bodies that nobody sees; level 5's
// sails have 54 each.
constexpr std::uint32_t SAIL_ELEMENT_MAX = 120;
// Elements of all sails of a level: four sails of the largest size, where
// level 5 has two of 54. Awake, a sail of 120 elements costs the physics step
// almost a millisecond; these and the ropes' budget together some 7 ms.
constexpr std::uint32_t LEVEL_SAIL_ELEMENT_MAX = 4 * SAIL_ELEMENT_MAX;

// The element grid that four corners ask for, before any budget: elements
// along C0 to C1 (width) and along C1 to C2 (height), and those two edges'
// lengths less the insets.
struct ClothGrid {
    std::uint32_t width, height;
    float length01, length12;
    std::uint64_t elements() const { return std::uint64_t(width) * height; }
};
// None when an edge has no length, or none that a float holds.
std::optional<ClothGrid> cloth_grid(const Vector3 (&corners)[4]);

// Fills the fixed values, the corners, the element counts and the element
// size; false (the description untouched) when an edge has no length or the
// grid has more than SAIL_ELEMENT_MAX elements.
bool fill_cloth_desc(PhysicClothDesc* desc, const Vector3 (&corners)[4]);

class ClothSail : public FitPointActor {
public:
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
};
