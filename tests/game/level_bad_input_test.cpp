#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/level/level.h"
#include "game/level/xml_file.h"
#include "game_harness.h"
#include "kernel/results.h"
#include "scene/object_list.h"

namespace {

class LevelBadInput : public GameHarness {};

std::string nested(int depth) {
    std::string text = "<level>";
    for (int i = 0; i < depth; ++i) text += "<object mesh=\"platform_4x4.x\">";
    for (int i = 0; i < depth; ++i) text += "</object>";
    return text + "</level>";
}

TEST_F(LevelBadInput, BadFilesGiveALoggedErrorNamingTheFile) {
    const std::string good_cfg = "<level_config/>";
    struct Case {
        const char* name;
        std::string cfg;  // empty: no file
        std::string lvl;
        std::uint32_t result;
        const char* logged;  // the file the message names
    };
    const Case cases[] = {
        {"bad_missing_cfg", "", "<level/>", RESULT_FAIL, "bad_missing_cfg.cfg"},
        {"bad_missing_lvl", good_cfg, "", RESULT_FAIL, "bad_missing_lvl.lvl"},
        {"bad_truncated", good_cfg, "<level><object mesh=\"platform_4", RESULT_FAIL,
         "bad_truncated.lvl"},
        {"bad_binary", std::string("<level_config>") + '\0' + "</level_config>", "<level/>",
         RESULT_FAIL, "bad_binary.cfg"},
        {"bad_utf8", "<level_config a=\"\xF3\xB0\"/>", "<level/>", RESULT_FAIL, "bad_utf8.cfg"},
        {"bad_deep", good_cfg, nested(5000), RESULT_FAIL, "bad_deep.lvl"},
        {"bad_root_cfg", "<config/>", "<level/>", RESULT_OK, "bad_root_cfg.cfg"},
        {"bad_root_lvl", good_cfg, "<levels><object/></levels>", RESULT_OK, "bad_root_lvl.lvl"},
    };
    for (const Case& c : cases) {
        if (!c.cfg.empty()) write_file(std::string("data/levels/") + c.name + ".cfg", c.cfg);
        if (!c.lvl.empty()) write_file(std::string("data/levels/") + c.name + ".lvl", c.lvl);
        Level level;
        testing::internal::CaptureStderr();
        const std::uint32_t result =
            level.loader.load(std::string("data\\levels\\") + c.name, &level);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        EXPECT_TRUE(level.loader.root()->children.empty()) << c.name;
    }
}

TEST_F(LevelBadInput, HostileContentGivesAPartialLevel) {
    // Unknown types, missing attributes, absurd numbers and more objects than
    // a level may hold: the readable part is kept.
    std::string lvl =
        "<level world_type=\"../../..\">"
        "<object/><object type=\"waypoint\"/><object type=\"player_spawnpoint\"/>"
        "<object mesh=\"no_such_model.x\" id=\"-5\" pos_x=\"1e999\"/>"
        "<object type=\"rope_fitpoint\" id=\"99999999999999\" first_fitpoint=\"true\"/>";
    for (std::size_t i = 0; i < LEVEL_MAX_OBJECT_ELEMENTS + 10; ++i)
        lvl += "<object type=\"waypoint\" id=\"7\"/>";
    lvl += "</level>";
    write_file("data/levels/hostile.cfg",
               "<level_config><physic_material/><actor_setup/><actor_setup str_id=\"ACTOR_PUMP\">"
               "<physic physic_actor_type=\"PHYSIC_ACTOR_FLUID\" material=\"NOPE\"/>"
               "<render><effect/><material/></render><properties><param/><param name=\"x\"/>"
               "</properties></actor_setup></level_config>");
    write_file("data/levels/hostile.lvl", lvl);
    std::string path_before;
    g_repository->get_string("Setup - Level Path", &path_before);

    Level level;
    testing::internal::CaptureStderr();
    level.load("data\\levels\\hostile");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("hostile.lvl"), std::string::npos);
    EXPECT_EQ(level.loader.object_elements_read(), LEVEL_MAX_OBJECT_ELEMENTS);
    EXPECT_EQ(level.spawn_points.size(), 1u);
    std::string path_after;
    g_repository->get_string("Setup - Level Path", &path_after);
    EXPECT_EQ(path_after, path_before);  // the refused world type changes nothing
    ASSERT_NE(level.get_object_list(), nullptr);
    EXPECT_EQ(level.get_object_list()->count, 0u);
}

}  // namespace
