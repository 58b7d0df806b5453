/*
 * Loads level files against one shared configuration and checks the object tree, the engine's
 * object list and the records the level keeps: spawn points, finish point, waypoints and rope and
 * cloth fit points. Each test writes the configuration and a level file, builds a fresh Level and
 * loads it by base name; root() is the loader's root set-up, whose children follow the file.
 * Objects whose mesh matches a configured type copy that type's default set-up and physic
 * description, and their own attributes then override it. The last test reads ten thousand sibling
 * objects in one level.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "game/level/level.h"
#include "game/level/property_map.h"
#include "game_harness.h"
#include "physic/physic_desc.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_setup.h"

namespace {

// Types are matched by mesh name: platform_4x4.x gives BLOCK_PLATFORM_4X4, pump.x ACTOR_PUMP, and
// so on. FLOOR_STATIC is dynamic despite its name, with density 4.
constexpr const char* CONFIG = R"(<level_config>
  <physic_material str_id="FLOOR_STATIC" is_static="false" density="4"/>
  <actor_setup str_id="BLOCK_PLATFORM_4X4">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_CONVEX" material="FLOOR_STATIC"/>
    <render><material type="FLOOR" diffuse_map="floor.dds"/><material type="SIDE" diffuse_map="side.dds"/></render>
  </actor_setup>
  <actor_setup str_id="ACTOR_PUMP">
    <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" material="FLOOR_STATIC"/>
    <properties><param name="next_fitpoint_id" type="integer" default="3"/>
                <param name="active_on_startup" type="bool" default="false"/></properties>
  </actor_setup>
  <actor_setup str_id="ACTOR_ENGINE_SMALL"><physic physic_actor_type="PHYSIC_ACTOR_SIMPLE"/></actor_setup>
  <actor_setup str_id="ACTOR_ROPE_SMALL_SMALL">
    <physic physic_actor_type="PHYSIC_ACTOR_ROPE"/>
    <properties><param name="next_fitpoint_id" type="integer" default="0"/></properties>
  </actor_setup>
</level_config>)";

class LevelFile : public GameHarness {
protected:
    void load(const std::string& name, const std::string& lvl) {
        write_file("data/levels/" + name + ".cfg", CONFIG);
        write_file("data/levels/" + name + ".lvl", lvl);
        // A fresh Level for each load, so nothing stays from an earlier load in the same test.
        level_ = std::make_unique<Level>();
        level_->load("data\\levels\\" + name);
    }
    // The root set-up is owned by the level's loader; its children are the file's top-level
    // elements, records included.
    ObjectSetup* root() { return level_->loader.root(); }

    std::unique_ptr<Level> level_;
};

TEST_F(LevelFile, TreeObjectsAndRecordsInOrder) {
    load("lvl_tree", R"(<level world_type="stoneworld">
      <object type="player_spawnpoint" pos_x="1" pos_y="2" pos_z="3" first_spawnpoint="TRUE"
              checkpoint_id="4" default_ball="steelball" airball_can_spawn="true"
              powerball_can_spawn="True" marbleball_can_spawn="no"/>
      <object mesh="platform_4x4.x" id="1">
        <object mesh="platform_4x4.x" id="11"/>
      </object>
      <object mesh="platform_4x4.x" id="2">
        <object mesh="platform_4x4.x" id="4">
          <object mesh="platform_4x4.x" id="6"/>
          <object type="player_spawnpoint" default_ball="bowlingball"/>
        </object>
        <object mesh="platform_4x4.x" id="5"/>
      </object>
      <object mesh="platform_4x4.x" id="3"/>
      <object type="level_finish_point" pos_x="7" pos_y="8" pos_z="9"/>
      <object type="level_finish_point" pos_x="0" pos_y="0" pos_z="0"/>
      <object type="waypoint" id="1" next_waypoint_id="2" pos_x="5"/>
      <object type="waypoint" id="2" pos_y="6"/>
      <object type="waypoint" id="0" pos_y="99"/>
      <object type="rope_fitpoint" id="5" attached_to_id="1" pos_x="1"/>
      <object type="cloth_fitpoint" id="5" next_fitpoint_id="6" pos_x="2"/>
    </level>)");

    // Root children in file order; B's and D's children below them.
    ASSERT_EQ(root()->children.size(), 11u);
    // Index 2, because the spawn point and object 1 come first.
    ObjectSetup* b = root()->children[2];
    EXPECT_EQ(b->object_id, 2);
    ASSERT_EQ(b->children.size(), 2u);
    EXPECT_EQ(b->children[0]->object_id, 4);
    EXPECT_EQ(b->children[1]->object_id, 5);
    EXPECT_EQ(b->children[0]->children[0]->object_id, 6);

    // Objects: the root's children, then nested set-ups that have children of their own.
    ObjectList* list = level_->get_object_list();
    ASSERT_NE(list, nullptr);
    std::vector<int> ids;
    for (std::uint32_t i = 0; i < list->count; ++i)
        ids.push_back(static_cast<Actor*>(list->objects[i])->get_object_id());
    // Objects 1, 2 and 3 are root children; 4 is listed because it has children (6 and a spawn
    // point). Objects 11, 5 and 6 have none and are not listed.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));

    std::string path;
    g_repository->get_string("Setup - Level Path", &path);
    // The level path is "data\\levels\\" followed by world_type.
    EXPECT_EQ(path, "data\\levels\\stoneworld");

    // Records: spawn points in file order (the nested one after the top-level one).
    std::vector<SpawnPoint*> spawns;
    EXPECT_TRUE(level_->get_spawn_points(&spawns));
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0]->first_spawnpoint, 1);
    EXPECT_EQ(spawns[0]->checkpoint_id, 4u);
    EXPECT_EQ(spawns[0]->default_ball, BALL_METAL);
    // Airball and powerball are allowed with "true" and "True"; "no" leaves marbleball out. The
    // order is the order the values are kept in the list.
    EXPECT_EQ(spawns[0]->allowed_balls, (std::vector<std::uint32_t>{BALL_AIR, BALL_POWER}));
    EXPECT_FLOAT_EQ(spawns[0]->pos.z, 3.0f);
    // The nested spawn point sets only default_ball, and "bowlingball" still gives 0.
    EXPECT_EQ(spawns[1]->first_spawnpoint, 0);  // unset fields have defined values
    EXPECT_EQ(spawns[1]->default_ball, 0u);
    EXPECT_EQ(spawns[1]->checkpoint_id, 0u);

    Vector3 finish(-1, -1, -1);
    level_->get_finish_point(&finish);
    // The finish point at (7,8,9) is reported, not the later one at the origin.
    EXPECT_FLOAT_EQ(finish.x, 7.0f);

    Vector3 at(-1, -1, -1);
    // get_waypoint returns the next waypoint id and writes the position; waypoint 2 names no next,
    // so it returns 0.
    EXPECT_EQ(level_->get_waypoint(1, &at), 2u);
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_EQ(level_->get_waypoint(2, &at), 0u);
    EXPECT_FLOAT_EQ(at.y, 6.0f);
    at = Vector3(-1, -1, -1);
    // An unknown id returns 0 and leaves the output untouched.
    EXPECT_EQ(level_->get_waypoint(9, &at), 0u);
    EXPECT_FLOAT_EQ(at.x, -1.0f);
    // The waypoint with id 0 is not stored.
    EXPECT_EQ(level_->waypoints.count(0), 0u);
    // Rope and cloth fit points are kept apart, so both can use id 5.
    FitPoint rope, cloth;
    level_->get_rope_fitpoint(5, &rope);
    EXPECT_EQ(level_->get_cloth_fitpoint(5, &cloth), 6u);
    EXPECT_EQ(rope.attached_to_id, 1u);
    EXPECT_FLOAT_EQ(cloth.pos.x, 2.0f);
}

TEST_F(LevelFile, OrdinaryObjects) {
    load("lvl_objects", R"(<level>
      <object mesh="platform_4x4.x" dynamic="false" id="70000" pos_y="-3"/>
      <object mesh_filename="data/models/platform_4x4.x" dynamic="bogus" respawn="true"/>
      <object mesh="models/sub/pump.x" next_fitpoint_id="12" active_on_startup="True"/>
      <object mesh="engine_small.x"/>
      <object mesh="bridge_stairs.x"/>
      <object mesh="../../../etc/passwd.x"/>
      <object type="rope_fitpoint" id="3" first_fitpoint="true" mesh="rope_small_small.x" next_fitpoint_id="12"/>
      <object type="cloth_fitpoint" id="0" first_fitpoint="true" mesh="cloth.x"/>
      <object mesh="platform_4x4.x" up_x="0" up_y="0" up_z="1" forward_y="-1" forward_z="0" pos_x="4"/>
    </level>)");
    const auto& nodes = root()->children;
    ASSERT_EQ(nodes.size(), 9u);

    ObjectSetup* fixed = nodes[0];
    // 70000 is 65536 + 4464, so only the low 16 bits of the id are kept.
    EXPECT_EQ(fixed->object_id, 4464);  // the low 16 bits
    // dynamic="false" gives mode 1 and "bogus" gives 3.
    EXPECT_EQ(fixed->dynamic_mode, 1u);
    EXPECT_EQ(fixed->type_name, "BLOCK_PLATFORM_4X4");
    // A static object gets the "_s" model and is_static 1, and its density is 0 even though its
    // type's material gives 4.
    EXPECT_EQ(fixed->physic->model, "data/models/platform_4x4_s");
    EXPECT_EQ(fixed->physic->is_static, 1);
    EXPECT_FLOAT_EQ(fixed->physic->density, 0.0f);
    EXPECT_EQ(fixed->physic->collision_object, COLLISION_CONVEX);
    ASSERT_EQ(fixed->materials.size(), 2u);
    EXPECT_EQ(fixed->materials[1]->material_type, "ZOREL_RENDER_MATERIAL_SIDE");

    ObjectSetup* loose = nodes[1];
    // mesh_filename is used as it stands, while mesh is placed under "data/models/".
    EXPECT_EQ(loose->mesh_file, "data/models/platform_4x4.x");
    EXPECT_EQ(loose->dynamic_mode, 3u);
    EXPECT_EQ(loose->respawn, 1);
    EXPECT_EQ(loose->physic->model, "data/models/platform_4x4");
    EXPECT_EQ(loose->physic->is_static, 0);  // from the type's material
    EXPECT_FLOAT_EQ(loose->physic->density, 4.0f);

    ObjectSetup* pump = nodes[2];
    EXPECT_EQ(pump->mesh_file, "data/models/models/sub/pump.x");
    EXPECT_EQ(pump->type_name, "ACTOR_PUMP");
    std::int32_t next = 0;
    pump->properties->get_integer("next_fitpoint_id", &next);
    EXPECT_EQ(next, 12);
    bool active = true;
    pump->properties->get_bool("active_on_startup", &active);
    // Level attributes override type properties, as next_fitpoint_id becomes 12 above, but only in
    // spellings the property map accepts.
    EXPECT_FALSE(active);  // "True" is no property spelling: the default stays
    EXPECT_EQ(pump->physic->create_actor, 1);

    EXPECT_EQ(nodes[3]->physic->create_actor, 0);
    // bridge_stairs.x matches no configured type, so no type name is set.
    EXPECT_EQ(nodes[4]->type_name, "");  // no registered type
    // A mesh path that climbs out of the models folder is refused: neither mesh nor type is set.
    EXPECT_EQ(nodes[5]->mesh_file, "");  // refused name
    EXPECT_EQ(nodes[5]->type_name, "");

    std::int32_t rope_next = 0;
    EXPECT_EQ(nodes[6]->type_name, "ACTOR_ROPE_SMALL_SMALL");
    ASSERT_NE(dynamic_cast<PhysicRopeDesc*>(nodes[6]->physic), nullptr);
    nodes[6]->properties->get_integer("next_fitpoint_id", &rope_next);
    EXPECT_EQ(rope_next, 12);
    // A fit point that has a mesh is also an object, typed from its mesh, and is recorded under
    // its id.
    EXPECT_EQ(level_->rope_fitpoints.count(3), 1u);
    // The cloth fit point has id 0, so it is not recorded.
    EXPECT_TRUE(level_->cloth_fitpoints.empty());

    // The rows expected here are right, up, forward and position: m[6] is up_z, m[9] is forward_y,
    // m[12] is pos_x.
    const Matrix4& m = nodes[8]->transform;
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[6], 1.0f);
    EXPECT_FLOAT_EQ(m.m[9], -1.0f);
    EXPECT_FLOAT_EQ(m.m[12], 4.0f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);
}

TEST_F(LevelFile, ManySiblingsReadWithoutDeepRecursion) {
    std::ostringstream text;
    text << "<level>";
    // Each waypoint's next id is the following waypoint's id, so together they form one chain of
    // ten thousand.
    for (int i = 0; i < 10000; ++i)
        text << "<object type=\"waypoint\" id=\"" << i + 1 << "\" next_waypoint_id=\"" << i + 2
             << "\"/>";
    text << "</level>";
    load("lvl_siblings", text.str());
    EXPECT_EQ(level_->waypoints.size(), 10000u);
    EXPECT_EQ(root()->children.size(), 10000u);
}

}  // namespace
