// Fluids: a small ball of 27 particles ten metres above the origin, simulated by the scene as a
// smoothed-particle fluid.

#include "backend/physics/fluid.h"
#include "backend/physics/scene.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/physic_resource_factory.h"

namespace {

// The fluid's values; its description sets none of them.
physics::FluidDesc fluid_values() {
    physics::FluidDesc d;
    d.max_particles = 100;
    d.rest_particles_per_metre = 10.0f;
    d.rest_density = 1000.0f;
    d.kernel_radius_multiplier = 2.3f;
    d.stiffness = 200.0f;
    d.viscosity = 22.0f;
    d.damping = 0.0f;
    d.external_acceleration = {0.0f, 0.0f, 0.0f};
    d.static_restitution = 0.4f;
    d.static_friction = 0.1f;
    return d;
}

}  // namespace

std::uint32_t PhysicResourceFactory::create_fluid_body(PhysicFluidDesc* /*desc*/,
                                                       PhysicFluidBody* body) {
    if (!body || !body->scene) return RESULT_OK;
    physics::FluidDesc fluid = fluid_values();
    // The points of a 0.1 grid over [0, 0.3] closer than 0.2 to (0.2, 0.2, 0.2): the 27 with
    // every coordinate in {0.1, 0.2, 0.3}.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                const float x = 0.1f * i, y = 0.1f * j, z = 0.1f * k;
                const float dx = x - 0.2f, dy = y - 0.2f, dz = z - 0.2f;
                if (dx * dx + dy * dy + dz * dz < 0.2f * 0.2f - 1e-6f)
                    fluid.particles.push_back({x, y + 10.0f, z});
            }
    body->fluid = body->scene->create_fluid(fluid);
    if (!body->fluid) morvel::trace::error("fluid refused by the physics scene");
    return RESULT_OK;
}
