/*
 * Loads small level configuration files through the level loader and checks what ends up in the
 * engine's registry: physic material records and the default object set-up of each actor type.
 * Each test writes a configuration and an empty level file, loads them through a Level's loader,
 * then looks records up by prefixed name. The expectations pin how the loader fills, defaults and
 * skips fields: derived model and mesh paths, prefixed render material types, refused texture
 * paths that keep their slot, property defaults, and set-ups that are repeated or lack a physic
 * actor type.
 */
#include <gtest/gtest.h>

#include "game/level/level.h"
#include "game/level/property_map.h"
#include "game_harness.h"
#include "physic/physic_desc.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"

namespace {

class LevelConfig : public GameHarness {
protected:
    // Loads "<name>.cfg" with an empty level file beside it.
    void load(const std::string& name, const std::string& cfg) {
        // The files are written with forward slashes, but the loader is given the backslash base
        // name without an extension and finds both files from it.
        write_file("data/levels/" + name + ".cfg", cfg);
        // The level file holds only an empty level element, so only the configuration can change
        // the registry.
        write_file("data/levels/" + name + ".lvl", "<level/>");
        level_.loader.load("data\\levels\\" + name, &level_);
    }

    // Materials are registered as "PHYSIC_MATERIAL_" plus the configuration's str_id; out stays
    // null when no record has that name.
    PhysicMaterial* material(const std::string& name) {
        PhysicMaterial* out = nullptr;
        g_engine->get_physic_material("PHYSIC_MATERIAL_" + name, &out);
        return out;
    }

    // Default set-ups are found in two steps: the type id of "DEFAULT_SETUP_" plus the type name,
    // then the set-up stored under that id.
    ObjectSetup* defaults(const std::string& type) {
        ObjectSetup* out = nullptr;
        g_engine->get_object_setup(g_engine->find_type_id("DEFAULT_SETUP_" + type), &out);
        return out;
    }

    // The loader needs the level it fills, so the Level is a member that lives as long as the
    // test.
    Level level_;
};

TEST_F(LevelConfig, PhysicMaterials) {
    load("cfg_materials", R"(<level_config>
        <physic_material is_static="false" density="9"/>
        <physic_material str_id="NOT_A_MATERIAL" density="9"/>
        <physic_material str_id="WOOD_CRATE" is_static="false" density="2.5" restitution="0.7"
                         static_friction="0.9" dynamic_friction="0.8" friction_combine_mode="AVRAGE"/>
        <physic_material str_id="METAL_CRATE" is_static="TRUE" is_magnetic="true"
                         friction_combine_mode="AVERAGE"/>
        <physic_material str_id="ROPE" friction_combine_mode="MULTIPLY"/>
    </level_config>)");
    const PhysicMaterial* wood = material("WOOD_CRATE");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->is_static, 0);
    EXPECT_FLOAT_EQ(wood->density, 2.5f);
    EXPECT_FLOAT_EQ(wood->restitution, 0.7f);
    EXPECT_FLOAT_EQ(wood->static_friction, 0.9f);
    EXPECT_FLOAT_EQ(wood->dynamic_friction, 0.8f);
    // These three checks only pin the numbers the loader stores for each friction_combine_mode
    // spelling.
    EXPECT_EQ(wood->friction_combine_mode, 1u);
    const PhysicMaterial* metal = material("METAL_CRATE");
    EXPECT_EQ(metal->is_static, 1);  // "TRUE" is not a spelling this file knows
    EXPECT_EQ(metal->is_magnetic, 1);
    EXPECT_EQ(metal->friction_combine_mode, 0u);
    EXPECT_EQ(material("ROPE")->friction_combine_mode, 4u);
    // CLOTH is never named in the configuration, yet the lookup finds a record: it already exists
    // in the registry, and its density stays 0.
    EXPECT_FLOAT_EQ(material("CLOTH")->density, 0.0f);  // untouched record keeps its defaults
}

TEST_F(LevelConfig, ActorSetups) {
    // Stderr is captured so the test can check that the refused diffuse map path is reported by
    // name.
    testing::internal::CaptureStderr();
    load("cfg_setups", R"(<level_config>
        <physic_material str_id="WOOD_BOARD_STATIC" is_static="true"/>
        <physic_material str_id="WOOD_BOARD" is_static="false" density="3"/>
        <actor_setup str_id="ACTOR_PLANK_LARGE">
          <physic physic_actor_type="PHYSIC_ACTOR_SIMPLE" collision_object="COLLISION_BOX"
                  collision_group_id="4" linear_damping="0.25" material="WOOD_BOARD_STATIC"/>
          <render><effect num_effects="2"/>
            <material type="PLANKWOOD" diffuse_map="plank.dds"/>
            <material diffuse_map="../../secret.dds"/>
            <material type="SIDE"/>
          </render>
          <properties>
            <param name="speed" type="float" default="1.5"/>
            <param name="mode" type="string" default="ajar"><value data="open"/><value data="closed"/></param>
            <param type="integer" default="4"/>
          </properties>
        </actor_setup>
        <actor_setup str_id="ACTOR_PLANK_MEDIUM">
          <physic physic_actor_type="PHYSIC_ACTOR_ROPE" material="WOOD_BOARD" collision_object="BOGUS"/>
        </actor_setup>
        <actor_setup str_id="ACTOR_PLANK_SMALL">
          <physic collision_group_id="5" material="WOOD_BOARD"/>
        </actor_setup>
        <actor_setup str_id="ACTOR_PLANK_MEDIUM">
          <render><material type="ROPE" diffuse_map="rope.dds"/></render>
        </actor_setup>
        <actor_setup str_id="NOT_A_TYPE"><physic physic_actor_type="PHYSIC_ACTOR_SIMPLE"/></actor_setup>
    </level_config>)");
    const std::string log = testing::internal::GetCapturedStderr();

    ObjectSetup* plank = defaults("ACTOR_PLANK_LARGE");
    ASSERT_NE(plank, nullptr);
    EXPECT_EQ(plank->type_name, "ACTOR_PLANK_LARGE");
    // The mesh path is derived from the type, not from the configuration, which names no mesh.
    EXPECT_EQ(plank->mesh_file, "data\\models\\plank_large.x");
    ASSERT_NE(plank->physic, nullptr);
    // The model gets "_s" because the material is static; compare the dynamic rope set-up below.
    EXPECT_EQ(plank->physic->model, "data\\models\\plank_large_s");
    EXPECT_EQ(plank->physic->collision_object, COLLISION_BOX);
    EXPECT_EQ(plank->physic->collision_group, 4u);
    EXPECT_FLOAT_EQ(plank->physic->linear_damping, 0.25f);
    // Angular damping is not in the configuration, so 0.5 is the value the description starts
    // with.
    EXPECT_FLOAT_EQ(plank->physic->angular_damping, 0.5f);
    ASSERT_NE(plank->effect_count, nullptr);
    EXPECT_EQ(*plank->effect_count, 2u);
    ASSERT_EQ(plank->materials.size(), 3u);
    // Render material types get the "ZOREL_RENDER_MATERIAL_" prefix, and diffuse maps are placed
    // under "\\textures\\".
    EXPECT_EQ(plank->materials[0]->material_type, "ZOREL_RENDER_MATERIAL_PLANKWOOD");
    EXPECT_EQ(plank->materials[0]->diffuse_map, "\\textures\\plank.dds");
    EXPECT_EQ(plank->materials[1]->diffuse_map, "");  // refused, but keeps its place
    EXPECT_EQ(plank->materials[2]->diffuse_map, "");
    EXPECT_NE(log.find("../../secret.dds"), std::string::npos);
    ASSERT_NE(plank->properties, nullptr);
    float speed = 0.0f;
    plank->properties->get_float("speed", &speed);
    EXPECT_FLOAT_EQ(speed, 1.5f);
    // The param without a name is stored under "no_name".
    EXPECT_NE(plank->properties->find("no_name"), nullptr);
    std::string mode = "unset";
    plank->properties->get_string("mode", &mode);
    // The default "ajar" is not among the allowed values, so the value exists but is empty,
    // overwriting "unset".
    EXPECT_EQ(mode, "");

    ObjectSetup* medium = defaults("ACTOR_PLANK_MEDIUM");
    ASSERT_NE(dynamic_cast<PhysicRopeDesc*>(medium->physic), nullptr);
    // WOOD_BOARD is not static, so the model path has no "_s"; its density of 3 also carries into
    // the description.
    EXPECT_EQ(medium->physic->model, "data\\models\\plank_medium");  // dynamic: no "_s"
    EXPECT_FLOAT_EQ(medium->physic->density, 3.0f);
    // An unknown collision object name such as "BOGUS" leaves the field at 0.
    EXPECT_EQ(medium->physic->collision_object, 0u);
    // Only the second ACTOR_PLANK_MEDIUM element has a render block, so its one material is the
    // only one present.
    ASSERT_EQ(medium->materials.size(), 1u);  // the second element appended to the same set-up

    // No description yet: the physic attributes have nothing to go into.
    EXPECT_EQ(defaults("ACTOR_PLANK_SMALL")->physic, nullptr);
}

}  // namespace
