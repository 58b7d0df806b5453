#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "game/actors/melter.h"
#include "game/level/level.h"
#include "game/player.h"
#include "game_harness.h"
#include "physic/physic_desc.h"
#include "scene/actor.h"
#include "scene/object_list.h"
#include "scene/object_setup.h"
#include "scene/physic_material.h"

namespace {

// The ids of the level file's objects that become live objects, in file
// order: every object with an id but waypoints and the fit points after the
// first of a chain, which stay records of the level.
std::vector<int> object_ids_in_file() {
    const char* source = std::getenv("ZORELS_SOURCE_DIR");
    std::ifstream file(std::string(source != nullptr ? source : "../../..") +
                       "/data/levels/level5.lvl");
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    std::vector<int> ids;
    const std::regex object_tag(R"re(<object\b[^>]*>)re");
    const std::regex id(R"re(\bid="(\d+)")re");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), object_tag);
         it != std::sregex_iterator(); ++it) {
        const std::string tag = it->str();
        std::smatch match;
        if (!std::regex_search(tag, match, id)) continue;
        if (tag.find("type=\"waypoint\"") != std::string::npos) continue;
        const bool fit_point = tag.find("_fitpoint\"") != std::string::npos;
        if (fit_point && tag.find("first_fitpoint=\"true\"") == std::string::npos) continue;
        ids.push_back(std::stoi(match[1].str()));
    }
    return ids;
}

class Level5 : public GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        const char* binary = std::getenv("ZORELS_BINARY_DIR");
        archive_ = std::string(binary != nullptr ? binary : "../..") + "/bin/kelvane.bod";
        ASSERT_TRUE(std::filesystem::exists(archive_)) << "no archive at " << archive_;
        ASSERT_EQ(g_repository->archive.open(archive_), 0);
        g_repository->USE_BOD = true;
    }
    std::string archive_;
};

TEST_F(Level5, LoadsFromThePackedArchive) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(g_target->load_level(5), RESULT_OK);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("level5"), std::string::npos) << log;

    Level* level = g_target->level;
    ASSERT_NE(level, nullptr);
    std::string path;
    g_repository->get_string("Setup - Level Path", &path);
    EXPECT_EQ(path, "data\\levels\\skyworld");

    // Every placed object is built, in file order, and the ball is listed last.
    ObjectList* list = level->get_object_list();
    ASSERT_NE(list, nullptr);
    std::vector<int> ids;
    for (std::uint32_t i = 0; i + 1 < list->count; ++i)
        ids.push_back(static_cast<Actor*>(list->objects[i])->get_object_id());
    const std::vector<int> road = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 11, 21, 22, 23};
    ASSERT_GE(ids.size(), road.size());
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + road.size()), road);
    EXPECT_EQ(ids, object_ids_in_file());
    EXPECT_EQ(list->objects[list->count - 1], static_cast<EngineObject*>(g_target->player));

    // Every actor kind of the game but the player's balls stands somewhere in
    // the level, as an object or a part of one, so each is built and met.
    std::set<std::string> placed;
    for (std::uint32_t i = 0; i + 1 < list->count; ++i) {
        const ObjectSetup* setup = static_cast<Actor*>(list->objects[i])->setup;
        if (setup == nullptr) continue;
        placed.insert(setup->type_name);
        for (const ObjectSetup* child : setup->children) placed.insert(child->type_name);
    }
    const std::set<std::uint32_t> balls = {27, 28, 79, 85, 98};
    for (std::uint32_t id = 27; id <= 134; ++id) {
        if (balls.count(id) != 0) continue;
        const std::string& name = g_engine->get_type_name(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_EQ(placed.count(name), 1u) << name << " is placed nowhere in level 5";
    }

    std::vector<SpawnPoint*> spawns;
    g_target->get_spawn_points(&spawns);
    // The start and five checkpoints, each spawn point named by its
    // checkpoint's own object id.
    ASSERT_EQ(spawns.size(), 6u);
    EXPECT_EQ(spawns[0]->first_spawnpoint, 1);
    EXPECT_EQ(spawns[0]->default_ball, BALL_MARBLE);
    for (std::size_t i = 1; i < spawns.size(); ++i) {
        EXPECT_EQ(spawns[i]->first_spawnpoint, 0);
        EXPECT_NE(dynamic_cast<Melter*>(
                      level->find_object(static_cast<std::uint16_t>(spawns[i]->checkpoint_id))),
                  nullptr)
            << "spawn point " << i << " names no checkpoint";
    }
    Vector3 finish;
    ASSERT_TRUE(g_target->get_finish_point(&finish));
    EXPECT_FLOAT_EQ(finish.x, 10.0f);
    EXPECT_FLOAT_EQ(finish.z, 31.4f);

    // The four ball kinds the player builds have sphere bodies that report contacts.
    for (const char* ball : {"AIR_BALL", "MARBLE_BALL", "METAL_BALL", "POWER_BALL"}) {
        ObjectSetup* setup = nullptr;
        g_engine->get_object_setup(
            g_engine->find_type_id(std::string("DEFAULT_SETUP_ACTOR_") + ball), &setup);
        ASSERT_NE(setup, nullptr);
        ASSERT_NE(setup->physic, nullptr) << ball;
        EXPECT_EQ(setup->physic->collision_object, COLLISION_SPHERE) << ball;
        EXPECT_EQ(setup->physic->collision_group, 7u) << ball;
        EXPECT_GT(setup->physic->density, 0.0f) << ball;
        EXPECT_FALSE(setup->materials.empty()) << ball;
    }
    PhysicMaterial* floor = nullptr;
    g_engine->get_physic_material("PHYSIC_MATERIAL_FLOOR_STATIC", &floor);
    EXPECT_EQ(floor->friction_combine_mode, 1u);
}

}  // namespace
