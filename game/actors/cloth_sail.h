#pragma once
// A cloth sail is a grid of small box elements spanned between four fit
// points (the first three decide the grid), pinned at its corners and joined
// to its neighbours. Its description is filled at MSG_LEVEL_START, then the
// physics side makes the elements and joints.

#include <cstdint>

#include "game/actors/fit_point_actor.h"

class PhysicClothDesc;

// Cloth element size used to count the elements along an edge, and the inset
// of the grid from the sail's corners.
constexpr float CLOTH_ELEMENT_SIZE = 0.2f;
constexpr float CLOTH_BORDER_INSET = 0.1f;

// Fills the fixed values, the corners, the element counts and the element
// size; false (the description untouched) when an edge has no length.
bool fill_cloth_desc(PhysicClothDesc* desc, const Vector3 (&corners)[4]);

class ClothSail : public FitPointActor {
public:
    std::uint32_t on_message(std::uint32_t message, std::uint32_t param) override;
};
