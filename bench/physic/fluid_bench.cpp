// One physics frame (four substeps of 0.0125 s) of a fluid: the fluid body's 27 particles and a
// full one of 100, lying on a triangle-mesh floor (every move cast against it) or falling free.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backend/physics/cooking.h"
#include "backend/physics/sdk.h"

namespace {

void BM_FluidFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool floored = state.range(1) != 0;
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    const std::vector<physics::Vec3> corners = {
        {-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
    const std::vector<std::uint32_t> triangles = {0, 2, 1, 1, 2, 3};
    physics::ActorDesc floor;
    physics::ShapeDesc mesh;
    mesh.kind = physics::ShapeKind::mesh;
    mesh.mesh = physics::cook_triangle_mesh(corners, triangles);
    floor.shapes.push_back(mesh);
    if (floored) scene->create_actor(floor);

    physics::FluidDesc fluid;
    for (int i = 0; i < count; ++i)  // a block at rest spacing, 5 particles a side
        fluid.particles.push_back({0.1f * (i % 5), 2.0f + 0.1f * (i / 25), 0.1f * ((i / 5) % 5)});
    scene->create_fluid(fluid);
    for (int i = 0; i < 160; ++i) scene->simulate(0.0125f);  // landed and spread out

    for (auto _ : state)
        for (int i = 0; i < 4; ++i) scene->simulate(0.0125f);
    state.SetLabel(std::to_string(count) + " particles, " + (floored ? "lying" : "falling"));
}

BENCHMARK(BM_FluidFrame)
    ->Args({27, 0})
    ->Args({27, 1})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
