// Ropes and sails: the rope's segments and the sail's element grid from their
// fit points, the fit point chains, the rope ends fixed to other objects, and
// the deferred build at level start.

#include <cmath>

#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/level/level.h"
#include "physic/physic_desc.h"
#include "pieces_rig.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Each case gives a distance between the rope's ends and the segment count and length rope_layout
// must answer; the segment length is the distance over the count, as 3.0 / 4 = 0.75 or 1.99 / 4 =
// 0.4975, and no case goes past four segments.
TEST(RopeLayout, SegmentsFromTheDistanceBetweenTheEnds) {
    struct Case {
        float length;
        int count;  // 0: no rope
        float segment;
    };
    // Zero, tiny, NaN, infinite and overflowing distances all give no layout, while 1e6 still
    // gives four segments of 2.5e5.
    const Case cases[] = {{1.0f, 2, 0.5f},    {0.79f, 1, 0.79f},   {3.0f, 4, 0.75f},
                          {2.0f, 4, 0.5f},    {1.99f, 4, 0.4975f}, {0.3f, 1, 0.3f},
                          {0.0f, 0, 0.0f},    {0.005f, 0, 0.0f},   {NAN, 0, 0.0f},
                          {1e6f, 4, 2.5e5f},  {3e38f, 0, 0.0f},  // a square past a float
                          {INFINITY, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto layout = rope_layout(c.length);
        if (c.count == 0) {
            EXPECT_FALSE(layout.has_value());
            continue;
        }
        // A refused length leaves the optional empty, so the layout is only read once it is known
        // to hold a value.
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->count, c.count);
        EXPECT_NEAR(layout->segment_length, c.segment, 1e-5f);
    }
}

// The ends (1,2,3) and (1,2,4) are one apart, so the description gets two segments of 0.5; the
// other fields are the rope's constant values and do not depend on the ends.
TEST(RopeLayout, DescriptionGetsTheRopesFixedValues) {
    PhysicRopeDesc desc;
    ASSERT_TRUE(fill_rope_desc(&desc, v3(1, 2, 3), v3(1, 2, 4)));
    EXPECT_EQ(desc.segment_count, 2);
    EXPECT_FLOAT_EQ(desc.segment_length, 0.5f);
    EXPECT_FLOAT_EQ(desc.segment_radius, 0.05f);
    EXPECT_FLOAT_EQ(desc.density, 50.0f);
    EXPECT_FLOAT_EQ(desc.sleep_linear_velocity, 0.0123f);
    EXPECT_FLOAT_EQ(desc.angular_damping, 0.3f);
    EXPECT_FLOAT_EQ(desc.start_point.z, 3.0f);
    EXPECT_FLOAT_EQ(desc.end_point.z, 4.0f);
    EXPECT_EQ(desc.breakable, 0);
    EXPECT_FLOAT_EQ(desc.break_force, 20.0f);
    EXPECT_FLOAT_EQ(desc.break_torque, 20.0f);
    EXPECT_EQ(desc.create_actor, 1);
    // Filling alone leaves the rope loose, with no start body and no attach flag; holding to an
    // object comes from the level start, as RopeEndsHoldOnlyToObjectsWithABody shows.
    EXPECT_EQ(desc.start_body, nullptr);
    EXPECT_EQ(desc.attach_start, 0);

    // Ends that coincide are refused and the description keeps its default of 20 segments, which
    // is how the later tests tell a refused fill from a filled one.
    PhysicRopeDesc untouched;
    EXPECT_FALSE(fill_rope_desc(&untouched, v3(1, 1, 1), v3(1, 1, 1)));
    EXPECT_EQ(untouched.segment_count, 20);
}

// The corners form a rectangle whose C0–C1 edge sets the width count and whose C1–C2 edge sets the
// height count; the table shows the x extent following the C1–C2 edge (1.3 gives 0.11, 0.3 gives
// 0.05) and the z extent following the C0–C1 edge (2.3 gives 0.105, 0.3 gives 0.05).
TEST(ClothLayout, ElementGridFromTheCorners) {
    struct Case {
        float edge01, edge12;
        int n01, n12;
        float hx, hz;
    };
    const Case cases[] = {
        {2.3f, 1.3f, 10, 5, 0.11f, 0.105f},
        {0.3f, 1.3f, 1, 5, 0.11f, 0.05f},
        {2.3f, 0.3f, 10, 1, 0.05f, 0.105f},
        {0.1f, 0.1f, 1, 1, 0.05f, 0.05f},  // shorter than the insets: the span is 0.1 again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge01);
        // C0 to C1 along x, C1 to C2 along z, in the sail's plane at height 5.
        const Vector3 corners[4] = {v3(0, 5, 0), v3(c.edge01, 5, 0), v3(c.edge01, 5, c.edge12),
                                    v3(0, 5, c.edge12)};
        PhysicClothDesc desc;
        ASSERT_TRUE(fill_cloth_desc(&desc, corners));
        // 2.3 by 1.3 gives a 10 by 5 grid, the 50 parts SailSpansItsFourCorners expects.
        EXPECT_EQ(desc.width, c.n01);
        EXPECT_EQ(desc.height, c.n12);
        EXPECT_NEAR(desc.element_extents.x, c.hx, 1e-5f);
        // All corners lie at height 5, so y is across the sail's plane; that extent is 0.05 in
        // every case.
        EXPECT_FLOAT_EQ(desc.element_extents.y, 0.05f);
        EXPECT_NEAR(desc.element_extents.z, c.hz, 1e-5f);
    }
}

TEST(ClothLayout, DescriptionGetsTheSailsFixedValues) {
    // The fourth corner is off the rectangle (z 1.5 rather than 1), which shows corner_d is taken
    // from corners[3] as given, not derived from the other three.
    const Vector3 corners[4] = {v3(0, 0, 0), v3(1, 0, 0), v3(1, 0, 1), v3(0, 0, 1.5f)};
    PhysicClothDesc desc;
    ASSERT_TRUE(fill_cloth_desc(&desc, corners));
    EXPECT_FLOAT_EQ(desc.density, 2.5f);
    EXPECT_EQ(desc.joint_kind, 2u);
    EXPECT_FLOAT_EQ(desc.corner_d.z, 1.5f);
    EXPECT_EQ(desc.breakable, 0);
    EXPECT_EQ(desc.pins_breakable, 0);
    EXPECT_FLOAT_EQ(desc.break_force, 24.0f);
    EXPECT_FLOAT_EQ(desc.break_torque, 10.0f);
    EXPECT_FLOAT_EQ(desc.border_margin, 0.1f);
    EXPECT_FLOAT_EQ(desc.element_gap, 0.0f);
    EXPECT_FLOAT_EQ(desc.projection_distance, 1.0f);
    EXPECT_FLOAT_EQ(desc.projection_angle, 0.08f);
    EXPECT_EQ(desc.projection, 0);
    // The limits are π/2 as a float.
    EXPECT_FLOAT_EQ(desc.limit, 1.5707964f);
    EXPECT_FLOAT_EQ(desc.twist_limit, 1.5707964f);
    EXPECT_EQ(desc.collide_elements, 0);
    // The five grid flags are compared as one vector, so a failure prints all of them together.
    const int grid[5] = {desc.pin_border, desc.pin_corners_only, desc.link_along_u,
                         desc.link_along_v, desc.link_diagonal};
    EXPECT_EQ(std::vector<int>(grid, grid + 5), (std::vector<int>{1, 1, 0, 1, 1}));
    EXPECT_EQ(desc.joint_spring.enabled, 1);
    EXPECT_FLOAT_EQ(desc.joint_spring.spring, 200.0f);
    EXPECT_FLOAT_EQ(desc.joint_spring.damper, 0.5f);
    EXPECT_FLOAT_EQ(desc.joint_spring.target, 1.0f);
    EXPECT_EQ(desc.swing_spring.enabled, 0);
    EXPECT_FLOAT_EQ(desc.swing_spring.spring, 0.1f);
    EXPECT_EQ(desc.twist_spring.enabled, 0);
    EXPECT_FLOAT_EQ(desc.twist_spring.damper, 0.1f);

    // C0 and C1 coincide, so the C0–C1 edge has no length; the fill is refused and width keeps its
    // default 0.
    const Vector3 folded[4] = {v3(0, 0, 0), v3(0, 0, 0), v3(1, 0, 1), v3(0, 0, 1)};
    PhysicClothDesc untouched;
    EXPECT_FALSE(fill_cloth_desc(&untouched, folded));
    EXPECT_EQ(untouched.width, 0);
}

// Fixture for ropes and sails made through the engine's factory; setups_ holds each set-up and
// descs_ owns each physic description a set-up points at.
class RopeSailTest : public PiecesRig {
protected:
    void SetUp() override {
        PiecesRig::SetUp();
        g_target->start(0);  // the type table, so the engine can build the parts
        // The fit points and the budgets the tests read live on this level.
        g_target->level = new Level();
    }
    Level* level() { return g_target->level; }

    // A rope or sail created as the level loader creates it: through its
    // factory, attached to a set-up of its own at `at`.
    template <class T>
    T* create(const char* type, PhysicActorDesc* desc, Vector3 at) {
        EngineObject* object = nullptr;
        EXPECT_EQ(g_engine->create_actor(type, &object), RESULT_OK);
        // dynamic_cast checks that the factory really made a T for this type name.
        T* actor = dynamic_cast<T*>(object);
        setups_.push_back(std::make_unique<ObjectSetup>());
        ObjectSetup* setup = setups_.back().get();
        setup->type_name = type;
        // The set-up carries only a translation to `at`, which becomes the actor's own position
        // and the first of its fit points.
        matrix4_translation(&setup->transform, at.x, at.y, at.z);
        descs_.emplace_back(desc);
        setup->physic = desc;
        // attach_setup must answer 0 before init(1) runs.
        EXPECT_EQ(actor->attach_setup(setup), 0u);
        actor->init(1);
        return actor;
    }
    Rope* rope(Vector3 at) {
        return create<Rope>("ACTOR_ROPE_SMALL_SMALL", new PhysicRopeDesc(), at);
    }
    ClothSail* sail(Vector3 at) {
        return create<ClothSail>("ACTOR_CLOTH_SAIL", new PhysicClothDesc(), at);
    }
    // These casts hold only for actors made by rope() or sail(), whose set-ups point at a
    // description of that type.
    static PhysicRopeDesc* rope_desc(Actor* a) {
        return static_cast<PhysicRopeDesc*>(a->setup->physic);
    }
    static PhysicClothDesc* cloth_desc(Actor* a) {
        return static_cast<PhysicClothDesc*>(a->setup->physic);
    }

    // A sail with object id `id` over the corners c0, c1, c2 and c0 + (c2 - c1), started;
    // answers what it logged.
    std::string start_sail(std::uint16_t id, Vector3 c0, Vector3 c1, Vector3 c2, ClothSail** out) {
        // c3 = c0 + (c2 - c1) closes a parallelogram: with c0 (0,5,0), c1 (2.3,5,0) and c2
        // (2.3,5,1.3), c3 is (0,5,1.3).
        const Vector3 c3 = vector3_add(c0, vector3_sub(c2, c1));
        // The chain links first, first+1, first+2 and ends with next id 0; ids start at 100 and
        // advance by three per sail, so no two sails share a chain.
        const std::uint32_t first = next_fitpoint_;
        level()->add_cloth_fitpoint(first, first + 1, 0, c1.x, c1.y, c1.z);
        level()->add_cloth_fitpoint(first + 1, first + 2, 0, c2.x, c2.y, c2.z);
        level()->add_cloth_fitpoint(first + 2, 0, 0, c3.x, c3.y, c3.z);
        next_fitpoint_ += 3;
        ClothSail* s = sail(c0);
        s->setup->object_id = id;
        // The sail's own position c0 is its first corner, and next_fitpoint_id links it to c1.
        set_property(s, "next_fitpoint_id", "integer", std::to_string(first));
        ::testing::internal::CaptureStderr();
        s->on_message(MSG_LEVEL_START, 0);
        *out = s;
        return ::testing::internal::GetCapturedStderr();
    }
    // The same for a rope between e1 and e2.
    std::string start_rope(std::uint16_t id, Vector3 e1, Vector3 e2, Rope** out) {
        // One fit point at e2 whose next id is 0; the rope's own position e1 is the other end.
        const std::uint32_t point = next_fitpoint_++;
        level()->add_rope_fitpoint(point, 0, 0, e2.x, e2.y, e2.z);
        Rope* r = rope(e1);
        r->setup->object_id = id;
        set_property(r, "next_fitpoint_id", "integer", std::to_string(point));
        ::testing::internal::CaptureStderr();
        r->on_message(MSG_LEVEL_START, 0);
        *out = r;
        return ::testing::internal::GetCapturedStderr();
    }

    // Owns the descriptions handed to create, which the set-ups keep only as plain pointers.
    std::vector<std::unique_ptr<PhysicActorDesc>> descs_;
    // Next free id for the helpers' fit point chains.
    std::uint32_t next_fitpoint_ = 100;
};

// Fit point 3 at (0,2,1) is one from the rope's position (0,2,0), so the build gives two segments
// of 0.5.
TEST_F(RopeSailTest, RopeWaitsForTheLevelStartThenBuildsBetweenItsFitPoints) {
    level()->add_rope_fitpoint(3, 0, 0, 0, 2, 1);
    Rope* r = rope(v3(0, 2, 0));
    set_property(r, "next_fitpoint_id", "integer", "3");
    // Before the level start the description is attached, but the engine has built no parts and
    // set no owner.
    EXPECT_EQ(r->setup->physic, rope_desc(r));
    EXPECT_EQ(r->parts->owner, nullptr);
    EXPECT_EQ(r->parts->part_count, 0u);
    ASSERT_NE(r->query_hit, nullptr);

    // Activation alone builds nothing; only the level start does.
    EXPECT_EQ(r->on_message(MSG_ACTIVATE, 0), RESULT_OK);
    EXPECT_EQ(r->parts->part_count, 0u);
    EXPECT_EQ(r->on_message(MSG_LEVEL_START, 0), RESULT_OK);

    // Two fit points: the rope's own, linking to id 3, then fit point 3 itself.
    ASSERT_EQ(r->fitpoints.size(), 2u);
    EXPECT_EQ(r->fitpoints[0].next_fitpoint_id, 3u);
    EXPECT_FLOAT_EQ(r->fitpoints[1].pos.z, 1.0f);
    EXPECT_EQ(rope_desc(r)->segment_count, 2);
    EXPECT_FLOAT_EQ(rope_desc(r)->segment_length, 0.5f);
    EXPECT_FLOAT_EQ(rope_desc(r)->start_point.y, 2.0f);
    EXPECT_FLOAT_EQ(rope_desc(r)->end_point.z, 1.0f);
    // The engine built the parts from the filled description: one per segment.
    EXPECT_EQ(r->parts->owner, r);
    EXPECT_EQ(r->parts->part_count, 2u);
    // Placed at the rope's own position until physics writes the segments back.
    EXPECT_FLOAT_EQ(r->parts->world_transforms[1].m[13], 2.0f);
    EXPECT_FLOAT_EQ(r->parts->initial_transforms[0].m[13], 2.0f);

    // A second start builds nothing more.
    r->on_message(MSG_LEVEL_START, 0);
    EXPECT_EQ(r->fitpoints.size(), 2u);
}

TEST_F(RopeSailTest, RopeEndsHoldOnlyToObjectsWithABody) {
    // The post is object 7 with one body at (5,0,0); the three fit points all sit at (5,2,0) but
    // name object 7, a missing object 9 and no object.
    EngineObject* post = piece(new Actor(), {95}, {v3(5, 0, 0)});
    static_cast<Actor*>(post)->setup->object_id = 7;
    level()->add_rope_fitpoint(1, 0, 7, 5, 2, 0);
    level()->add_rope_fitpoint(2, 0, 9, 5, 2, 0);  // no object 9
    level()->add_rope_fitpoint(4, 0, 0, 5, 2, 0);

    Rope* held = rope(v3(0, 2, 0));
    set_property(held, "next_fitpoint_id", "integer", "1");
    // attached_to_id holds the start to object 7 and fit point 1 holds the end to it, so both ends
    // take the post's body 0; the ends are 5 apart, giving four segments of 1.25.
    set_property(held, "attached_to_id", "integer", "7");
    held->on_message(MSG_LEVEL_START, 0);
    PhysicRopeDesc* d = rope_desc(held);
    EXPECT_EQ(d->start_body, post->parts->physic->get_body(0));
    EXPECT_EQ(d->end_body, post->parts->physic->get_body(0));
    EXPECT_EQ(d->attach_start, 1);
    EXPECT_EQ(d->attach_end, 1);
    EXPECT_EQ(d->segment_count, 4);
    EXPECT_FLOAT_EQ(d->segment_length, 1.25f);

    // For a missing object and for id 0 the rope is still built with four parts, only loose at
    // both ends, since no attached_to_id is set either.
    for (std::uint32_t id : {2u, 4u}) {
        Rope* loose = rope(v3(0, 2, 0));
        set_property(loose, "next_fitpoint_id", "integer", std::to_string(id));
        loose->on_message(MSG_LEVEL_START, 0);
        EXPECT_EQ(rope_desc(loose)->end_body, nullptr);
        EXPECT_EQ(rope_desc(loose)->attach_end, 0);
        EXPECT_EQ(rope_desc(loose)->start_body, nullptr);
        EXPECT_EQ(loose->parts->part_count, 4u);
    }
}

// The lone rope keeps just its own point; the next one's second point coincides with its first, so
// the length is 0 and the fill is refused.
TEST_F(RopeSailTest, RopeWithoutASecondPointOrLengthIsNotBuilt) {
    Rope* lone = rope(v3(0, 2, 0));  // no "next_fitpoint_id" at all
    lone->on_message(MSG_LEVEL_START, 0);
    EXPECT_EQ(lone->fitpoints.size(), 1u);
    EXPECT_EQ(lone->parts->part_count, 0u);
    EXPECT_EQ(lone->parts->owner, nullptr);

    level()->add_rope_fitpoint(5, 0, 0, 0, 2, 0);
    Rope* point = rope(v3(0, 2, 0));
    set_property(point, "next_fitpoint_id", "integer", "5");
    point->on_message(MSG_LEVEL_START, 0);
    EXPECT_EQ(point->fitpoints.size(), 2u);
    EXPECT_EQ(point->parts->part_count, 0u);
    EXPECT_EQ(rope_desc(point)->segment_count, 20);  // untouched

    // An id the level lacks ends the chain with a point at the origin.
    Rope* missing = rope(v3(0, 2, 0));
    set_property(missing, "next_fitpoint_id", "integer", "42");
    missing->on_message(MSG_LEVEL_START, 0);
    ASSERT_EQ(missing->fitpoints.size(), 2u);
    EXPECT_FLOAT_EQ(missing->fitpoints[1].pos.y, 0.0f);
    // The origin is 2 from (0,2,0), so the rope gets four segments of 0.5.
    EXPECT_EQ(rope_desc(missing)->segment_count, 4);
    EXPECT_FLOAT_EQ(rope_desc(missing)->segment_length, 0.5f);
}

// Chain 1, 2, 3 with the sail's own position makes four corners 2.3 by 1.3 at height 5, a 10 by 5
// grid of 50 parts.
TEST_F(RopeSailTest, SailSpansItsFourCorners) {
    level()->add_cloth_fitpoint(1, 2, 0, 2.3f, 5, 0);
    level()->add_cloth_fitpoint(2, 3, 0, 2.3f, 5, 1.3f);
    level()->add_cloth_fitpoint(3, 0, 0, 0, 5, 1.3f);
    level()->add_rope_fitpoint(1, 0, 0, 9, 9, 9);  // the rope chains are another id space
    ClothSail* s = sail(v3(0, 5, 0));
    set_property(s, "next_fitpoint_id", "integer", "1");
    EXPECT_EQ(s->parts->part_count, 0u);
    s->on_message(MSG_LEVEL_START, 0);
    ASSERT_EQ(s->fitpoints.size(), 4u);
    PhysicClothDesc* d = cloth_desc(s);
    EXPECT_EQ(d->width, 10);
    EXPECT_EQ(d->height, 5);
    EXPECT_NEAR(d->element_extents.x, 0.11f, 1e-5f);
    EXPECT_NEAR(d->element_extents.z, 0.105f, 1e-5f);
    EXPECT_FLOAT_EQ(d->corner_b.x, 2.3f);
    EXPECT_FLOAT_EQ(d->corner_d.z, 1.3f);
    EXPECT_EQ(s->parts->owner, s);
    EXPECT_EQ(s->parts->part_count, 50u);

    // Starting at 2 skips a corner, so the chain has three points and nothing is built.
    ClothSail* short_chain = sail(v3(0, 5, 0));
    set_property(short_chain, "next_fitpoint_id", "integer", "2");
    short_chain->on_message(MSG_LEVEL_START, 0);
    EXPECT_EQ(short_chain->fitpoints.size(), 3u);
    EXPECT_EQ(short_chain->parts->part_count, 0u);
    EXPECT_EQ(cloth_desc(short_chain)->width, 0);
}

// Sails whose corners ask for more elements than a sail may have, or that lie out of reach, are
// refused by name; the sails after them are built.
TEST_F(RopeSailTest, SailsPastTheirBudgetAreRefusedAndTheLevelPlaysOn) {
    // huge makes an edge from -huge to huge, 6e38, overflow a float.
    const float huge = 3e38f;
    struct Case {
        const char* name;
        Vector3 c0, c1, c2;
        unsigned parts;       // 0: refused
        const char* message;  // what the refusal says
    };
    // "just within" is 10 by 12, exactly the 120 elements a sail may have; widening its first edge
    // from 2.3 to 2.5 gives 11 by 12 and is refused.
    const Case cases[] = {
        {"ordinary", v3(0, 5, 0), v3(2.3f, 5, 0), v3(2.3f, 5, 1.3f), 50, nullptr},
        {"just within", v3(0, 5, 0), v3(2.3f, 5, 0), v3(2.3f, 5, 2.7f), 10 * 12, nullptr},
        {"one row over", v3(0, 5, 0), v3(2.5f, 5, 0), v3(2.5f, 5, 2.7f), 0,
         "needs 11 by 12 elements, more than the 120 a sail may have; not built"},
        {"60 apart", v3(0, 5, 0), v3(60, 5, 0), v3(60, 5, 60), 0, "more than the 120"},
        {"10000 apart", v3(0, 5, 0), v3(10000, 5, 0), v3(10000, 5, 10000), 0, "more than the 120"},
        {"NaN corner", v3(NAN, 5, 0), v3(2, 5, 0), v3(2, 5, 1), 0, "out of reach"},
        {"infinite corner", v3(0, 5, 0), v3(INFINITY, 5, 0), v3(2, 5, 1), 0, "out of reach"},
        {"edge past a float", v3(-huge, 5, 0), v3(huge, 5, 0), v3(huge, 5, 1), 0, "out of reach"},
        {"ordinary after them", v3(0, 5, 0), v3(2.3f, 5, 0), v3(2.3f, 5, 1.3f), 50, nullptr},
    };
    // Each case gets its own object id, which the refusal must name.
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level()->budget.reported.clear();  // each refusal as the level's first
        ClothSail* s = nullptr;
        const std::string log = start_sail(id, c.c0, c.c1, c.c2, &s);
        EXPECT_EQ(s->parts->part_count, c.parts);
        if (c.message == nullptr) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("sail " + std::to_string(id) + " (ACTOR_CLOTH_SAIL) "),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
            EXPECT_EQ(cloth_desc(s)->width, 0);  // the description untouched
        }
        ++id;
    }
    // Only the three built sails count: 50 + 120 + 50 = 220.
    EXPECT_EQ(level()->budget.sail_elements, 50u + 10 * 12 + 50);

    // The level's sails together: a sail that does not fit what is left is refused, a smaller
    // one that does is built.
    level()->budget.sail_elements = LEVEL_SAIL_ELEMENT_MAX - 1;
    level()->budget.reported.clear();
    ClothSail* s = nullptr;
    std::string log = start_sail(40, v3(0, 5, 0), v3(2.3f, 5, 0), v3(2.3f, 5, 1.3f), &s);
    EXPECT_EQ(s->parts->part_count, 0u);
    EXPECT_NE(log.find("sail 40 (ACTOR_CLOTH_SAIL) needs 50 elements, but only 1 of the "
                       "level's 480 are left; not built"),
              std::string::npos)
        << log;
    log = start_sail(41, v3(0, 5, 0), v3(0.3f, 5, 0), v3(0.3f, 5, 0.3f), &s);
    EXPECT_EQ(s->parts->part_count, 1u);
    EXPECT_EQ(level()->budget.sail_elements, LEVEL_SAIL_ELEMENT_MAX);

    // Thousands of refused sails are one error, not an error box each.
    level()->budget.reported.clear();
    log = start_sail(42, v3(0, 5, 0), v3(60, 5, 0), v3(60, 5, 60), &s);
    EXPECT_NE(log.find("sail 42 (ACTOR_CLOTH_SAIL)"), std::string::npos) << log;
    EXPECT_NE(log.find("later ones like it in this level are not shown"), std::string::npos);
    // After the first refusal is reported with a note that later ones are hidden, an identical
    // second refusal prints nothing at all.
    EXPECT_EQ(start_sail(43, v3(0, 5, 0), v3(60, 5, 0), v3(60, 5, 60), &s), "");
    EXPECT_EQ(s->parts->part_count, 0u);
}

// Ropes keep at most four segments however long; ends out of reach and ropes past the level's
// segments are refused by name.
TEST_F(RopeSailTest, RopesPastTheirBudgetAreRefusedAndTheLevelPlaysOn) {
    // huge puts either the difference of two ends or the square of one past a float.
    const float huge = 3e38f;
    struct Case {
        const char* name;
        Vector3 e1, e2;
        unsigned parts;
        const char* message;
    };
    // Only the two ordinary ropes (two segments each) and the far one (held to four) are built.
    const Case cases[] = {
        {"ordinary", v3(0, 2, 0), v3(0, 2, 1), 2, nullptr},
        {"far apart", v3(0, 2, 0), v3(1000, 2, 0), 4, nullptr},
        {"NaN end", v3(0, 2, 0), v3(NAN, 2, 0), 0, "out of reach"},
        {"infinite end", v3(0, 2, 0), v3(0, -INFINITY, 0), 0, "out of reach"},
        {"length past a float", v3(-huge, 2, 0), v3(huge, 2, 0), 0, "out of reach"},
        {"square past a float", v3(0, 2, 0), v3(0, 2, huge), 0, "out of reach"},
        {"ordinary after them", v3(0, 2, 0), v3(0, 2, 1), 2, nullptr},
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level()->budget.reported.clear();  // each refusal as the level's first
        Rope* r = nullptr;
        const std::string log = start_rope(id, c.e1, c.e2, &r);
        EXPECT_EQ(r->parts->part_count, c.parts);
        if (c.message == nullptr) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find("rope " + std::to_string(id) + " (ACTOR_ROPE_SMALL_SMALL) "),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
            EXPECT_EQ(rope_desc(r)->segment_count, 20);  // untouched
        }
        ++id;
    }
    // 2 + 4 + 2 = 8 segments used by the built ropes.
    EXPECT_EQ(level()->budget.rope_segments, 8u);

    // With 509 of 512 used, a rope 3 long needs four segments and is refused; one 1 long needs two
    // and fits, leaving 511 used.
    level()->budget.rope_segments = LEVEL_ROPE_SEGMENT_MAX - 3;
    level()->budget.reported.clear();
    Rope* r = nullptr;
    std::string log = start_rope(40, v3(0, 2, 0), v3(0, 2, 3), &r);
    EXPECT_EQ(r->parts->part_count, 0u);
    EXPECT_NE(log.find("rope 40 (ACTOR_ROPE_SMALL_SMALL) needs 4 segments, but only 3 of the "
                       "level's 512 are left; not built"),
              std::string::npos)
        << log;
    start_rope(41, v3(0, 2, 0), v3(0, 2, 1), &r);
    EXPECT_EQ(r->parts->part_count, 2u);
    EXPECT_EQ(level()->budget.rope_segments, LEVEL_ROPE_SEGMENT_MAX - 1);
}

// The list holds the unbuilt rope and a plain actor, with a null slot past count; updates before
// and after the level start must leave the rope unbuilt and visible.
TEST_F(RopeSailTest, EngineUpdatesAnUnbuiltRopeWithoutHarm) {
    Rope* r = rope(v3(0, 2, 0));  // never gets its second point
    owned_.emplace_back(new Actor());
    list_.objects.clear();
    list_.objects = {r, owned_.back().get(), nullptr};
    list_.count = list_.capacity = 2;
    g_core->set_object_list(&list_);
    g_engine->first_update_done = true;
    g_engine->update(0.05f);
    r->on_message(MSG_LEVEL_START, 0);
    g_engine->update(0.05f);
    EXPECT_EQ(r->parts->part_count, 0u);
    EXPECT_TRUE(r->is_visible());
}

TEST_F(RopeSailTest, ChainsThatLoopAreCut) {
    // Cloth 1 links to 2 and back to 1, and rope 8 names itself; each chain stops at the point it
    // would revisit, after two points and one.
    level()->add_cloth_fitpoint(1, 2, 0, 1, 0, 0);
    level()->add_cloth_fitpoint(2, 1, 0, 1, 0, 1);
    std::vector<FitPoint> points;
    follow_fitpoints(FitPointChain::CLOTH, 1, &points);
    EXPECT_EQ(points.size(), 2u);
    level()->add_rope_fitpoint(8, 8, 0, 1, 0, 0);
    points.clear();
    follow_fitpoints(FitPointChain::ROPE, 8, &points);
    EXPECT_EQ(points.size(), 1u);
}

}  // namespace
}  // namespace actors_test
