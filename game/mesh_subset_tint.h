#pragma once
// Tinting one material of one model of an object's render mesh: the player
// ball's skins, the lamps, and every machine light that changes colour.

#include <cstdint>

class MeshPart;

// Sets the tint of `material` of model entry `model` when both exist; any
// index out of range leaves the mesh as it was. Values above 1 are kept: the
// renderers read them as a brighter than white colour.
void set_subset_colour(MeshPart* mesh, float red, float green, float blue, float alpha,
                       std::uint32_t model, std::uint32_t material);
