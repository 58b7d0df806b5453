#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/physics/math.h"

namespace physics {

// A fluid to be made: its starting particles and the values of its smoothed-particle
// simulation, with the SDK's meanings.
struct FluidDesc {
    std::vector<Vec3> particles;
    // Particles beyond this many are left out; the fluid never holds more.
    std::uint32_t max_particles = 100;
    // Particles per metre along an edge at rest: their spacing, and with the rest density, the
    // mass of each.
    float rest_particles_per_metre = 10.0f;
    float rest_density = 1000.0f;
    // How far a particle's neighbours reach, in particle spacings.
    float kernel_radius_multiplier = 2.3f;
    // Pressure per unit of density above the rest density: particles packed closer than at rest
    // push apart.
    float stiffness = 200.0f;
    float viscosity = 22.0f;
    // Velocity decays as exp(-damping t).
    float damping = 0.0f;
    // On top of the scene's gravity.
    Vec3 external_acceleration;
    // Against the scene's static shapes: the share of the speed into a shape that comes back,
    // the share of the speed along it that is lost, and the distance particles keep from it in
    // particle spacings.
    float static_restitution = 0.4f;
    float static_friction = 0.1f;
    float collision_distance_multiplier = 0.1f;
    // The farthest a particle moves in one step, in particle spacings.
    float motion_limit_multiplier = 3.0f;
};

// A small smoothed-particle fluid of a scene, stepped with it: its particles press apart where
// they are packed closer than at rest, drag their neighbours along and collide with the scene's
// static shapes. Nothing else collides with them.
class Fluid {
public:
    ~Fluid();
    Fluid(const Fluid&) = delete;
    Fluid& operator=(const Fluid&) = delete;

    // Where the particles are after the last step.
    const std::vector<Vec3>& particles() const;
    Vec3 velocity(std::uint32_t particle) const;

    struct Impl;
    std::unique_ptr<Impl> impl;

private:
    friend class Scene;
    Fluid();
};

}  // namespace physics
