// The level pieces' set-ups and placements as level 5 holds them, read by the
// real level loader onto the real physics module: each object gets its class
// and parts, the crates their compound shapes, and the rope and the sail are
// built from the level's fit points when the level starts.

#include <filesystem>
#include <fstream>

#include "game/actors/balance.h"
#include "game/actors/cloth_sail.h"
#include "game/actors/rope.h"
#include "game/actors/shaped_pieces.h"
#include "game/actors/structural_actors.h"
#include "game/level/level.h"
#include "machine_rig.h"
#include "physic/physic_desc.h"
#include "physic/physic_interface.h"
#include "physic/resource_factory.h"
#include "scene/engine_interface.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// The pieces' part of the level configuration.
constexpr const char* CONFIG = R"(<level_config>
  <physic_material str_id="WOOD_BOARD_STATIC" is_static="true" density="0" restitution="0.3"
                   static_friction="0.6" dynamic_friction="0.5"/>
  <physic_material str_id="WOOD_BOARD" is_static="false" density="5" restitution="0.3"
                   static_friction="0.6" dynamic_friction="0.5"/>
  <physic_material str_id="WOOD_CRATE" is_static="false" density="4" restitution="0.2"
                   static_friction="0.6" dynamic_friction="0.5"/>
  <physic_material str_id="METAL_CRATE" is_static="false" is_magnetic="true" density="10"
                   restitution="0.1" static_friction="0.6" dynamic_friction="0.4"/>
  <physic_material str_id="ROPE" is_static="false" density="50" restitution="0.0"
                   static_friction="0.8" dynamic_friction="0.6"/>
  <physic_material str_id="CLOTH" is_static="false" density="2.5" restitution="0.0"
                   static_friction="0.8" dynamic_friction="0.6"/>
  <actor_setup str_id="ACTOR_POST">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_BOARD_STATIC"/>
    <render><material type="PLANKWOOD" diffuse_map="post.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_BALANCE_STAND">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="WOOD_BOARD_STATIC"/>
    <render><material type="PLANKWOOD" diffuse_map="plankwood.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_BALANCE_MEDIUM">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_BOARD"/>
    <render><material type="PLANKWOOD" diffuse_map="plankwood.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_SWINGBOARD_STAND">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="WOOD_BOARD_STATIC"/>
    <render><material type="PLANKWOOD" diffuse_map="post.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_SWINGBOARD">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_BOARD"/>
    <render>
      <material type="PLANKWOOD" diffuse_map="plankwood.dds"/>
      <material type="RAILMETAL" diffuse_map="railmetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_WOODCRATE_MEDIUM">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_CUSTOM"
            collision_group_id="0" material="WOOD_CRATE"/>
    <render><material type="CRATEWOOD" diffuse_map="cratewood.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_METALCRATE_SMALL">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_CUSTOM"
            collision_group_id="0" material="METAL_CRATE"/>
    <render><material type="DULLMETAL" diffuse_map="dullmetal.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_BARREL_MEDIUM">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_BOARD"/>
    <render>
      <material type="PLANKWOOD" diffuse_map="plankwood.dds"/>
      <material type="RUSTYMETAL" diffuse_map="rustymetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_ROPE_MEDIUM_MEDIUM">
    <physic physic_actor_type="PHYSIC_ACTOR_ROPE" collision_object="COLLISION_NONE"
            collision_group_id="0" material="ROPE"/>
    <render><material type="ROPE" diffuse_map="rope.dds"/></render>
    <properties>
      <param name="attached_to_id" type="integer" default="0"/>
      <param name="next_fitpoint_id" type="integer" default="0"/>
    </properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_CLOTH_SAIL">
    <physic physic_actor_type="PHYSIC_ACTOR_CLOTH" collision_object="COLLISION_NONE"
            collision_group_id="0" material="CLOTH"/>
    <render><material type="CLOTH" diffuse_map="cloth.dds"/></render>
    <properties><param name="next_fitpoint_id" type="integer" default="0"/></properties>
  </actor_setup>
</level_config>)";

// The placements on the sides of the road's last platform (floor top at
// y = 2, x from -4 to 4, z from -20 to -12; the finish channel runs along
// x = 0 from z = -15 to -19).
constexpr const char* LEVEL = R"(<level world_type="skyworld">
  <!-- a balance board on the right, along z; the stand's top is 0.56 above the floor -->
  <object mesh="balance_stand.x" id="50" pos_x="2.8" pos_y="2.0" pos_z="-15.5">
    <object mesh="balance_board_medium.x" pos_x="0" pos_y="0.61" pos_z="0"/>
  </object>
  <!-- a turnstile on the left at the ball's height -->
  <object mesh="swingboard_stand.x" id="51" pos_x="-2.4" pos_y="2.44" pos_z="-14.0">
    <object mesh="swingboard_board.x" pos_x="0" pos_y="-0.14" pos_z="0"/>
  </object>
  <!-- a rope between the tops of two posts at the left back -->
  <object mesh="post.x" id="52" pos_x="-2.0" pos_y="2.3" pos_z="-17.0"/>
  <object mesh="post.x" id="53" pos_x="-2.0" pos_y="2.3" pos_z="-19.0"/>
  <object type="rope_fitpoint" id="54" first_fitpoint="true" mesh="rope_medium_medium.x"
          next_fitpoint_id="55" attached_to_id="52" pos_x="-2.0" pos_y="2.6" pos_z="-17.0"/>
  <object type="rope_fitpoint" id="55" next_fitpoint_id="0" attached_to_id="53"
          pos_x="-2.0" pos_y="2.6" pos_z="-19.0"/>
  <!-- a sail standing across the right back corner, pinned at its four corners -->
  <object type="cloth_fitpoint" id="56" first_fitpoint="true" mesh="cloth.x"
          next_fitpoint_id="57" pos_x="1.8" pos_y="4.0" pos_z="-19.6"/>
  <object type="cloth_fitpoint" id="57" next_fitpoint_id="58" pos_x="3.8" pos_y="4.0" pos_z="-19.6"/>
  <object type="cloth_fitpoint" id="58" next_fitpoint_id="59" pos_x="3.8" pos_y="2.6" pos_z="-19.6"/>
  <object type="cloth_fitpoint" id="59" next_fitpoint_id="0" pos_x="1.8" pos_y="2.6" pos_z="-19.6"/>
  <!-- loose pieces to push about -->
  <object mesh="wood_crate_medium.x" id="60" pos_x="3.0" pos_y="2.36" pos_z="-12.8"/>
  <object mesh="metal_crate_small.x" id="61" pos_x="-3.2" pos_y="2.26" pos_z="-12.8"/>
  <object mesh="barrel_medium.x" id="62" pos_x="3.4" pos_y="2.39" pos_z="-19.0"/>
</level>)";

class Level5PiecesTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        g_physic = &physic_;
        physic_.init(nullptr);
        g_engine->physic_factory = physic_.get_resource_factory();
        g_engine->register_engine_types();
        g_target->start(0);
        write("data/levels/pieces5.cfg", CONFIG);
        write("data/levels/pieces5.lvl", LEVEL);
        level_ = std::make_unique<Level>();
        level_->load("data\\levels\\pieces5");
        g_target->level = level_.get();
        g_core->set_object_list(level_->get_object_list());
    }
    void TearDown() override {
        if (g_core != nullptr) g_core->set_object_list(nullptr);
        g_target->level = nullptr;
        level_.reset();
        g_engine->physic_factory = nullptr;
        g_physic = nullptr;
        MachineRig::TearDown();
    }
    static void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::ofstream(name, std::ios::binary) << text;
    }
    template <class T>
    T* object(std::uint16_t id) {
        return dynamic_cast<T*>(level_->find_object(id));
    }
    // The level start as the engine runs it: every object gets the message.
    void start() {
        for (EngineObject* o : level_->get_object_list()->objects)
            if (o != nullptr) o->on_message(MSG_LEVEL_START, 0);
    }
    template <class T>
    T* only() {
        T* found = nullptr;
        for (EngineObject* o : level_->get_object_list()->objects)
            if (auto* t = dynamic_cast<T*>(o)) found = t;
        return found;
    }

    PhysicInterface physic_;
    std::unique_ptr<Level> level_;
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
}

}  // namespace
}  // namespace actors_test
