// The catch machines, morph stations and lamps as level 5 places them, read
// by the real level loader: each object gets its class, its parts, bodies and
// render materials, and its properties at the level start.

#include <filesystem>
#include <fstream>

#include "game/actors/generator.h"
#include "game/actors/lamp.h"
#include "game/actors/morph.h"
#include "game/actors/power_station.h"
#include "game/actors/pump.h"
#include "game/level/level.h"
#include "game/player.h"
#include "machine_rig.h"
#include "physic/physic_desc.h"
#include "scene/messages.h"

namespace actors_test {
namespace {

constexpr const char* CONFIG = R"(<level_config>
  <physic_material str_id="METAL_MACHINE_STATIC" is_static="true" density="0" restitution="0.2"
                   static_friction="0.5" dynamic_friction="0.4"/>
  <physic_material str_id="METAL_MACHINE" is_static="false" density="10" restitution="0.0"
                   static_friction="0.8" dynamic_friction="0.6"/>
  <physic_material str_id="FLOOR_STATIC" is_static="true" density="0" restitution="0.1"
                   static_friction="0.8" dynamic_friction="0.6"/>
  <actor_setup str_id="BLOCK_PLATFORM_4X4">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_CONVEX"
            collision_group_id="0" material="FLOOR_STATIC"/>
    <render>
      <material type="FLOOR" diffuse_map="floor.dds"/>
      <material type="SIDE" diffuse_map="side.dds"/>
    </render>
  </actor_setup>
  <!-- Catch machines, morph stations and lamps. The generator's and the power
       station's moving parts share their type with the base (child meshes named
       like the base's model), so the type is dynamic and the base is placed
       with dynamic="false". Morph stations and lamps have no body: the ball
       rolls over a station set into the road, which then moves it itself. -->
  <actor_setup str_id="ACTOR_PUMP">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE_STATIC"/>
    <render>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="RAILMETAL" diffuse_map="railmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_GENERATOR">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE"/>
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
    <properties>
      <param name="generate_to" type="string" default="boost">
        <value data="boost"/><value data="jump"/><value data="magnetic"/>
      </param>
    </properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_POWERSTATION">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE"/>
    <render>
      <material type="RUSTYMETAL" diffuse_map="rustymetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_POWERGEN_HOLDER">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_MESH"
            collision_group_id="0" material="METAL_MACHINE"/>
    <render>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_MORPH">
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="SHINYMETAL" diffuse_map="shinymetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
    <properties>
      <param name="morph_to" type="string" default="">
        <value data="airball"/><value data="steelball"/><value data="powerball"/>
        <value data="marbleball"/>
      </param>
    </properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_LAMP_QUAD">
    <render>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
      <material type="DULLMETAL" diffuse_map="dullmetal.dds"/>
      <material type="GLASS" diffuse_map="glass.dds"/>
      <material type="LAMP" diffuse_map="lamp.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_LAMP_SMALL">
    <render>
      <material type="LAMP" diffuse_map="lamp.dds"/>
      <material type="PAINTEDMETAL" diffuse_map="paintedmetal.dds"/>
    </render>
  </actor_setup>
  <actor_setup str_id="ACTOR_LIGHT_GEOMETRY_POWERBALL">
    <render><material type="LAMP" diffuse_map="lamp.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_LIGHT_GEOMETRY_SWITCH">
    <render><material type="LAMP" diffuse_map="lamp.dds"/></render>
  </actor_setup>
</level_config>)";

constexpr const char* LEVEL = R"(<level world_type="skyworld">
  <!-- Two machine bays beside the first platform, one each side. Morph stations are set
       into the floor so that their cup point (0.375 up) is level with a marble's centre;
       the ball rolls over them. The catch machines open toward the road: their back wall
       (local +z) faces out. -->
  <!-- right bay: to the power ball, its generator (jump) and a power station -->
  <object mesh="platform_4x4.x" id="70" pos_x="6" pos_y="0" pos_z="0"/>
  <object mesh="morph.x" id="71" morph_to="powerball" pos_x="4.8" pos_y="1.825" pos_z="1.0"/>
  <object mesh="generator.x" id="72" generate_to="jump" dynamic="false"
          right_x="0" right_y="0" right_z="-1" forward_x="1" forward_y="0" forward_z="0"
          pos_x="6.4" pos_y="2.0" pos_z="1.0">
    <object mesh="gen/side_a/generator.x" pos_x="-0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="gen/side_b/generator.x" pos_x="0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="gen/lift/generator.x" pos_x="0" pos_y="0.121" pos_z="0"/>
  </object>
  <object mesh="powerstation.x" id="73" dynamic="false"
          right_x="0" right_y="0" right_z="-1" forward_x="1" forward_y="0" forward_z="0"
          pos_x="6.4" pos_y="2.0" pos_z="-1.0">
    <object mesh="ps/side_a/powerstation.x" pos_x="-0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="ps/side_b/powerstation.x" pos_x="0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="ps/lift/powerstation.x" pos_x="0" pos_y="0.121" pos_z="0"/>
  </object>
  <object mesh="light_geometry_powerball.x" id="74" pos_x="7.5" pos_y="2.0" pos_z="1.0"/>
  <object mesh="lamp_small.x" id="75" pos_x="7.6" pos_y="2.0" pos_z="-1.9"/>
  <!-- left bay: an air ball and its pump, back to the marble, and a power holder -->
  <object mesh="platform_4x4.x" id="80" pos_x="-6" pos_y="0" pos_z="0"/>
  <object mesh="morph.x" id="81" morph_to="airball" pos_x="-4.8" pos_y="1.825" pos_z="1.0"/>
  <object mesh="pump.x" id="82" pos_x="-6.4" pos_y="2.0" pos_z="1.0"/>
  <object mesh="morph.x" id="83" morph_to="marbleball" pos_x="-4.8" pos_y="1.825" pos_z="-1.0"/>
  <object mesh="powergenholder.x" id="84" dynamic="false"
          right_x="0" right_y="0" right_z="1" forward_x="-1" forward_y="0" forward_z="0"
          pos_x="-6.6" pos_y="2.0" pos_z="-1.0">
    <object mesh="pgh/side_a/powergenholder.x" pos_x="-0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="pgh/side_b/powergenholder.x" pos_x="0.27" pos_y="0.211" pos_z="0"/>
    <object mesh="pgh/lift/powergenholder.x" pos_x="0" pos_y="0.121" pos_z="0"/>
  </object>
  <object mesh="lamp_quad.x" id="85" pos_x="-7.5" pos_y="2.0" pos_z="1.6"/>
  <!-- lamps along the road -->
  <object mesh="light_geometry_switch.x" id="86" pos_x="-1.9" pos_y="2.0" pos_z="1.1"/>
  <object mesh="lamp_small.x" id="87" pos_x="1.8" pos_y="2.0" pos_z="-6"/>
  <object mesh="lamp_small.x" id="88" pos_x="-1.8" pos_y="2.0" pos_z="-6"/>
</level>)";

class CatchLevel5Test : public MachineRig {
protected:
    void SetUp() override {
        MachineRig::SetUp();
        g_engine->register_engine_types();
        g_target->start(0);
        write("data/levels/catch5.cfg", CONFIG);
        write("data/levels/catch5.lvl", LEVEL);
        level_ = std::make_unique<Level>();
        level_->load("data\\levels\\catch5");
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
    void start() {
        for (std::uint16_t id = 70; id <= 88; ++id)
            if (EngineObject* o = level_->find_object(id)) o->on_message(MSG_LEVEL_START, 0);
    }
    std::unique_ptr<Level> level_;
};

TEST_F(CatchLevel5Test, CatchMachinesHaveAStaticBaseAndThreeMovingParts) {
    struct Machine {
        std::uint16_t id;
        std::uint32_t type;
    };
    for (const Machine m : {Machine{72, 68}, Machine{73, 97}, Machine{84, 96}}) {
        SCOPED_TRACE(m.id);
        auto* machine = object<CatchCycle>(m.id);
        ASSERT_NE(machine, nullptr);
        ASSERT_EQ(machine->parts->part_count, 4u);
        for (std::uint32_t part = 0; part < 4; ++part) {
            EXPECT_EQ(machine->get_type(part), m.type);
            const ObjectSetup* setup = machine->parts->get_setup(part);
            ASSERT_NE(setup->physic, nullptr);
            EXPECT_EQ(setup->physic->is_static, part == 0 ? 1 : 0);
            EXPECT_EQ(setup->materials.size(), 4u);
        }
        // Open toward the road, and body 1 on the side from which its slider
        // (along -(forward x up)) closes it onto the catch point.
        const Vector3 forward = machine->part_axis(0, 2);
        EXPECT_FLOAT_EQ(forward.x, m.id == 84 ? -1.0f : 1.0f);
        const Vector3 across = vector3_cross(forward, v3(0, 1, 0));
        const Vector3 side = vector3_sub(machine->part_position(1), machine->part_position(0));
        EXPECT_NEAR(vector3_dot(side, across), 0.27f, 1e-5f);
        // The lift model reaches 0.04 below its origin: it stands on the base
        // floor (0.08) without touching it.
        EXPECT_NEAR(machine->part_position(3).y, 2.121f, 1e-5f);
    }
    EXPECT_NE(object<Generator>(72), nullptr);
    EXPECT_NE(object<PowerStation>(73), nullptr);
    EXPECT_NE(object<PowerStation>(84), nullptr);
}

TEST_F(CatchLevel5Test, PumpMorphStationsAndLampsGetTheirClassesAndMaterials) {
    auto* pump = object<Pump>(82);
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->parts->get_setup(0)->materials.size(), 5u);
    EXPECT_EQ(pump->parts->get_setup(0)->physic->is_static, 1);
    for (std::uint16_t id : {71, 81, 83}) {
        auto* morph = object<Morph>(id);
        ASSERT_NE(morph, nullptr) << id;
        EXPECT_EQ(morph->parts->get_setup(0)->materials.size(), 4u);
        // Set into the road: the cup point level with a marble's centre.
        EXPECT_NEAR(morph->part_position(0).y + MORPH_CUP_OFFSET.y, 2.2f, 1e-5f);
    }
    struct LampRow {
        std::uint16_t id;
        std::size_t materials;
    };
    for (const LampRow l : {LampRow{74, 1}, LampRow{75, 2}, LampRow{85, 4}, LampRow{86, 1},
                            LampRow{87, 2}, LampRow{88, 2}}) {
        auto* lamp = object<Lamp>(l.id);
        ASSERT_NE(lamp, nullptr) << l.id;
        EXPECT_EQ(lamp->parts->get_setup(0)->materials.size(), l.materials);
    }
}

TEST_F(CatchLevel5Test, LevelStartReadsWhatEachMachineGives) {
    start();
    EXPECT_EQ(object<Generator>(72)->charge_kind, CHARGE_JUMP);
    EXPECT_EQ(object<Morph>(71)->morph_to, ACTOR_POWER_BALL);
    EXPECT_EQ(object<Morph>(81)->morph_to, ACTOR_AIR_BALL);
    EXPECT_EQ(object<Morph>(83)->morph_to, ACTOR_MARBLE_BALL);
    EXPECT_TRUE(object<Morph>(83)->effects_pending);
}

}  // namespace
}  // namespace actors_test
