// The machines' set-ups and placements as level 5 holds them, read by the real
// level loader: each object gets its machine class, its parts and properties,
// and the switches find their targets when the level starts.

#include <filesystem>
#include <fstream>

#include "game/actors/engine_machine.h"
#include "game/actors/fan.h"
#include "game/actors/floor_fan.h"
#include "game/actors/magnet.h"
#include "game/actors/switch_actor.h"
#include "game/level/level.h"
#include "machine_rig.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

// The level configuration's machine part: materials and type set-ups.
constexpr const char* CONFIG = R"(<level_config>
  <physic_material str_id="METAL_MACHINE_STATIC" is_static="true" density="0" restitution="0.2"
                   static_friction="0.5" dynamic_friction="0.4"/>
  <physic_material str_id="WOOD_PROP" is_static="false" density="20" restitution="0.2"
                   static_friction="0.3" dynamic_friction="0.2"/>
  <physic_material str_id="METAL_MACHINE" is_static="false" density="10" restitution="0.0"
                   static_friction="0.8" dynamic_friction="0.6"/>
  <actor_setup str_id="ACTOR_MAGNET">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
    </render>
    <properties><param name="active_on_startup" type="bool" default="false"/></properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_FAN">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="RAILMETAL" diffuse_map="railmetal.dds"/>
    </render>
    <properties><param name="active_on_startup" type="bool" default="true"/></properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_FAN_PROP">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_PROP"/>
    <render>
      <material type="PLASTIC" diffuse_map="plastic.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_FLOORFAN">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="RAILMETAL" diffuse_map="railmetal.dds"/>
    </render>
    <properties><param name="active_on_startup" type="bool" default="true"/></properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_FLOORFAN_PROP">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="WOOD_PROP"/>
    <render>
      <material type="PLASTIC" diffuse_map="plastic.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_ENGINE_SMALL">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="RUSTYMETAL" diffuse_map="rustymetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_ENGINE_LARGE">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="RUSTYMETAL" diffuse_map="rustymetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_SWITCH">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="LAMP" diffuse_map="lamp.dds"/>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
    </render>
    <properties>
      <param name="active_on_startup" type="bool" default="false"/>
      <param name="command" type="string" default="momentary">
        <value data="momentary"/><value data="toggle"/>
      </param>
      <param name="object_to_activate" type="integer" default="0"/>
    </properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_SWITCH_BUTTON">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
            collision_group_id="0" material="METAL_MACHINE"/>
    <render><material type="PLASTIC" diffuse_map="plastic.dds"/></render>
  </actor_setup>
</level_config>)";

// The placements beside the road's first platform (floor top at y = 2).
constexpr const char* LEVEL = R"(<level world_type="skyworld">
  <!-- a fan on the right edge blowing across the road (its -z is world -x), run by a
       momentary switch on the road -->
  <object mesh="fan_body.x" id="31" active_on_startup="false"
          right_x="0" right_y="0" right_z="-1" forward_x="1" forward_y="0" forward_z="0"
          pos_x="3.0" pos_y="2.0" pos_z="-2.0">
    <object mesh="fan_propeller.x" pos_x="0" pos_y="0.75" pos_z="0"/>
  </object>
  <object mesh="switch.x" id="32" object_to_activate="31" pos_x="1.2" pos_y="2.0" pos_z="-0.5">
    <object mesh="switch_button.x" pos_x="0" pos_y="0" pos_z="0"/>
  </object>
  <!-- a floor fan on the left, flush with the floor, run by a toggle switch -->
  <object mesh="floorfan_body.x" id="33" active_on_startup="false"
          pos_x="-2.0" pos_y="2.0" pos_z="-1.5">
    <object mesh="floorfan_propeller.x" pos_x="0" pos_y="-0.05" pos_z="0"/>
  </object>
  <object mesh="switch.x" id="34" command="toggle" object_to_activate="33"
          pos_x="-1.2" pos_y="2.0" pos_z="0.5">
    <object mesh="switch_button.x" pos_x="0" pos_y="0" pos_z="0"/>
  </object>
  <!-- a magnet at the left back corner, off until its toggle switch is pressed -->
  <object mesh="magnet.x" id="35" active_on_startup="false" pos_x="-3.2" pos_y="2.0" pos_z="-3.2"/>
  <object mesh="switch.x" id="36" command="toggle" object_to_activate="35"
          pos_x="-1.5" pos_y="2.0" pos_z="-3.0">
    <object mesh="switch_button.x" pos_x="0" pos_y="0" pos_z="0"/>
  </object>
  <!-- two engines behind the start as set pieces -->
  <object mesh="engine_small.x" id="37" pos_x="3.0" pos_y="2.0" pos_z="3.2"/>
  <object mesh="engine_large.x" id="38" pos_x="-3.0" pos_y="2.0" pos_z="3.2"/>
</level>)";

class Level5MachinesTest : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        g_engine->register_engine_types();
        g_target->start(0);
        write("data/levels/machines5.cfg", CONFIG);
        write("data/levels/machines5.lvl", LEVEL);
        level_ = std::make_unique<Level>();
        level_->load("data\\levels\\machines5");
        g_core->set_object_list(level_->get_object_list());
    }
    void TearDown() override {
        if (g_core != nullptr) g_core->set_object_list(nullptr);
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
    std::unique_ptr<Level> level_;
};

TEST_F(Level5MachinesTest, EveryMachineGetsItsClassPartsAndBodies) {
    auto* fan = object<Fan>(31);
    auto* floor_fan = object<FloorFan>(33);
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(floor_fan, nullptr);
    ASSERT_NE(object<Magnet>(35), nullptr);
    ASSERT_NE(object<EngineMachine>(37), nullptr);
    ASSERT_NE(object<EngineMachine>(38), nullptr);
    for (std::uint16_t id : {32, 34, 36}) {
        auto* sw = object<Switch>(id);
        ASSERT_NE(sw, nullptr) << id;
        ASSERT_EQ(sw->parts->part_count, 2u);
        EXPECT_EQ(sw->get_type(1), 130u);
        EXPECT_EQ(sw->parts->get_setup(0)->physic->is_static, 1);
        EXPECT_EQ(sw->parts->get_setup(1)->physic->is_static, 0);
        // The button starts at its pressed stop, level with the base.
        EXPECT_FLOAT_EQ(sw->part_position(1).y, sw->part_position(0).y);
    }
    EXPECT_EQ(fan->get_type(1), 65u);
    EXPECT_EQ(fan->parts->get_setup(1)->physic->is_static, 0);
    EXPECT_GT(fan->parts->get_setup(1)->physic->density, 0.0f);
    EXPECT_FLOAT_EQ(fan->part_position(1).y, 2.75f);
    // The fan blows toward the road.
    EXPECT_FLOAT_EQ(fan->part_axis(0, 2).x, 1.0f);
    EXPECT_EQ(floor_fan->get_type(1), 67u);
    EXPECT_EQ(object<EngineMachine>(37)->parts->get_setup(0)->physic->create_actor, 0);
}

TEST_F(Level5MachinesTest, LevelStartReadsPropertiesAndLinksTheSwitches) {
    for (std::uint16_t id = 31; id <= 38; ++id)
        if (EngineObject* o = level_->find_object(id)) o->on_message(MSG_LEVEL_START, 0);
    auto* fan = object<Fan>(31);
    auto* floor_fan = object<FloorFan>(33);
    auto* magnet = object<Magnet>(35);
    EXPECT_FALSE(fan->active);
    EXPECT_FALSE(floor_fan->active);
    EXPECT_FALSE(magnet->active);
    struct Link {
        std::uint16_t id;
        bool toggle;
        EngineObject* target;
    };
    const Link links[] = {{32, false, fan}, {34, true, floor_fan}, {36, true, magnet}};
    for (const Link& l : links) {
        SCOPED_TRACE(l.id);
        auto* sw = object<Switch>(l.id);
        EXPECT_EQ(sw->toggle, l.toggle);
        EXPECT_FALSE(sw->start_state);
        ASSERT_EQ(sw->targets.size(), 1u);
        EXPECT_EQ(sw->targets[0], l.target);
    }
    // A press reaches the target.
    object<Switch>(32)->targets[0]->on_message(MSG_ACTIVATE, 0);
    EXPECT_TRUE(fan->active);
}

}  // namespace
}  // namespace actors_test
