/*
 * Shared physics test helpers: shape and actor descriptions, and a fixture owning an Sdk and one
 * scene stepped in fixed STEP increments.
 */
#pragma once

#include <memory>

#include "backend/physics/sdk.h"

namespace physics::testing {

constexpr float STEP = 0.0125f;

inline ShapeDesc box_shape(Vec3 h, std::uint16_t material = 0) {
    ShapeDesc s;
    s.kind = ShapeKind::box;
    s.half_extents = h;
    s.material = material;
    return s;
}

inline ShapeDesc sphere_shape(float r, std::uint16_t material = 0) {
    ShapeDesc s;
    s.kind = ShapeKind::sphere;
    s.radius = r;
    s.material = material;
    return s;
}

inline ActorDesc actor_at(Vec3 p, ShapeDesc shape, float density, std::uint16_t group = 0) {
    ActorDesc d;
    d.pose.t = p;
    d.shapes.push_back(shape);
    // A density of zero or less leaves body unset, making the actor static, as the tests' floors
    // use.
    if (density > 0) {
        d.body = BodyDesc{};
        // Zero angular damping keeps a spin from decaying.
        d.body->angular_damping = 0.0f;
        d.density = density;
    }
    d.group = group;
    return d;
}

struct SceneFixture {
    SceneFixture() {
        scene = sdk.create_scene(SceneDesc{});
        scene->set_timing(STEP, 1);
    }
    // Each substep advances STEP, so run(80) covers 1 s.
    void run(int substeps) {
        for (int i = 0; i < substeps; ++i) scene->simulate(STEP);
    }
    Sdk sdk;
    Scene* scene = nullptr;
};

}  // namespace physics::testing
