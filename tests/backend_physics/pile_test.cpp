#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "scene_fixture.h"

namespace physics::testing {
namespace {

struct BudgetRecorder : BudgetSink {
    void on_budget_reached(Budget budget, std::uint32_t limit, Actor* a, Actor* b) override {
        reports.push_back({budget, limit, a, b});
    }
    struct Report {
        Budget budget;
        std::uint32_t limit;
        Actor* a;
        Actor* b;
    };
    std::vector<Report> reports;
};

// `count` actors on one spot, each of `shapes` small spheres side by side: every pair of them
// overlaps, and so does every pair of their shapes.
std::vector<Actor*> pile(Scene& scene, int count, int shapes, float density) {
    std::vector<Actor*> made;
    for (int i = 0; i < count; ++i) {
        ActorDesc d = actor_at({0, 5, 0}, sphere_shape(0.2f), density);
        for (int s = 1; s < shapes; ++s) {
            d.shapes.push_back(sphere_shape(0.2f));
            d.shapes.back().local.t = {0.05f * static_cast<float>(s), 0, 0};
        }
        made.push_back(scene.create_actor(d));
    }
    return made;
}

TEST(Pile, BodiesOnOneSpotStayWithinThePairAndManifoldBudgets) {
    struct Row {
        const char* name;
        int bodies;
        int shapes;
        float density;
        bool pairs_cut;
        bool manifolds_cut;
    } rows[] = {
        {"a few loose bodies", 10, 1, 1.0f, false, false},
        // 200 * 199 / 2 pairs would be made.
        {"many loose bodies", 200, 1, 1.0f, true, false},
        // 3,160 pairs of 16 shape pairs each would hold 50,560 manifolds.
        {"loose bodies of many shapes", 80, 4, 1.0f, false, true},
        // Bullet never tests two static bodies; a pair of them would only take memory.
        {"static bodies", 300, 1, 0.0f, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SceneFixture f;
        BudgetRecorder recorder;
        f.scene->set_budget_report(&recorder);
        const std::vector<Actor*> bodies = pile(*f.scene, r.bodies, r.shapes, r.density);
        f.run(3);
        EXPECT_LE(f.scene->pair_count(), MAX_OVERLAPPING_PAIRS);
        EXPECT_LE(f.scene->manifold_count(), MAX_CONTACT_MANIFOLDS);
        if (r.density == 0.0f) EXPECT_EQ(f.scene->pair_count(), 0u);

        // Each budget that bit is told once, naming a pair of the pile.
        std::size_t expected = (r.pairs_cut ? 1 : 0) + (r.manifolds_cut ? 1 : 0);
        ASSERT_EQ(recorder.reports.size(), expected);
        for (const auto& report : recorder.reports) {
            const bool pairs = report.budget == Budget::pairs;
            EXPECT_TRUE(pairs ? r.pairs_cut : r.manifolds_cut);
            EXPECT_EQ(report.limit, pairs ? MAX_OVERLAPPING_PAIRS : MAX_CONTACT_MANIFOLDS);
            EXPECT_TRUE(f.scene->contains(report.a));
            EXPECT_TRUE(f.scene->contains(report.b));
        }
    }
}

// Removing a body from Bullet's world walks every pair of the scene to find its own. Bodies that
// leave together, as a level's do when it ends or the program closes, must not walk the pairs
// once each.
TEST(Pile, ManyBodiesLeaveInOneWalkOverThePairs) {
    struct Row {
        const char* name;
        bool destroy_scene;
    } rows[] = {{"level retired: every body released, then a step", false},
                {"program closing: the scene destroyed", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto f = std::make_unique<SceneFixture>();
        Actor* floor = f->scene->create_actor(actor_at({0, -1, 0}, box_shape({5, 1, 5}), 0));
        std::vector<Actor*> bodies = pile(*f->scene, 150, 1, 1.0f);
        f->run(1);
        const std::uint64_t pairs = f->scene->pair_count();
        ASSERT_GT(pairs, 10000u);

        const std::uint64_t before = pair_visit_count();
        if (r.destroy_scene) {
            f.reset();
        } else {
            for (Actor* body : bodies) f->scene->release_actor(body);
            f->run(1);
            EXPECT_EQ(f->scene->actor_count(), 1u);
            EXPECT_EQ(f->scene->pair_count(), 0u);
            EXPECT_TRUE(f->scene->contains(floor));
        }
        // One walk over the pairs, and the step's own over what is left.
        EXPECT_LE(pair_visit_count() - before, pairs + 1);
    }
}

TEST(Pile, AReleasedBodyNoLongerCollidesBeforeItLeavesTheWorld) {
    SceneFixture f;
    Actor* old_box = f.scene->create_actor(actor_at({0, 0, 0}, box_shape({1, 1, 1}), 0));
    f.scene->release_actor(old_box);
    // Made where the released box stood, in the same frame: it must fall through that spot.
    Actor* ball = f.scene->create_actor(actor_at({0, 0.5f, 0}, sphere_shape(0.25f), 1.0f));
    f.run(40);
    EXPECT_LT(ball->global_position().y, -0.5f);  // fallen freely: 0.5 - g t * t / 2
    EXPECT_EQ(f.scene->pair_count(), 0u);
}

}  // namespace
}  // namespace physics::testing
