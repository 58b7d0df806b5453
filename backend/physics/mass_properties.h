#pragma once

#include <cstdint>
#include <span>

#include "backend/physics/math.h"

namespace physics {

// Mass, centre of mass and inertia of a solid, in the frame its geometry is given in.
struct MassProperties {
    float volume = 0.0f;
    Vec3 centre;
    // Inertia tensor about the centre of mass, for unit density (row-major 3x3).
    double inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

MassProperties sphere_mass_properties(float radius);
MassProperties box_mass_properties(const Vec3& half_extents);
// Capsule along the local y axis; height between the cap centres.
MassProperties capsule_mass_properties(float radius, float height);
// A closed triangle surface with outward winding (hulls, closed meshes).
MassProperties surface_mass_properties(std::span<const Vec3> points,
                                       std::span<const std::uint32_t> triangles);

}  // namespace physics
