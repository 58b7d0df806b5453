// The level pieces' set-ups and placements as level 5 holds them, read by the
// real level loader onto the real physics module: each object gets its class
// and parts, the crates their compound shapes, and the rope and the sail are
// built from the level's fit points when the level starts.

#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/actors/structural_actors.h"
#include "level5_rig.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/resource_factory.h"

namespace actors_test {
namespace {

class Level5PiecesTest : public Level5Rig {
protected:
    void before_load() override {
        g_physic = &physic_;
        physic_.init(nullptr);
        g_engine->physic_factory = physic_.get_resource_factory();
    }
    void TearDown() override {
        unload();
        g_engine->physic_factory = nullptr;
        g_physic = nullptr;
        Level5Rig::TearDown();
    }

    PhysicInterface physic_;
};

TEST_F(Level5PiecesTest, PiecesGetTheirClassesPartsAndShapes) {
    auto* balance = object<Balance>(50);
    ASSERT_NE(balance, nullptr);
    ASSERT_EQ(balance->parts->part_count, 2u);
    EXPECT_EQ(balance->get_type(1), 30u);
    EXPECT_FLOAT_EQ(balance->part_position(1).y, 2.61f);
    EXPECT_EQ(balance->parts->get_setup(1)->physic->is_static, 0);

    auto* swing = object<SwingBoard>(51);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->get_type(1), 125u);
    EXPECT_FLOAT_EQ(swing->part_position(1).y, 2.3f);  // the ball's height

    // The crates' compound shapes were made while their bodies were built.
    auto* wood = object<WoodCrate>(60);
    auto* metal = object<MetalCrate>(61);
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(metal, nullptr);
    EXPECT_TRUE(wood->setup->physic->actor_desc != nullptr);
    EXPECT_TRUE(metal->setup->physic->actor_desc != nullptr);
    EXPECT_EQ(metal->setup->physic->is_magnetic, 1);
    EXPECT_EQ(wood->setup->physic->is_static, 0);
    EXPECT_NE(object<Barrel>(62), nullptr);
    EXPECT_NE(object<Post>(52), nullptr);
}

TEST_F(Level5PiecesTest, RopeAndSailAreBuiltAtTheLevelStart) {
    Rope* rope = object<Rope>(54);
    ClothSail* sail = object<ClothSail>(56);
    ASSERT_NE(rope, nullptr);
    ASSERT_NE(sail, nullptr);
    EXPECT_EQ(rope->parts->part_count, 0u);
    EXPECT_EQ(sail->parts->part_count, 0u);
    start();

    ASSERT_EQ(rope->fitpoints.size(), 2u);
    auto* rope_desc = dynamic_cast<PhysicRopeDesc*>(rope->setup->physic);
    ASSERT_NE(rope_desc, nullptr);
    EXPECT_EQ(rope_desc->segment_count, 4);
    EXPECT_FLOAT_EQ(rope_desc->segment_length, 0.5f);
    EXPECT_EQ(rope_desc->start_body, object<Post>(52)->parts->physic->get_body(0));
    EXPECT_EQ(rope_desc->end_body, object<Post>(53)->parts->physic->get_body(0));
    EXPECT_EQ(rope->parts->part_count, 4u);
    PhysicBody* rope_body = rope->parts->physic->get_body(0);
    ASSERT_NE(rope_body, nullptr);
    EXPECT_EQ(rope_body->segment_count(), 4u);

    ASSERT_EQ(sail->fitpoints.size(), 4u);
    auto* cloth_desc = dynamic_cast<PhysicClothDesc*>(sail->setup->physic);
    ASSERT_NE(cloth_desc, nullptr);
    EXPECT_EQ(cloth_desc->width, 9);
    EXPECT_EQ(cloth_desc->height, 6);
    EXPECT_EQ(sail->parts->part_count, 54u);
    auto* cloth = dynamic_cast<PhysicClothBody*>(sail->parts->physic->get_body(0));
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->elements.size(), 54u);

    // Every rope and sail of the level fits the budgets.
    std::uint32_t segments = 0, elements = 0;
    for (EngineObject* o : level_->get_object_list()->objects) {
        if (auto* r = dynamic_cast<Rope*>(o)) {
            EXPECT_GT(r->parts->part_count, 0u) << "rope " << r->get_object_id();
            segments += r->parts->part_count;
        }
        if (auto* s = dynamic_cast<ClothSail*>(o)) {
            EXPECT_GT(s->parts->part_count, 0u) << "sail " << s->get_object_id();
            elements += s->parts->part_count;
        }
    }
    EXPECT_EQ(level_->budget.rope_segments, segments);
    EXPECT_EQ(level_->budget.sail_elements, elements);
}

}  // namespace
}  // namespace actors_test
