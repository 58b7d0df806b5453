/*
 * Checks the shape lists that the PhysicObject compound builders write into a PhysicActorDesc,
 * then turns some of those lists into real actors to check mass, centre of mass and resting pose.
 * The fixture chains an ObjectSetup pointing at desc, ObjectParts set up from it, and an object
 * initialised from those parts, so every builder call on object lands in desc.actor_desc. Tests
 * read the result through shapes(), which is only valid once a builder has produced a description.
 * Later tests pass the description to the resource factory and step the upper scene.
 */
#include "physic/compound_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backend/physics/actor.h"
#include "backend/physics/actor_desc.h"
#include "backend/physics/cooking.h"
#include "physic/physic_desc.h"
#include "physic/physic_object_impl.h"
#include "physic/resource_factory.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "tests/physic/physic_fixture.h"

namespace {

using physics::ShapeKind;
using physics::Vec3;

class CompoundBuilderTest : public physic_testing::PhysicFixture {
protected:
    void SetUp() override {
        PhysicFixture::SetUp();
        // setup is filled in before parts.setup_parts takes it, and object.init comes after the
        // parts exist; the builders reach desc only through this chain.
        setup.type_name = "ACTOR_METALCRATE_LARGE";
        setup.physic = &desc;
        desc.collision_object = COLLISION_CUSTOM;
        // Every shape of every builder is expected to carry this material, 3, in the first test.
        desc.material_index = 3;
        parts.setup_parts(&setup);
        object.init(&parts);
    }

    // Dereferences actor_desc without a check, so callers assert the description exists first.
    const std::vector<physics::ShapeDesc>& shapes() { return desc.actor_desc->shapes; }

    // The body the engine makes from the built description, at height y.
    physics::Actor* build_actor(float y) {
        matrix4_translation(&setup.transform, 0, y, 0);
        // Stays null if the factory makes no body, so the test sees nullptr rather than a dangling
        // actor.
        PhysicBody* body = nullptr;
        physic.get_resource_factory()->create_physic_body(&setup, &body);
        return body ? body->primary_actor : nullptr;
    }

    ObjectSetup setup;
    PhysicActorDesc desc;
    ObjectParts parts;
    PhysicObjectImpl object;
};

float box_volume(const physics::ShapeDesc& s) {
    // Half-extents are half the edges, so volume is 2hx·2hy·2hz; the crate core at 0.422 gives
    // 0.844³ ≈ 0.601.
    return 8.0f * s.half_extents.x * s.half_extents.y * s.half_extents.z;
}

bool near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    // Per-component absolute tolerance, not a distance.
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

// Count, kinds and the material of every builder's shape list, with the game's names for the
// board builders.
TEST_F(CompoundBuilderTest, EveryBuilderWritesItsShapeList) {
    struct Case {
        const char* name;
        void (*build)(PhysicObject&);
        std::size_t count;
        // In every row count equals the sum of the four kind counts, e.g. curved board 2 boxes +
        // 24 capsules = 26.
        std::size_t boxes, capsules, spheres, hulls;
    };
    const Case cases[] = {
        {"swing pole", [](PhysicObject& o) { o.build_swingpole_shapes(0); }, 1, 1, 0, 0, 0},
        {"morph", [](PhysicObject& o) { o.build_morph_shapes(0, 0); }, 1, 1, 0, 0, 0},
        {"metal crate", [](PhysicObject& o) { o.build_metalcrate_shapes(0, 3); }, 13, 13, 0, 0, 0},
        {"wooden crate", [](PhysicObject& o) { o.build_metalcrate_shapes(0, 0); }, 19, 19, 0, 0, 0},
        {"small wooden crate", [](PhysicObject& o) { o.build_metalcrate_shapes(0, 2); }, 19, 19, 0,
         0, 0},
        {"one-fit board", [](PhysicObject& o) { o.build_board_one_fit_shapes(0); }, 2, 2, 0, 0, 0},
        {"quad-fit board", [](PhysicObject& o) { o.build_board_quad_fit_shapes(0); }, 9, 9, 0, 0,
         0},
        {"curved board", [](PhysicObject& o) { o.build_curvedboard_shapes(0); }, 26, 2, 24, 0, 0},
        {"large hover", [](PhysicObject& o) { o.build_hover_shapes(0, 0); }, 13, 4, 0, 4, 5},
        {"small hover", [](PhysicObject& o) { o.build_hover_shapes(0, 1); }, 13, 4, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each build, so a builder that writes nothing fails the ASSERT instead of
        // passing on the previous row's list.
        desc.actor_desc.reset();
        c.build(object);
        ASSERT_TRUE(desc.actor_desc);
        ASSERT_EQ(shapes().size(), c.count);
        std::size_t boxes = 0, capsules = 0, spheres = 0, hulls = 0;
        for (const physics::ShapeDesc& s : shapes()) {
            // Each comparison adds 1 or 0.
            boxes += s.kind == ShapeKind::box;
            capsules += s.kind == ShapeKind::capsule;
            spheres += s.kind == ShapeKind::sphere;
            hulls += s.kind == ShapeKind::convex;
            EXPECT_EQ(s.material, 3);
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(capsules, c.capsules);
        EXPECT_EQ(spheres, c.spheres);
        EXPECT_EQ(hulls, c.hulls);
    }
}

TEST_F(CompoundBuilderTest, CrateFrameHasCoreEdgesAndBracesOnlyWhenWooden) {
    object.build_metalcrate_shapes(0, 3);
    ASSERT_EQ(shapes().size(), 13u);
    EXPECT_TRUE(near(shapes()[0].half_extents, {0.422f, 0.422f, 0.422f}));
    for (std::size_t i = 1; i < 13; ++i) {
        const physics::ShapeDesc& s = shapes()[i];
        // Each edge bar runs along one axis, 0.422 off the centre along the other two.
        const float h[3] = {s.half_extents.x, s.half_extents.y, s.half_extents.z};
        const float t[3] = {s.local.t.x, s.local.t.y, s.local.t.z};
        // The long axis is the largest half-extent; a bar's two short halves are 0.078.
        int long_axis = 0;
        for (int k = 1; k < 3; ++k)
            if (h[k] > h[long_axis]) long_axis = k;
        for (int k = 0; k < 3; ++k) {
            if (k == long_axis) {
                EXPECT_EQ(t[k], 0.0f);
                // The first four bars reach 0.5 = 0.422 + 0.078, the outer corner; the other eight
                // stop at 0.344, which is 0.422 − 0.078, where the cross bars begin.
                EXPECT_NEAR(h[k], i <= 4 ? 0.5f : 0.344f, 1e-5f);
            } else {
                EXPECT_NEAR(std::fabs(t[k]), 0.422f, 1e-5f);
                EXPECT_NEAR(h[k], 0.078f, 1e-6f);
            }
        }
    }
    object.build_metalcrate_shapes(0, 0);
    ASSERT_EQ(shapes().size(), 19u);
    for (std::size_t i = 13; i < 19; ++i) {
        const Vec3 h = shapes()[i].half_extents;
        // A brace is one 0.5 half-length plus two 0.078 halves, 0.656 in all.
        EXPECT_NEAR(h.x + h.y + h.z, 0.5f + 2 * 0.078f, 1e-5f);
        // Turned 45 degrees about the face normal.
        const float* r = shapes()[i].local.r;
        // A turn by θ about one axis has trace 1 + 2cos θ; at 45 degrees that is 1 + √2 ≈ 2.414.
        EXPECT_NEAR(std::fabs(r[0] + r[4] + r[8]), 1.0f + std::sqrt(2.0f), 1e-4f);
    }
    // The small crate's braces lean the other way.
    object.build_metalcrate_shapes(0, 2);
    // Variant 2's core is 0.4 times the big one: 0.422 × 0.4 = 0.1688.
    EXPECT_TRUE(near(shapes()[0].half_extents, {0.1688f, 0.1688f, 0.1688f}));
    EXPECT_LT(shapes()[13].local.r[2], 0.0f);  // Ry(-45)
}

TEST_F(CompoundBuilderTest, UnknownCrateVariantAndMissingDescriptionBuildNothing) {
    // Variant 6 and part 5 both leave actor_desc empty.
    object.build_metalcrate_shapes(0, 6);
    EXPECT_FALSE(desc.actor_desc);
    object.build_swingpole_shapes(5);  // no such part
    EXPECT_FALSE(desc.actor_desc);
    // These last two calls have no expectations; they pass by returning without a crash, first
    // with no physic description and then on an object never initialised.
    setup.physic = nullptr;
    object.build_platform_shapes(0);
    PhysicObjectImpl unbound;
    unbound.build_morph_shapes(0, 0);
}

TEST_F(CompoundBuilderTest, DensityRules) {
    // At density 0 neither the crate nor the hover gets a body.
    desc.density = 0.0f;
    object.build_metalcrate_shapes(0, 4);
    EXPECT_FALSE(desc.actor_desc->body.has_value());
    object.build_hover_shapes(0, 0);
    EXPECT_FALSE(desc.actor_desc->body.has_value());

    desc.density = 2.0f;
    object.build_metalcrate_shapes(0, 4);
    ASSERT_TRUE(desc.actor_desc->body.has_value());
    EXPECT_EQ(desc.actor_desc->density, 2.0f);
    // Member pointers on PhysicObject are called on the PhysicObjectImpl; platform and plank use 5
    // whatever desc.density says.
    for (auto build : {&PhysicObject::build_platform_shapes, &PhysicObject::build_plank_shapes}) {
        (object.*build)(0);
        ASSERT_TRUE(desc.actor_desc->body.has_value());
        EXPECT_EQ(desc.actor_desc->density, 5.0f);
    }
    // Hover variant 1 also uses 5, while the curved board goes back to desc's 2, so density is set
    // fresh on each build.
    object.build_hover_shapes(0, 1);
    EXPECT_EQ(desc.actor_desc->density, 5.0f);
    object.build_curvedboard_shapes(0);
    EXPECT_EQ(desc.actor_desc->density, 2.0f);
}

TEST_F(CompoundBuilderTest, HoverHullsFollowTheVariant) {
    object.build_hover_shapes(0, 1);
    ASSERT_EQ(shapes()[0].kind, ShapeKind::convex);
    EXPECT_TRUE(near(shapes()[0].local.t, {0, 0.737f, 0}));
    // Shapes 9 and 12 hold the same convex pointer, not equal copies.
    EXPECT_EQ(shapes()[9].convex, shapes()[12].convex);  // the four engines share one hull
    object.build_hover_shapes(0, 2);                     // anything but 1 is the large craft
    EXPECT_TRUE(near(shapes()[0].local.t, {0, 1.1f, 0}));
    // The rings start a hair off the +Z axis (the cooked hull may snap that hair away).
    const std::vector<Vec3> ring = ring_points(0.76f, -0.5f);
    // Sixteen points, so index 4 is a quarter turn from index 0.
    ASSERT_EQ(ring.size(), 16u);
    EXPECT_TRUE(near(ring[0], {-0.00014f, -0.5f, 0.76f}, 5e-6f));
    EXPECT_TRUE(near(ring[4], {0.76f, -0.5f, 0.0f}, 1e-3f));
    bool on_hull = false;
    // The 1e-3 tolerance lets the near-axis point match whether or not cooking snapped it.
    for (const Vec3& p : shapes()[0].convex->vertices)
        on_hull = on_hull || near(p, {0.0f, 0.0f, 0.76f}, 1e-3f);
    EXPECT_TRUE(on_hull);
    EXPECT_NEAR(shapes()[5].radius, 0.33f, 1e-6f);
}

TEST_F(CompoundBuilderTest, ArcLaysCapsulesAndBoardsAlongZ) {
    object.build_arc_shapes(0);
    ASSERT_EQ(shapes().size(), 26u);
    EXPECT_EQ(shapes()[1].kind, ShapeKind::box);
    EXPECT_EQ(shapes()[25].kind, ShapeKind::box);
    const physics::ShapeDesc& c0 = shapes()[0];
    EXPECT_EQ(c0.radius, 0.018f);
    EXPECT_EQ(c0.height, 3.0f);
    // A third of a turn taken with 3.1415: sin ≈ 0.876 and cos ≈ −0.482 give roughly x 0.263 and y
    // 0.077.
    const float r0 = 0.33f * 2.0f * 3.1415f;
    EXPECT_TRUE(near(c0.local.t, {0.3f * std::sin(r0), 0.3f * std::cos(r0) - 0.078f + 0.3f, 0}));
    // The capsule's own y axis lies along world Z.
    EXPECT_NEAR(std::fabs(c0.local.axis(1).z), 1.0f, 1e-5f);
    // The board at shape 1 sits 0.011 further along x than capsule 0.
    EXPECT_NEAR(shapes()[1].local.t.x, c0.local.t.x + 0.011f, 1e-5f);
}

TEST_F(CompoundBuilderTest, SecondCallReplacesTheDescription) {
    object.build_swingpole_shapes(0);
    auto first = desc.actor_desc;
    object.build_morph_shapes(0, 0);
    // The builder swaps in a new description rather than appending to the swing pole's list.
    EXPECT_NE(desc.actor_desc, first);
    ASSERT_EQ(shapes().size(), 1u);
    EXPECT_TRUE(near(shapes()[0].local.t, {0.72f, 1.15f, 0}));
}

// Mass sums the boxes, overlaps included; the crate's centre of mass is its centre, the one-fit
// board's lies up towards its post.
TEST_F(CompoundBuilderTest, BodiesTakeMassAndCentreFromTheirShapes) {
    desc.density = 2.0f;
    object.build_metalcrate_shapes(0, 3);
    float volume = 0.0f;
    // Overlapping boxes are counted twice, matching how the body sums its shapes.
    for (const physics::ShapeDesc& s : shapes()) volume += box_volume(s);
    physics::Actor* crate = build_actor(5.0f);
    ASSERT_NE(crate, nullptr);
    // Tolerance is 0.1% of the volume, so it scales with the crate's size.
    EXPECT_NEAR(crate->mass(), 2.0f * volume, 1e-3f * volume);
    EXPECT_TRUE(near(crate->cmass_local_position(), {0, 0, 0}, 1e-4f));

    object.build_platform_shapes(0);
    const float v1 = box_volume(shapes()[0]), v2 = box_volume(shapes()[1]);
    physics::Actor* board = build_actor(10.0f);
    ASSERT_NE(board, nullptr);
    EXPECT_NEAR(board->mass(), 5.0f * (v1 + v2), 1e-3f);
    // The expected height is the volume-weighted mean of the two box heights, 0.265 and 0.52.
    EXPECT_NEAR(board->cmass_local_position().y, (v1 * 0.265f + v2 * 0.52f) / (v1 + v2), 1e-4f);
}

// A crate dropped on a floor comes to rest upright on its face.
TEST_F(CompoundBuilderTest, CrateSettlesUprightOnAFloor) {
    physics::ActorDesc floor;
    physics::ShapeDesc slab;
    slab.kind = ShapeKind::box;
    slab.half_extents = {5, 0.5f, 5};
    floor.shapes.push_back(slab);
    // Centre −0.5 with half-height 0.5 puts the floor's top at y 0.
    floor.pose.t = {0, -0.5f, 0};
    ASSERT_NE(physic.upper_scene->create_actor(floor), nullptr);
    desc.collision_group = 2;  // group 0 does not meet group 0
    desc.density = 2.0f;
    object.build_metalcrate_shapes(0, 3);
    physics::Actor* crate = build_actor(1.0f);
    ASSERT_NE(crate, nullptr);
    // 240 fixed steps give the crate time to fall 1 unit and settle.
    for (int i = 0; i < 240; ++i) physic.upper_scene->simulate(physic_testing::STEP);
    // The crate reaches 0.422 + 0.078 = 0.5 from its centre, so resting on its face puts the
    // centre at 0.5.
    EXPECT_NEAR(crate->global_position().y, 0.5f, 0.02f);
    // The body's y axis still points up, so it has not tipped onto an edge.
    EXPECT_NEAR(crate->global_pose().axis(1).y, 1.0f, 1e-3f);
}

}  // namespace
