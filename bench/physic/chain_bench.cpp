// One physics frame (four substeps of 0.0125 s) of the jointed bodies: a rope of capsule
// segments held at both ends, and a sail grid of thin boxes on ball joints pinned at its corners,
// each with and without joint projection (the second argument); a frame of a level holding as
// many sails and ropes as its budgets allow; and the making of a sail, by its size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/physics/sdk.h"

namespace {

physics::Actor* piece(physics::Scene* scene, physics::ShapeDesc shape, physics::Vec3 at) {
    physics::ActorDesc d;
    d.shapes.push_back(shape);
    d.body = physics::BodyDesc{};
    d.density = 50.0f;
    d.pose.t = at;
    physics::Actor* a = scene->create_actor(d);
    a->set_linear_damping(0.3f);
    a->set_angular_damping(0.3f);
    a->set_sleep_linear_velocity(0.0f);  // kept awake: the costly case
    a->set_sleep_angular_velocity(0.0f);
    return a;
}

physics::Joint* ball_joint(physics::Scene* scene, physics::Actor* a, physics::Actor* b,
                           physics::Vec3 anchor, physics::Vec3 axis, float swing,
                           float projection) {
    physics::JointDesc j;
    j.actor0 = a;
    j.actor1 = b;
    j.anchor = anchor;
    j.axis = axis;
    if (projection > 0)
        j.projection = {physics::PROJECTION_POINT_MIN_DISTANCE, projection,
                        physics::DEFAULT_PROJECTION_ANGLE};
    physics::Joint* joint = scene->create_joint(physics::JointKind::spherical, j);
    joint->set_cone_limits(swing, 0.157f);
    return joint;
}

// A rope of `count` capsule segments 4 units long along x from `at`, held at both ends.
void make_rope(physics::Scene* scene, int count, physics::Vec3 at, float projection) {
    const float length = 4.0f / count;
    physics::ShapeDesc capsule;
    capsule.kind = physics::ShapeKind::capsule;
    capsule.radius = 0.05f;
    capsule.height = length - 0.1f;
    capsule.local.r[0] = 0.0f;  // the capsule's axis along x
    capsule.local.r[1] = -1.0f;
    capsule.local.r[3] = 1.0f;
    capsule.local.r[4] = 0.0f;
    auto along = [&](float x) { return physics::Vec3{at.x + x, at.y, at.z}; };
    std::vector<physics::Actor*> segments;
    for (int k = 0; k < count; ++k)
        segments.push_back(piece(scene, capsule, along(length * (k + 0.5f))));
    for (int k = 0; k + 1 < count; ++k)
        ball_joint(scene, segments[k], segments[k + 1], along(length * (k + 1)), {1, 0, 0}, 0.94f,
                   projection);
    ball_joint(scene, nullptr, segments.front(), along(0), {1, 0, 0}, 1.57f, projection);
    ball_joint(scene, segments.back(), nullptr, along(4), {1, 0, 0}, 1.57f, projection);
}

// A sail of w x h thin boxes from `at` on ball joints, pinned at its corners. With `sprung`
// every joint gets the linear spring of the game's sails right after it is made, as the cloth
// builder gives it.
void make_sail(physics::Scene* scene, int w, int h, physics::Vec3 at, float projection,
               bool sprung) {
    physics::ShapeDesc box;
    box.kind = physics::ShapeKind::box;
    box.half_extents = {0.2f, 0.02f, 0.2f};
    std::vector<physics::Actor*> e;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            e.push_back(piece(scene, box, {at.x + 0.45f * j, at.y, at.z + 0.45f * i}));
    auto element = [&](int i, int j) { return e[w * j + i]; };
    auto link = [&](physics::Actor* a, physics::Actor* b) {
        const physics::Vec3 pa = a->global_position(), pb = b->global_position();
        physics::Joint* joint =
            ball_joint(scene, a, b, {(pa.x + pb.x) / 2, at.y, (pa.z + pb.z) / 2},
                       {pb.x - pa.x, 0, pb.z - pa.z}, 0.5f, projection);
        if (sprung) joint->set_spring(physics::SpringAxis::linear, {200.0f, 0.5f, 1.0f});
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (i + 1 < w) link(element(i, j), element(i + 1, j));
            if (j + 1 < h) link(element(i, j), element(i, j + 1));
            if (i + 1 < w && j + 1 < h) link(element(i, j), element(i + 1, j + 1));
        }
    for (physics::Actor* corner :
         {element(0, 0), element(w - 1, 0), element(0, h - 1), element(w - 1, h - 1)}) {
        const physics::Vec3 p = corner->global_position();
        ball_joint(scene, corner, nullptr, p, {0, 1, 0}, 1.57f, projection);
    }
}

// Settles the scene, then times frames of four substeps.
void run_frames(benchmark::State& state, physics::Scene* scene) {
    for (int i = 0; i < 40; ++i) scene->simulate(0.0125f);
    for (auto _ : state)
        for (int i = 0; i < 4; ++i) scene->simulate(0.0125f);
}

// Projection as the rope's joints carry it: 1 mm.
void BM_RopeFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float projection = state.range(1) ? 0.001f : 0.0f;
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    make_rope(scene, count, {}, projection);
    run_frames(state, scene);
    state.SetLabel(std::to_string(count) + " segments" + (projection > 0 ? ", projected" : ""));
}

// Projection as a sail's description may ask for it: 5 cm.
void BM_SailFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const float projection = state.range(2) ? 0.05f : 0.0f;
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    make_sail(scene, w, h, {}, projection, false);
    run_frames(state, scene);
    state.SetLabel(std::to_string(w * h) + " elements" + (projection > 0 ? ", projected" : ""));
}

// Making a sprung sail of side x side elements: the cost of an element stays the same however
// large the sail.
void BM_SailBuild(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto sdk = std::make_unique<physics::Sdk>();
        make_sail(sdk->create_scene(physics::SceneDesc{}), side, side, {}, 0.0f, true);
        // Only the making is timed.
        state.PauseTiming();
        sdk.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(side * side);
}

// A level at its budgets (four sails of 120 elements, 128 ropes of four segments), and parts of
// it; every body kept awake, the ropes projected as the game's are.
void BM_LevelBudgetFrame(benchmark::State& state) {
    const int sails = static_cast<int>(state.range(0)), ropes = static_cast<int>(state.range(1));
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    for (int k = 0; k < sails; ++k) make_sail(scene, 12, 10, {6.0f * k, 10, 0}, 0.0f, true);
    for (int k = 0; k < ropes; ++k)
        make_rope(scene, 4, {5.0f * (k % 16), 0, 6.0f * (k / 16)}, 0.001f);
    run_frames(state, scene);
    state.SetLabel(std::to_string(sails * 120) + " elements, " + std::to_string(ropes * 4) +
                   " segments");
}

BENCHMARK(BM_RopeFrame)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SailFrame)
    ->Args({10, 5, 0})
    ->Args({10, 5, 1})
    ->Args({6, 20, 0})
    ->Args({6, 20, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SailBuild)
    ->RangeMultiplier(2)
    ->Range(16, 128)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelBudgetFrame)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({0, 128})
    ->Args({4, 128})
    ->Unit(benchmark::kMillisecond);

}  // namespace
