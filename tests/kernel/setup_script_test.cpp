// The start-up scripts: every field's default, the walk's rules and the
// script texts that must leave the defaults in place.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kernel/factory.h"
#include "kernel/repository.h"
#include "kernel/setup_script.h"
#include "tests/kernel/kernel_fixture.h"

namespace {

// Fixture: runs in its own working folder and binds the repository in SetUp. script() writes the
// given text to script.xml, replacing it on each call, and returns that name for load().
class SetupScriptTest : public WorkingFolderTest {
protected:
    SetupScriptTest() : WorkingFolderTest("zorels_setup_") {}
    void SetUp() override {
        WorkingFolderTest::SetUp();
        // Loose files: the archive switch is off.
        bind_repository();
    }

    const char* script(const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before load() reads it.
        std::ofstream("script.xml") << text;
        return "script.xml";
    }
};

TEST_F(SetupScriptTest, MissingFileKeepsEveryDefault) {
    GameSetup game;
    // An empty name fails, and every field keeps its default.
    EXPECT_EQ(game.load(""), RESULT_FAIL);
    EXPECT_EQ(game.title, "Zorel Engine");
    EXPECT_FALSE(game.fullscreen);
    EXPECT_EQ(game.width, 640);
    EXPECT_EQ(game.height, 480);
    EXPECT_EQ(game.color_bits, 32);
    EXPECT_EQ(game.document, nullptr);

    ServerSetup server;
    // Loading this path fails here, and the server keeps its own defaults, whose title differs
    // from GameSetup's.
    EXPECT_EQ(server.load("data\\scripts\\setup\\kv_server.xml"), RESULT_FAIL);
    EXPECT_FALSE(server.is_display_active());
    EXPECT_EQ(server.get_title(), "Tarn Powered by Zorel Engine");
    EXPECT_EQ(server.get_width(), 640);

    GameSetup broken;
    // The root's title attribute is readable, but the unclosed elements make the parse fail, so no
    // field is taken from a document that does not parse.
    EXPECT_EQ(broken.load(script("<game title=\"x\"><display>")), RESULT_FAIL);
    EXPECT_EQ(broken.title, "Zorel Engine");
}

TEST_F(SetupScriptTest, GameScriptRecords) {
    struct Case {
        const char* what;
        const char* text;
        std::string title;
        bool fullscreen;
        std::uint16_t resolution_x, width, height;
        std::size_t scenes;
    };
    // Edge cases: a scene is read only inside physic, and physic is read only when display is
    // present. "1024px" reads as 1024. "-1" stored in a 16-bit field becomes 65535. The root name
    // "Game" and the startup text "Fullscreen" are matched case-sensitively and leave the
    // defaults.
    const Case cases[] = {
        {"title and full-screen start", "<game title=\"T\"><display startup=\"fullscreen\"/></game>",
         "T", true, 640, 640, 480, 0},
        {"no display: physics not read",
         "<game><physic><scene str_id=\"A\"/></physic></game>", "Zorel Engine", false, 640, 640, 480, 0},
        {"sizes: digits then letters, and minus one",
         "<game><display startup=\"windowed\"><settings><fullscreen resolution_x=\"800\"/>"
         "<windowed width=\"1024px\" height=\"-1\"/></settings></display></game>",
         "Zorel Engine", false, 800, 1024, 65535, 0},
        {"two scenes in order, one outside physic ignored",
         "<game><display/><scene/><physic><scene str_id=\"A\"/><other/><scene str_id=\"B\"/></physic></game>",
         "Zorel Engine", false, 640, 640, 480, 2},
        {"other root: defaults", "<Game title=\"x\"/>", "Zorel Engine", false, 640, 640, 480, 0},
        {"unknown startup text leaves the flag", "<game><display startup=\"Fullscreen\"/></game>",
         "Zorel Engine", false, 640, 640, 480, 0},
    };
    for (const Case& c : cases) {
        GameSetup game;
        // Every case returns RESULT_OK, even the one with the wrong root, so load() reports only
        // whether the text parsed.
        EXPECT_EQ(game.load(script(c.text)), RESULT_OK) << c.what;
        EXPECT_EQ(game.title, c.title) << c.what;
        EXPECT_EQ(game.fullscreen, c.fullscreen) << c.what;
        EXPECT_EQ(game.resolution_x, c.resolution_x) << c.what;
        EXPECT_EQ(game.width, c.width) << c.what;
        EXPECT_EQ(game.height, c.height) << c.what;
        EXPECT_EQ(game.scenes.size(), c.scenes) << c.what;
    }
}

TEST_F(SetupScriptTest, SceneValuesAndStrictBooleans) {
    GameSetup game;
    // The scene "S" has gravity "0 -20", which yields y = -20 and z = 0. The second scene has no
    // str_id, so it gets "GAME_PHYSIC", and its unreadable gravity "x" leaves y at 0.
    ASSERT_EQ(game.load(script("<game><keyboard active=\"TRUE\"/><mouse active=\"false\"/><display/>"
                               "<physic><scene str_id=\"S\" gravity=\"0 -20\" collision_detection=\"1\""
                               " timing=\"Fixed\"/><scene gravity=\"x\"/></physic></game>")),
              RESULT_OK);
    EXPECT_TRUE(game.keyboard_active);  // "TRUE" is not one of the four words
    EXPECT_FALSE(game.mouse_active);
    ASSERT_EQ(game.scenes.size(), 2u);
    EXPECT_EQ(game.scenes[0]->str_id, "S");
    EXPECT_FLOAT_EQ(game.scenes[0]->gravity.y, -20.0f);
    EXPECT_FLOAT_EQ(game.scenes[0]->gravity.z, 0.0f);
    EXPECT_TRUE(game.scenes[0]->collision_detection);
    EXPECT_EQ(game.scenes[0]->timing, "Fixed");
    EXPECT_EQ(game.scenes[1]->str_id, "GAME_PHYSIC");
    EXPECT_FLOAT_EQ(game.scenes[1]->gravity.y, 0.0f);
}

TEST_F(SetupScriptTest, ServerScriptRecord) {
    ServerSetup server;
    // The server script uses capitalised element and attribute names and accepts "True"/"False".
    // With no Keyboard element, keyboard_active stays true, and the unreadable Height "abc" gives
    // 0.
    ASSERT_EQ(server.load(script("<Server Title=\"S\"><Mouse Active=\"False\"/><Display Active=\"True\">"
                                 "<Settings><Windowed Width=\"800\" Height=\"abc\"/></Settings>"
                                 "</Display></Server>")),
              RESULT_OK);
    EXPECT_EQ(server.get_title(), "S");
    EXPECT_TRUE(server.keyboard_active);
    EXPECT_FALSE(server.mouse_active);
    EXPECT_TRUE(server.is_display_active());
    EXPECT_EQ(server.get_width(), 800);
    EXPECT_EQ(server.get_height(), 0);
}

}  // namespace
