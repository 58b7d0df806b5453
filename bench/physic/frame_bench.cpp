// One physics frame (four substeps of 0.0125 s) of bodies resting and rolling on a
// triangle-mesh floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "backend/physics/cooking.h"
#include "backend/physics/sdk.h"

namespace {

// Lays out a (cells + 1) by (cells + 1) grid of vertices over a size by size square centred on the
// origin, with heights from a small sin·cos ripple no more than 0.05 high, then adds two triangles
// per cell. With 64 cells that makes 4225 vertices and 8192 triangles.
std::shared_ptr<physics::TriangleMesh> floor_mesh(int cells, float size) {
    std::vector<physics::Vec3> pts;
    std::vector<std::uint32_t> idx;
    const float step = size / cells;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            pts.push_back({-size / 2 + x * step, 0.05f * std::sin(0.7f * x) * std::cos(0.5f * z),
                           -size / 2 + z * step});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // a is the cell's corner at (x, z), b is the next corner along x, c is the corner one
            // row further along z, and d is diagonal to a. With 64 cells, the cell at x = 0, z = 0
            // gives a = 0, b = 1, c = 65 and d = 66.
            const std::uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    auto mesh = physics::cook_triangle_mesh(pts, idx);
    mesh->build_edge_info();
    return mesh;
}

void BM_PhysicsFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    // The floor grows with the square root of the count so that the grid of bodies, 4 apart, fits
    // with room to spare: 100 bodies give a 48 floor, and 1000 give about 134.5.
    const float size = 4.0f * std::sqrt(float(count)) + 8.0f;

    physics::ActorDesc floor;
    physics::ShapeDesc mesh;
    mesh.kind = physics::ShapeKind::mesh;
    mesh.mesh = floor_mesh(64, size);
    floor.shapes.push_back(mesh);
    scene->create_actor(floor);

    // This is the number of bodies per row, rounded up. With 1000 bodies, side is 32, and the last
    // column sits at -67.25 + 2 + 124 = 58.75, still inside the floor's half-width.
    const int side = static_cast<int>(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
        physics::ActorDesc d;
        physics::ShapeDesc s;
        // Odd indices are spheres and even indices are boxes, both a quarter unit in radius, so at
        // height 0.5 each starts just above the ripple and drops onto it.
        if (i % 2) {
            s.kind = physics::ShapeKind::sphere;
            s.radius = 0.25f;
        } else {
            s.kind = physics::ShapeKind::box;
            s.half_extents = {0.25f, 0.25f, 0.25f};
        }
        d.shapes.push_back(s);
        d.body = physics::BodyDesc{};
        d.density = 1.0f;
        d.pose.t = {-size / 2 + 2.0f + 4.0f * (i % side), 0.5f,
                    -size / 2 + 2.0f + 4.0f * (i / side)};
        physics::Actor* a = scene->create_actor(d);
        a->set_sleep_linear_velocity(0.0f);  // keep every body awake: the costly case
        a->set_sleep_angular_velocity(0.0f);
        if (i % 2) a->set_linear_velocity({1.0f, 0, 0.5f});  // the spheres roll
    }
    // This runs 40 substeps, half a second of simulated time, before anything is measured.
    for (int i = 0; i < 40; ++i) scene->simulate(0.0125f);  // settle first

    // Each timed iteration covers four substeps of 0.0125, which is 0.05 s of simulated time.
    for (auto _ : state)
        for (int i = 0; i < 4; ++i) scene->simulate(0.0125f);
    state.SetLabel(std::to_string(count) + " bodies");
}

BENCHMARK(BM_PhysicsFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
