// Ropes, balance boards and swing boards on the real physics module, stepped
// as the game steps it: a frame clears the forces, updates the objects and
// runs four substeps.

#include <cmath>
#include <memory>

#include "backend/physics/actor.h"
#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/level/level.h"
#include "physic/physic_desc.h"
#include "real_physics_rig.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// Objects here build real bodies, so the engine's factory points at this fixture's physics, and a
// fresh level is made to hold the fitpoints.
class PiecesPhysicsTest : public RealPhysicsRig {
protected:
    void SetUp() override {
        RealPhysicsRig::SetUp();
        g_engine->physic_factory = physic_.get_resource_factory();
        g_target->start(0);
        g_target->level = new Level();
        add_distant_ball();
    }
    void TearDown() override {
        // Cleared before the base tear-down, so nothing is left pointing at this fixture's physics
        // once it is gone.
        g_engine->physic_factory = nullptr;
        RealPhysicsRig::TearDown();
    }

    // A rope as the level loader makes one, placed at `at`, chained to `next`.
    Rope* rope(Vector3 at, std::uint32_t next, std::uint32_t attached_to = 0) {
        // The set-up and its description are kept in fixture vectors so they outlive the rope, and
        // owned_ takes the rope itself. The rope reads its fitpoints at level start, so the
        // properties must be set before that message.
        auto* r = new Rope();
        setups_.push_back(std::make_unique<ObjectSetup>());
        ObjectSetup* setup = setups_.back().get();
        setup->type_name = "ACTOR_ROPE_MEDIUM_MEDIUM";
        matrix4_translation(&setup->transform, at.x, at.y, at.z);
        descs_.push_back(std::make_unique<PhysicRopeDesc>());
        setup->physic = descs_.back().get();
        r->attach_setup(setup);
        set_property(r, "next_fitpoint_id", "integer", std::to_string(next));
        if (attached_to != 0)
            set_property(r, "attached_to_id", "integer", std::to_string(attached_to));
        owned_.emplace_back(r);
        list();
        return r;
    }

    // Walks body 0, then segment i, then that segment's primary actor, and returns null as soon as
    // any step is missing, so ASSERT_NE can catch each case.
    static physics::Actor* segment(Rope* r, std::uint32_t i) {
        PhysicBody* body = r->parts->physic->get_body(0);
        PhysicBody* s = body != nullptr ? body->segment(i) : nullptr;
        return s != nullptr ? s->primary_actor : nullptr;
    }
};

// Fitpoint 1 at (3, 3, 0) and the rope at (0, 3, 0) give a 3-unit span that becomes four parts.
// Forty frames at 0.05 s is two seconds of settling.
TEST_F(PiecesPhysicsTest, RopeBetweenTwoFitPointsHangsInFourSegments) {
    g_target->level->add_rope_fitpoint(1, 0, 0, 3.0f, 3.0f, 0.0f);
    Rope* r = rope(v3(0, 3.0f, 0), 1);
    r->on_message(MSG_LEVEL_START, 0);
    ASSERT_EQ(r->parts->part_count, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) ASSERT_NE(segment(r, i), nullptr) << i;
    for (int i = 0; i < 40; ++i) frame();
    // Held at both ends, it sags in the middle, and comes to rest.
    float middle = 10.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const physics::Vec3 p = segment(r, i)->global_position();
        EXPECT_LT(p.y, 3.0f) << i;
        EXPECT_GT(p.y, 2.0f) << i;
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 3.0f);
        // Starts at 10, above any segment, and keeps the lower of segments 1 and 2, which must end
        // up below segment 0.
        if (i == 1 || i == 2) middle = std::min(middle, p.y);
        const physics::Vec3 v = segment(r, i)->linear_velocity();
        EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.2f) << i;
    }
    EXPECT_LT(middle, segment(r, 0)->global_position().y);
    // The parts follow the segments.
    EXPECT_NEAR(r->parts->world_transforms[2].m[12], segment(r, 2)->global_position().x, 1e-3f);
}

TEST_F(PiecesPhysicsTest, SailHangsFromItsFourCorners) {
    // Three fitpoints chain 1 to 2, 2 to 3 and 3 to 0, and with the sail's own position at (0, 4,
    // 0) they form a 1.3-unit square at height 4.
    g_target->level->add_cloth_fitpoint(1, 2, 0, 1.3f, 4.0f, 0.0f);
    g_target->level->add_cloth_fitpoint(2, 3, 0, 1.3f, 4.0f, 1.3f);
    g_target->level->add_cloth_fitpoint(3, 0, 0, 0.0f, 4.0f, 1.3f);
    auto* sail = new ClothSail();
    setups_.push_back(std::make_unique<ObjectSetup>());
    ObjectSetup* setup = setups_.back().get();
    setup->type_name = "ACTOR_CLOTH_SAIL";
    matrix4_translation(&setup->transform, 0.0f, 4.0f, 0.0f);
    descs_.push_back(std::make_unique<PhysicClothDesc>());
    setup->physic = descs_.back().get();
    sail->attach_setup(setup);
    set_property(sail, "next_fitpoint_id", "integer", "1");
    owned_.emplace_back(sail);
    list();
    sail->on_message(MSG_LEVEL_START, 0);
    // 25 parts in a five by five grid, so element 12 is the centre.
    ASSERT_EQ(sail->parts->part_count, 25u);
    auto* cloth = dynamic_cast<PhysicClothBody*>(sail->parts->physic->get_body(0));
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->elements.size(), 25u);
    for (int i = 0; i < 40; ++i) frame();
    // Pinned at the corners, the middle sags a little and nothing falls away.
    const physics::Vec3 middle = cloth->elements[12]->primary_actor->global_position();
    EXPECT_LT(middle.y, 4.0f);
    EXPECT_GT(middle.y, 3.0f);
    for (std::uint32_t i = 0; i < 25; ++i) {
        const physics::Vec3 p = cloth->elements[i]->primary_actor->global_position();
        EXPECT_GT(p.y, 3.0f) << i;
        // 0.65 ± 0.7 keeps every element over the square, with a small margin past its edges.
        EXPECT_NEAR(p.x, 0.65f, 0.7f) << i;
        EXPECT_NEAR(p.z, 0.65f, 0.7f) << i;
    }
    EXPECT_NEAR(sail->parts->world_transforms[12].m[13], middle.y, 1e-3f);
}

TEST_F(PiecesPhysicsTest, SwingBoardTurnsInPlaceAboutTheVertical) {
    // A static stand (density 0) with the board half a unit above it. init(1) mounts the board,
    // and the block then hits it 0.8 units from the middle.
    auto* swing = make(new SwingBoard(), {{126, v3(0, 2.0f, 0), v3(0.05f, 0.4f, 0.05f), 0.0f},
                                          {125, v3(0, 2.5f, 0), v3(1.0f, 0.05f, 0.2f), 5.0f}});
    swing->init(1);
    // A ball-like block thrown at one end of the board.
    auto* block = make(new Actor(),
                       {{79, v3(0.8f, 2.6f, -1.0f), v3(0.1f, 0.1f, 0.1f), 50.0f, false, true, 7}});
    const Vector3 throw_at{0.0f, 0.0f, 5.0f};
    block->parts->physic->set_linear_velocity(&throw_at, 0);
    for (int i = 0; i < 20; ++i) frame();
    const Vector3 at = swing->part_position(1);
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.y, 2.5f, 0.01f);
    EXPECT_NEAR(at.z, 0.0f, 0.01f);
    // The board's local y axis still points up, and its x axis has gained a z part: it turned
    // about the vertical without moving off its centre.
    EXPECT_NEAR(swing->part_axis(1, 1).y, 1.0f, 0.01f);    // still level
    EXPECT_GT(std::fabs(swing->part_axis(1, 0).z), 0.1f);  // but turned
}

TEST_F(PiecesPhysicsTest, BalanceBoardTipsAboutItsPivotAndCreaks) {
    FakeBuffer* creak = add_sound("WOOD_CREAK");
    auto* balance = make(new Balance(), {{32, v3(0, 1.5f, 0), v3(0.1f, 0.5f, 0.1f), 0.0f},
                                         {30, v3(0, 2.1f, 0), v3(0.15f, 0.03f, 1.0f), 5.0f}});
    balance->init(1);
    // Tracks the lowest y of the board's z axis over 20 frames, starting above any unit vector's
    // y.
    float lowest = 1.0f;
    for (int i = 0; i < 20; ++i) {
        frame();
        lowest = std::min(lowest, balance->part_axis(1, 2).y);
    }
    // The heavier +z end goes down; the pivot stays.
    EXPECT_LT(lowest, -0.3f);
    const Vector3 at = balance->part_position(1);
    EXPECT_NEAR(at.y, 2.1f, 0.02f);
    EXPECT_NEAR(at.z, 0.0f, 0.02f);
    // The x axis stays along world x, so the board turned only about x, the hinge axis.
    EXPECT_NEAR(balance->part_axis(1, 0).x, 1.0f, 0.01f);  // turned only about x
    EXPECT_GE(creak->plays, 1);
}

}  // namespace
}  // namespace actors_test
