// Costs that run every frame: matrix products of the object transforms and
// the machines' nearby-object queries over a level-sized live list.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scene/actor.h"
#include "scene/live_objects.h"
#include "scene/matrix4.h"
#include "scene/object_list.h"
#include "scene/object_parts.h"

namespace {

// Times one product of a yaw-pitch-roll rotation and a translation. DoNotOptimize keeps the unused
// result from being dropped.
void BM_Matrix4Multiply(benchmark::State& state) {
    Matrix4 a, b, out;
    matrix4_rotation_yaw_pitch_roll(&a, 0.3f, 0.2f, 0.1f);
    matrix4_translation(&b, 1, 2, 3);
    for (auto _ : state) {
        matrix4_multiply(&out, &a, &b);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Matrix4Multiply);

void BM_NearQuery(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::unique_ptr<Actor>> actors;
    ObjectList list;
    // The slot array is filled with capacity + 1 nulls before any add, leaving 512 slots beyond
    // the actors that are added.
    list.capacity = count + 512;
    list.objects.assign(list.capacity + 1, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto actor = std::make_unique<Actor>();
        actor->query_hit = new QueryHit();
        actor->parts->setup_parts(nullptr);
        // Places the actors 40 to a row, one unit apart, in elements 12 and 14 of part 0's world
        // transform. For example, actor 85 lands at 5 and 2, and 1000 actors fill 25 rows.
        actor->parts->world_transforms[0].m[12] = float(i % 40);
        actor->parts->world_transforms[0].m[14] = float(i / 40);
        list.add(actor.get());
        actors.push_back(std::move(actor));
    }
    LiveObjects live;
    live.set_object_list(&list);
    for (auto _ : state) {
        // Every query is centred on actor 0, at a corner of the grid, with radius 6.
        benchmark::DoNotOptimize(live.find_objects_near_part(actors[0].get(), 6.0f, 0, true));
    }
    // Each query counts every actor in the list as one item.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NearQuery)->Arg(100)->Arg(1000);

}  // namespace
