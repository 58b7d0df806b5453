// One physics frame (four substeps of 0.0125 s) of the jointed bodies: a rope of capsule
// segments held at both ends, and a sail grid of thin boxes on ball joints pinned at its corners,
// each with and without joint projection (the second argument).
#include <benchmark/benchmark.h>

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

// Projection as the rope's joints carry it: 1 mm.
void BM_RopeFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float projection = state.range(1) ? 0.001f : 0.0f;
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    const float length = 4.0f / count;
    physics::ShapeDesc capsule;
    capsule.kind = physics::ShapeKind::capsule;
    capsule.radius = 0.05f;
    capsule.height = length - 0.1f;
    capsule.local.r[0] = 0.0f;  // the capsule's axis along x
    capsule.local.r[1] = -1.0f;
    capsule.local.r[3] = 1.0f;
    capsule.local.r[4] = 0.0f;
    std::vector<physics::Actor*> segments;
    for (int k = 0; k < count; ++k)
        segments.push_back(piece(scene, capsule, {length * (k + 0.5f), 0, 0}));
    for (int k = 0; k + 1 < count; ++k)
        ball_joint(scene, segments[k], segments[k + 1], {length * (k + 1), 0, 0}, {1, 0, 0}, 0.94f,
                   projection);
    ball_joint(scene, nullptr, segments.front(), {0, 0, 0}, {1, 0, 0}, 1.57f, projection);
    ball_joint(scene, segments.back(), nullptr, {4, 0, 0}, {1, 0, 0}, 1.57f, projection);
    for (int i = 0; i < 40; ++i) scene->simulate(0.0125f);
    for (auto _ : state)
        for (int i = 0; i < 4; ++i) scene->simulate(0.0125f);
    state.SetLabel(std::to_string(count) + " segments" + (projection > 0 ? ", projected" : ""));
}

// Projection as a sail's description may ask for it: 5 cm.
void BM_SailFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const float projection = state.range(2) ? 0.05f : 0.0f;
    physics::Sdk sdk;
    physics::Scene* scene = sdk.create_scene(physics::SceneDesc{});
    scene->set_timing(0.0125f, 1);
    physics::ShapeDesc box;
    box.kind = physics::ShapeKind::box;
    box.half_extents = {0.2f, 0.02f, 0.2f};
    std::vector<physics::Actor*> e;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) e.push_back(piece(scene, box, {0.45f * j, 0, 0.45f * i}));
    auto at = [&](int i, int j) { return e[w * j + i]; };
    auto link = [&](physics::Actor* a, physics::Actor* b) {
        const physics::Vec3 pa = a->global_position(), pb = b->global_position();
        ball_joint(scene, a, b, {(pa.x + pb.x) / 2, 0, (pa.z + pb.z) / 2},
                   {pb.x - pa.x, 0, pb.z - pa.z}, 0.5f, projection);
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (i + 1 < w) link(at(i, j), at(i + 1, j));
            if (j + 1 < h) link(at(i, j), at(i, j + 1));
            if (i + 1 < w && j + 1 < h) link(at(i, j), at(i + 1, j + 1));
        }
    for (physics::Actor* corner : {at(0, 0), at(w - 1, 0), at(0, h - 1), at(w - 1, h - 1)}) {
        const physics::Vec3 p = corner->global_position();
        ball_joint(scene, corner, nullptr, p, {0, 1, 0}, 1.57f, projection);
    }
    for (int i = 0; i < 40; ++i) scene->simulate(0.0125f);
    for (auto _ : state)
        for (int i = 0; i < 4; ++i) scene->simulate(0.0125f);
    state.SetLabel(std::to_string(w * h) + " elements" + (projection > 0 ? ", projected" : ""));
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

}  // namespace
