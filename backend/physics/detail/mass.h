#pragma once
// Private to backend/physics: mass properties of an actor from its shapes.

#include <span>
#include <vector>

#include "backend/physics/detail/impl.h"
#include "backend/physics/mass_properties.h"

namespace physics {

// Mass properties of hull and mesh shapes, from their cooked geometry (empty for primitives).
std::vector<MassProperties> cooked_mass_properties(const Actor::Impl& a);
// Sets mass, inertia and the centre-of-mass frame; false when the shapes hold no volume.
bool compute_mass(Actor::Impl& a, float density, std::span<const MassProperties> cooked);
// Re-places the children of a compound shape around the centre-of-mass frame.
void place_children(Actor::Impl& a);

}  // namespace physics
