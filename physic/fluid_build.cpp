// Fluids: a small block of 27 particles ten metres above the origin, simulated by the scene as a
// smoothed-particle fluid.

#include "backend/physics/fluid.h"
#include "backend/physics/scene.h"
#include "kernel/log.h"
#include "kernel/results.h"
#include "physic/physic_desc.h"
#include "physic/physic_resource_factory.h"

std::uint32_t PhysicResourceFactory::create_fluid_body(PhysicFluidDesc* /*desc*/,
                                                       PhysicFluidBody* body) {
    if (!body || !body->scene) return RESULT_OK;
    // Its description sets none of the fluid's values: they are the defaults.
    physics::FluidDesc fluid;
    // Every point of a 0.1 grid with each coordinate in {0.1, 0.2, 0.3}.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                fluid.particles.push_back({0.1f * i, 0.1f * j + 10.0f, 0.1f * k});
    body->fluid = body->scene->create_fluid(fluid);
    if (!body->fluid) morvel::trace::error("fluid refused by the physics scene");
    return RESULT_OK;
}
