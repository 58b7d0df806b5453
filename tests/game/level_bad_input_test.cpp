/*
 * Feeds Level's loader broken, hostile and oversized level files and checks that it fails or keeps
 * what it can, logs to stderr naming the file, and leaves the repository's level path alone. Each
 * case writes a .cfg and .lvl pair under data/levels and loads by the shared base name through a
 * backslash path. Empty text in a case means no file is written, to test a missing one. The later
 * tests check the budgets LEVEL_MAX_OBJECT_ELEMENTS and LEVEL_MAX_LOOSE_BODIES.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/level/level.h"
#include "game/level/xml_file.h"
#include "game_harness.h"
#include "kernel/results.h"
#include "scene/object_list.h"
#include "scene/object_setup.h"

namespace {

class LevelBadInput : public GameHarness {};

// Nests depth objects each inside the last; depth 2 gives two opening tags then two closing ones,
// and 5000 must make the load fail.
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
    // bad_binary appends a NUL char so the string keeps it, and bad_utf8 holds an incomplete
    // multi-byte UTF-8 sequence; a wrong root element still returns RESULT_OK but is logged.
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
        // Each case has its own base name, so files of one case cannot satisfy another.
        if (!c.cfg.empty()) write_file(std::string("data/levels/") + c.name + ".cfg", c.cfg);
        if (!c.lvl.empty()) write_file(std::string("data/levels/") + c.name + ".lvl", c.lvl);
        Level level;
        testing::internal::CaptureStderr();
        const std::uint32_t result =
            level.loader.load(std::string("data\\levels\\") + c.name, &level);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        // Whatever the result, no object nodes are kept.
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
    // Ten waypoints beyond LEVEL_MAX_OBJECT_ELEMENTS push the file past the cap, and the count
    // read stops at the cap.
    for (std::size_t i = 0; i < LEVEL_MAX_OBJECT_ELEMENTS + 10; ++i)
        lvl += "<object type=\"waypoint\" id=\"7\"/>";
    lvl += "</level>";
    // Setups without str_id, an unknown material, and render and param elements lacking their
    // attributes.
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
    // Only the player_spawnpoint object becomes a spawn point.
    EXPECT_EQ(level.spawn_points.size(), 1u);
    std::string path_after;
    g_repository->get_string("Setup - Level Path", &path_after);
    EXPECT_EQ(path_after, path_before);  // the refused world type changes nothing
    ASSERT_NE(level.get_object_list(), nullptr);
    // The list exists but holds nothing built from this file.
    EXPECT_EQ(level.get_object_list()->count, 0u);
}

TEST_F(LevelBadInput, LooseBodiesBeyondTheBudgetAreNotBuilt) {
    write_file(
        "data/levels/loose.cfg",
        "<level_config><physic_material str_id=\"WOOD_CRATE\" is_static=\"false\" density=\"4\"/>"
        "<actor_setup str_id=\"BLOCK_PLATFORM_4X4\"><physic "
        "physic_actor_type=\"PHYSIC_ACTOR_SIMPLE\" material=\"WOOD_CRATE\"/></actor_setup>"
        "</level_config>");
    struct Row {
        const char* name;
        std::size_t loose;  // loose bodies in the file, before two fixed ones
        bool cut;
    } rows[] = {{"loose_within", LEVEL_MAX_LOOSE_BODIES, false},
                {"loose_beyond", LEVEL_MAX_LOOSE_BODIES + 3, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string lvl = "<level>";
        // Loose bodies get ids 1 through loose, so the first one turned away has id
        // LEVEL_MAX_LOOSE_BODIES + 1; the two dynamic="false" objects after them do not count.
        for (std::size_t i = 1; i <= r.loose; ++i)
            lvl += "<object mesh=\"platform_4x4.x\" id=\"" + std::to_string(i) + "\"/>";
        lvl +=
            "<object mesh=\"platform_4x4.x\" dynamic=\"false\" id=\"9001\"/>"
            "<object mesh=\"platform_4x4.x\" dynamic=\"false\" id=\"9002\"/></level>";
        write_file(std::string("data/levels/") + r.name + ".lvl", lvl);
        // Each row gets its own copy of the shared cfg, since the loader finds it by the level's
        // base name.
        std::filesystem::copy_file("data/levels/loose.cfg",
                                   std::string("data/levels/") + r.name + ".cfg",
                                   std::filesystem::copy_options::overwrite_existing);
        Level level;
        testing::internal::CaptureStderr();
        EXPECT_EQ(level.loader.load(std::string("data\\levels\\") + r.name, &level), RESULT_OK);
        const std::string log = testing::internal::GetCapturedStderr();

        // The count stops at the budget in both rows.
        EXPECT_EQ(level.loader.loose_bodies_read(), LEVEL_MAX_LOOSE_BODIES);
        const auto& nodes = level.loader.root()->children;
        ASSERT_EQ(nodes.size(), r.loose + 2);
        // Loose bodies past the budget have no type, so no object is made of them; fixed ones
        // after them still are.
        std::size_t typed = 0;
        for (const ObjectSetup* node : nodes) typed += node->type_name.empty() ? 0 : 1;
        // All nodes are kept but only budgeted and fixed ones are typed: budget + 3 loose gives
        // budget + 5 nodes, budget + 2 typed.
        EXPECT_EQ(typed, LEVEL_MAX_LOOSE_BODIES + 2);
        EXPECT_FALSE(nodes.back()->type_name.empty());
        // Once, naming the file and the first object turned away.
        const std::string first = "id " + std::to_string(LEVEL_MAX_LOOSE_BODIES + 1) + ")";
        const std::size_t at = log.find(first);
        EXPECT_EQ(at != std::string::npos, r.cut) << log;
        if (r.cut) {
            EXPECT_NE(log.find(std::string(r.name) + ".lvl"), std::string::npos);
            // Searching again past the first hit shows the budget warning is written only once.
            EXPECT_EQ(log.find("a level may hold", log.find("a level may hold") + 1),
                      std::string::npos);
        }
    }
}

}  // namespace
